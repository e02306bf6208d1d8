// Rules of the party lists (clients, suppliers, contractors) and of a party's relations:
// a client's projects and win rate, a supplier's or contractor's prices and tender replies.

import type { CompanyDb, Party, PartyKind, Project } from "../data/model";
import type { PriceRecord, Project as PricingProject, Settings } from "../pricing/model";
import { isStale } from "../pricing/prices";
import { projectTotals } from "../pricing/totals";
import { roundMoney } from "../pricing/money";
import { PARTY_KINDS as VOCAB_KINDS } from "../analysis/model/vocab";

export const PARTY_KINDS: readonly PartyKind[] = ["client", "supplier", "contractor"];

export const KIND_LABELS: Readonly<Record<PartyKind, { one: string; many: string }>> = VOCAB_KINDS as Record<PartyKind, { one: string; many: string }>;

export function isPartyKind(v: unknown): v is PartyKind {
  return typeof v === "string" && (PARTY_KINDS as readonly string[]).includes(v);
}

export function newParty(kind: PartyKind, city: string, newId: () => string = () => crypto.randomUUID(), now: Date = new Date()): Party {
  return { id: newId(), kind, name: "", contactPerson: "", phone: "", email: "", city, vatNo: "", crNo: "", divisions: [], notes: "", createdAt: now.toISOString() };
}

export interface PartyFilter {
  search?: string;
  division?: string;
}

/** Parties of a kind whose name, contact person or city contains the search text, in the division asked. */
export function filterParties(parties: readonly Party[], kind: PartyKind, f: PartyFilter): Party[] {
  const q = (f.search ?? "").trim().toLowerCase();
  return parties.filter((p) => {
    if (p.kind !== kind) return false;
    if (q && ![p.name, p.contactPerson, p.city].some((v) => String(v ?? "").toLowerCase().includes(q))) return false;
    if (kind !== "client" && f.division && !(p.divisions ?? []).includes(f.division)) return false;
    return true;
  });
}

/** The divisions some party of the kind covers, for the division filter. */
export function coveredDivisions(parties: readonly Party[], kind: PartyKind, order: readonly string[]): string[] {
  const used = new Set<string>();
  for (const p of parties) if (p.kind === kind) for (const d of p.divisions ?? []) used.add(d);
  return order.filter((d) => used.has(d));
}

/** Per party: a client's projects, or a supplier's or contractor's price entries. */
export function partyCounts(db: Pick<CompanyDb, "projects" | "prices">, kind: PartyKind): Map<string, number> {
  const counts = new Map<string, number>();
  const bump = (id: string | undefined) => {
    if (id) counts.set(id, (counts.get(id) ?? 0) + 1);
  };
  if (kind === "client") for (const p of db.projects) bump(p.clientId);
  else for (const p of db.prices) bump(p.partyId);
  return counts;
}

export type PartyColumn = "name" | "contactPerson" | "phone" | "city" | "divisions" | "count";
export interface PartySort {
  column: PartyColumn;
  descending: boolean;
}

/** A header click: a new column starts ascending (the count column descending), the same one reverses. */
export function clickSort(current: PartySort | null, column: PartyColumn): PartySort {
  if (current && current.column === column) return { column, descending: !current.descending };
  return { column, descending: column === "count" };
}

const collator = new Intl.Collator("ar", { numeric: true });

export function sortParties(list: readonly Party[], sort: PartySort | null, counts: ReadonlyMap<string, number>, divisionText: (p: Party) => string): Party[] {
  if (!sort) return [...list];
  const value = (p: Party): string | number => {
    switch (sort.column) {
      case "count":
        return counts.get(p.id) ?? 0;
      case "divisions":
        return divisionText(p);
      default:
        return String(p[sort.column] ?? "");
    }
  };
  const sign = sort.descending ? -1 : 1;
  return [...list].sort((a, b) => {
    const va = value(a), vb = value(b);
    const c = typeof va === "number" && typeof vb === "number" ? va - vb : collator.compare(String(va), String(vb));
    return sign * c;
  });
}

const WON = new Set(["won", "done"]);

