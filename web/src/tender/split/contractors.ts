// Contractors of a package: who the chooser offers (those covering the trade's division first) and
// a new contractor made from a typed name.
import type { Party } from "../../data/model";

export interface ChooserGroups {
  /** Contractors covering the trade's division; empty when the trade has none. */
  division: Party[];
  others: Party[];
}

const byName = new Intl.Collator("ar", { numeric: true });

export function chooserOptions(parties: readonly Party[], chosen: readonly string[], division: string | undefined): ChooserGroups {
  const taken = new Set(chosen);
  const free = parties.filter((p) => p.kind === "contractor" && !taken.has(p.id)).sort((a, b) => byName.compare(a.name, b.name));
  if (!division) return { division: [], others: free };
  const inDiv = (p: Party) => (p.divisions ?? []).includes(division);
  return { division: free.filter(inDiv), others: free.filter((p) => !inDiv(p)) };
}

export const MAX_PARTY_NAME = 120;

/** A contractor from a typed name, the trade's division its only one; null for a blank name. */
export function newContractor(name: string, division: string | undefined, newId: () => string, now: Date): Party | null {
  const clean = name.replace(/\s+/g, " ").trim().slice(0, MAX_PARTY_NAME);
  if (clean === "") return null;
  return {
    id: newId(), kind: "contractor", name: clean, contactPerson: "", phone: "", email: "", city: "", notes: "",
    divisions: division ? [division] : [], createdAt: now.toISOString(),
  };
}

type Parties = Readonly<Record<string, readonly string[]>>;

export function addParty(parties: Parties, pkg: string, party: string): Record<string, string[]> {
  const out = Object.assign(Object.create(null), parties) as Record<string, string[]>;
  const list = Object.prototype.hasOwnProperty.call(parties, pkg) ? parties[pkg] : [];
  out[pkg] = list.includes(party) ? [...list] : [...list, party];
  return out;
}

export function removeParty(parties: Parties, pkg: string, party: string): Record<string, string[]> {
  const out = Object.assign(Object.create(null), parties) as Record<string, string[]>;
  const list = Object.prototype.hasOwnProperty.call(parties, pkg) ? parties[pkg] : [];
  out[pkg] = list.filter((p) => p !== party);
  return out;
}

/** An own-work trade sent out after all, or kept again. */
export function setSend(send: readonly string[] | undefined, trade: string, on: boolean): string[] {
  const list = (send ?? []).filter((t) => t !== trade);
  return on ? [...list, trade] : list;
}
