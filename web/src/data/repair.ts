// Reading a stored company tree: the fields every screen relies on get their
// defaults, every key the program does not know stays as it was.

import {
  type CompanyDb,
  type Item,
  type Line,
  newId,
  type Party,
  type Price,
  type Project,
  type Rates,
  type Settings,
} from "./model";

export const DEFAULT_CITY_AR = "الرياض";
export const DEFAULT_CITY_EN = "Riyadh";

export const SETTINGS_DEFAULTS = {
  currency: "ر.س",
  vatPct: 15,
  overheadPct: 8,
  contingencyPct: 3,
  profitPct: 10,
  staleDays: 90,
} as const;

/** A stored database whose shape cannot be read without losing data. */
export const DAMAGED_MESSAGE = "بيانات الشركة المخزنة تالفة ولا يمكن قراءتها، ولم يُكتب فوقها شيء.";

export function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function text(v: unknown, fallback = ""): string {
  return typeof v === "string" ? v : typeof v === "number" ? String(v) : fallback;
}

function num(v: unknown, fallback: number): number {
  return typeof v === "number" && Number.isFinite(v) ? v : fallback;
}

function id(v: unknown): string {
  return typeof v === "string" && v !== "" ? v : newId();
}

/** Records of a collection; something that is not a list at all means a damaged tree. */
function records(v: unknown, key: string): Record<string, unknown>[] {
  if (v === undefined || v === null) return [];
  if (!Array.isArray(v)) throw new DamagedData(key);
  return v.filter(isRecord);
}

export class DamagedData extends Error {
  constructor(readonly where: string) {
    super(DAMAGED_MESSAGE);
  }
}

export function repairSettings(raw: unknown): Settings {
  const s: Record<string, unknown> = isRecord(raw) ? { ...raw } : {};
  s.companyName = text(s.companyName);
  s.city = text(s.city);
  s.currency = text(s.currency) || SETTINGS_DEFAULTS.currency;
  for (const key of ["vatPct", "overheadPct", "contingencyPct", "profitPct", "staleDays"] as const) {
    s[key] = num(s[key], SETTINGS_DEFAULTS[key]);
  }
  return s as Settings;
}

// A kind or rate key written by a newer version stays as written; only a missing one gets the default.
function word(v: unknown, fallback: string): string {
  return typeof v === "string" && v !== "" ? v : fallback;
}

function repairParty(p: Record<string, unknown>): Party {
  const kind = word(p.kind, "client");
  return { ...p, id: id(p.id), kind, name: text(p.name) } as Party;
}

function repairItem(i: Record<string, unknown>): Item {
  const out: Record<string, unknown> = {
    ...i,
    id: id(i.id),
    code: text(i.code),
    division: text(i.division),
    category: text(i.category),
    name: text(i.name),
    spec: text(i.spec),
    unit: text(i.unit),
  };
  if (i.aliases !== undefined) out.aliases = Array.isArray(i.aliases) ? i.aliases.filter((a) => typeof a === "string") : [];
  return out as Item;
}

function repairPrice(p: Record<string, unknown>): Price {
  const covers = word(p.covers, "subcontract");
  return {
    ...p,
    id: id(p.id),
    itemId: text(p.itemId),
    source: text(p.source),
    covers,
    price: num(p.price, 0),
    includesVat: p.includesVat === true,
    date: text(p.date),
    city: text(p.city),
    note: text(p.note),
  } as Price;
}

export function repairRates(raw: unknown): Rates {
  const r = isRecord(raw) ? raw : {};
  return { ...r, materials: num(r.materials, 0), labor: num(r.labor, 0), equipment: num(r.equipment, 0), subcontract: num(r.subcontract, 0) };
}

function repairLine(l: Record<string, unknown>): Line {
  return {
    ...l,
    id: id(l.id),
    division: text(l.division),
    code: text(l.code),
    description: text(l.description),
    unit: text(l.unit),
    qty: num(typeof l.qty === "string" && l.qty.trim() !== "" ? Number(l.qty) : l.qty, 0),
    rates: repairRates(l.rates),
  } as Line;
}

function pct(v: unknown): number | null {
  return typeof v === "number" && Number.isFinite(v) ? v : null;
}

function repairProject(p: Record<string, unknown>): Project {
  const out: Record<string, unknown> = {
    ...p,
    id: id(p.id),
    name: text(p.name),
    overheadPct: pct(p.overheadPct),
    contingencyPct: pct(p.contingencyPct),
    profitPct: pct(p.profitPct),
    lines: records(p.lines, "lines").map(repairLine),
  };
  for (const key of ["drawings", "droppedDrawings", "tkSkip", "divisionOrder"] as const) {
    if (p[key] !== undefined && !Array.isArray(p[key])) throw new DamagedData(key);
  }
  if (Array.isArray(p.drawings)) out.drawings = p.drawings.filter(isRecord).map((d) => ({ ...d, key: text(d.key), path: text(d.path), name: text(d.name) }));
  if (p.qtyStage !== undefined && !isRecord(p.qtyStage)) delete out.qtyStage;
  return out as Project;
}

/**
 * The tree as the store keeps it. Missing collections and fields get their
 * defaults; a tree that is not an object, or a collection that is not a list,
 * throws DamagedData so that nothing is written over it.
 */
export function repairTree(raw: unknown): CompanyDb {
  if (!isRecord(raw)) throw new DamagedData("root");
  const db: Record<string, unknown> = {
    ...raw,
    version: 1,
    settings: repairSettings(raw.settings),
    parties: records(raw.parties, "parties").map(repairParty),
    items: records(raw.items, "items").map(repairItem),
    prices: records(raw.prices, "prices").map(repairPrice),
    projects: records(raw.projects, "projects").map(repairProject),
  };
  if (raw.resources !== undefined) db.resources = records(raw.resources, "resources").map((r) => ({ ...r, id: id(r.id) }));
  return db as CompanyDb;
}
