// Switching the company data to the signed-in account's profile: save and unload, carry a guest's
// work over, select the profile, load again and run the follow-ups that depend on the loaded data
// (their failures never stop the switch).
import { adoptCompanyCurrency } from "../data/actions/library";
import * as store from "../data/store";
import { api, type Api } from "../shell/api";
import { startTakeoffMigration } from "../takeoff/migration";
import { trashOrphanTakeoffs } from "../takeoff/orphans";
import { GUEST_KEY, companyCurrencyOf, referencedDropped, type Account } from "./model";

export interface CompanyStoreSeam {
  unload(): Promise<void>;
  load(): Promise<void>;
  text(): string;
  adoptCurrency(code: string): void;
  // The per-project take-off key migration with the adoption of orphaned take-off documents.
  migrateTakeoffs(): Promise<void>;
  // Take-off documents of projects that are no longer there go to the trash.
  trashOrphanTakeoffs?(): Promise<unknown>;
}

export const companyStoreSeam: CompanyStoreSeam = {
  unload: () => store.unload(),
  load: () => store.load(),
  text: () => (store.isLoaded() ? JSON.stringify(store.current()) : ""),
  adoptCurrency: (code) => void adoptCompanyCurrency(code),
  migrateTakeoffs: () => startTakeoffMigration(),
  // Only over stored data: the sample company shown when nothing is stored owns no take-offs.
  trashOrphanTakeoffs: async () => {
    if (store.isLoaded() && store.wasStored()) await trashOrphanTakeoffs(api.takeoffs, store.current().projects.map((p) => p.id));
  },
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
  await quietly(() => company.migrateTakeoffs());
  await quietly(() => company.trashOrphanTakeoffs?.());
  await quietly(() => api.droppedCleanup(referencedDropped(company.text())));
  return adopted;
}