export interface ClientProject {
  project: Project;
  /** Displayed quote number, or null when no quotation was issued. */
  quoteNo: string | null;
  quoteDate: string;
  total: number | null;
}

export interface ClientRelations {
  projects: ClientProject[];
  quoted: number;
  quotedSum: number;
  won: number;
  decided: number;
  /** Won over decided, as a rounded percentage; null with nothing decided. */
  winPct: number | null;
}

export function displayedQuoteNo(p: { [key: string]: unknown }): string | null {
  const no = typeof p.quoteNo === "string" && p.quoteNo ? p.quoteNo : null;
  if (!no) return null;
  const rev = Number(p.quoteRev);
  return rev > 0 && Number.isInteger(rev) ? `${no}-R${rev}` : no;
}

export function clientRelations(db: Pick<CompanyDb, "projects" | "settings">, clientId: string): ClientRelations {
  const projects: ClientProject[] = db.projects
    .filter((p) => p.clientId === clientId)
    .map((project) => {
      const quoteNo = displayedQuoteNo(project);
      const total = quoteNo ? projectTotals(project as unknown as PricingProject, db.settings as unknown as Settings).total : null;
      return { project, quoteNo, quoteDate: String(project.quoteDate ?? "").slice(0, 10), total };
    })
    .sort((a, b) => (a.quoteDate === b.quoteDate ? 0 : a.quoteDate > b.quoteDate ? -1 : 1));
  const quoted = projects.filter((p) => p.quoteNo !== null);
  const won = projects.filter((p) => WON.has(String(p.project.status))).length;
  const lost = projects.filter((p) => p.project.status === "lost").length;
  const decided = won + lost;
  return {
    projects,
    quoted: quoted.length,
    quotedSum: roundMoney(quoted.reduce((s, p) => s + (p.total ?? 0), 0)),
    won,
    decided,
    winPct: decided > 0 ? Math.round((won / decided) * 100) : null,
  };
}

/** The replies of one tender: per line, the rate each party replied with. */
export interface TenderReplies {
  projectId: string;
  projectName: string;
  /** line id -> party id -> rate */
  rates: ReadonlyMap<string, ReadonlyMap<string, number>>;
}

// The tender store supplies the replies of the company's tenders; until it registers, none.
let tenderSource: () => readonly TenderReplies[] = () => [];

export function setTenderRepliesSource(source: () => readonly TenderReplies[]): void {
  tenderSource = source;
}

export function tenderReplies(): readonly TenderReplies[] {
  return tenderSource();
}

export interface TenderShare {
  projectId: string;
  projectName: string;
  replied: number;
  lowest: number;
}

/** Per tender naming the party: the lines it priced and those where its rate is at most every other reply. */
export function tenderParticipation(partyId: string, tenders: readonly TenderReplies[]): TenderShare[] {
  const out: TenderShare[] = [];
  for (const t of tenders) {
    let replied = 0, lowest = 0, named = false;
    for (const byParty of t.rates.values()) {
      if (!byParty.has(partyId)) continue;
      named = true;
      const own = byParty.get(partyId)!;
      if (!(own > 0)) continue;
      replied++;
      if ([...byParty.values()].every((r) => !(r > 0) || own <= r)) lowest++;
    }
    if (named) out.push({ projectId: t.projectId, projectName: t.projectName, replied, lowest });
  }
  return out;
}

export const PARTY_PRICE_LIMIT = 50;

export interface SupplierRelations {
  count: number;
  newest: string;
  stale: number;
  prices: PriceRecord[];
}

export function supplierRelations(db: Pick<CompanyDb, "prices" | "settings">, partyId: string, today: Date = new Date()): SupplierRelations {
  const own = (db.prices as unknown as PriceRecord[]).filter((p) => p.partyId === partyId);
  const sorted = [...own].sort((a, b) => (a.date === b.date ? 0 : String(a.date) > String(b.date) ? -1 : 1));
  return {
    count: own.length,
    newest: sorted[0]?.date ?? "",
    stale: own.filter((p) => isStale(p, db.settings.staleDays, today)).length,
    prices: sorted.slice(0, PARTY_PRICE_LIMIT),
  };
}
