// Switching the company data to the signed-in account's profile: save and unload, carry a guest's
// work over, select the profile, load again and run the follow-ups that depend on the loaded data.
import { adoptCompanyCurrency } from "../data/actions";
import * as store from "../data/store";
import type { Api } from "../shell/api";
import { GUEST_KEY, companyCurrencyOf, referencedDropped, type Account } from "./model";

// Work of other screens that must see the freshly loaded company data (take-off key migration,
// orphaned take-off documents). Their failures never stop the switch.
type FollowUp = () => Promise<unknown> | unknown;
const followUps = new Set<FollowUp>();

export function addProfileFollowUp(run: FollowUp): () => void {
  followUps.add(run);
  return () => followUps.delete(run);
}

export interface CompanyStoreSeam {
  unload(): Promise<void>;
  load(): Promise<void>;
  text(): string;
  adoptCurrency(code: string): void;
}

export const companyStoreSeam: CompanyStoreSeam = {
  unload: () => store.unload(),
  load: () => store.load(),
  text: () => (store.isLoaded() ? JSON.stringify(store.current()) : ""),
  adoptCurrency: (code) => void adoptCompanyCurrency(code),
};

// Answers whether guest data was adopted; a failure rejects (the caller shows it).
export async function switchProfile(
  api: Pick<Api, "setProfile" | "adoptGuest" | "droppedCleanup">,
  from: string | null,
  to: string,
  account: Account | null,
  company: CompanyStoreSeam = companyStoreSeam,
): Promise<boolean> {
  await company.unload();
  let adopted = false;
  if (from === GUEST_KEY && to !== GUEST_KEY) adopted = await api.adoptGuest(to).then((v) => v === true, () => false);
  await api.setProfile(to);
  await company.load();
  const quietly = async (run: () => unknown) => {
    try {
      await run();
    } catch {
      // a follow-up that fails leaves the data as loaded
    }
  };
  await quietly(() => { const c = companyCurrencyOf(account); if (c) company.adoptCurrency(c); });
  for (const run of followUps) await quietly(run);
  await quietly(() => api.droppedCleanup(referencedDropped(company.text())));
  return adopted;
}
