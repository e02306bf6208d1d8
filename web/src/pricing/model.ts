// The records of the company database that pricing reads. Field names follow the data model;
// every record may carry keys pricing does not know, which callers keep when they save.
import type { Item as LibraryItem, MarketRef as StoredMarketRef } from "../data/model";

export const COMPONENTS = ["materials", "labor", "equipment", "subcontract"] as const;
export type Component = (typeof COMPONENTS)[number];
export type Rates = Record<Component, number>;

export interface Discount {
  kind: "pct" | "amount";
  value: number;
}

export interface MaterialRow {
  name: string;
  unit: string;
  per: number;
  price: number;
}

export interface LaborInput {
  wage: number;
  crew: number;
  output: number;
}

export interface MarketModels {
  n: number;
  agree: boolean;
}

export interface MarketRef extends StoredMarketRef {
  category?: string;
  ref?: boolean;
}

/** The online service's match of a line into the company library, made for the description key `key`. */
export interface LibMatch {
  key: string;
  item: string | null;
  conf?: "high" | string;
  why?: string;
}

export interface Line {
  id: string;
  division: string;
  code?: string;
  description: string;
  unit: string;
  qty: number;
  rates: Rates;
  rateSources?: Partial<Record<Component, string>>;
  wastePct?: number;
  fullPrice?: boolean;
  qtyPending?: boolean;
  materialCalc?: MaterialRow[];
  laborCalc?: LaborInput;
  itemId?: string;
  marketRef?: MarketRef;
  libMatch?: LibMatch;
  spec?: string;
  zone?: string;
  breakdown?: string;
  extra?: Record<string, string>;
  srcKey?: string;
  qtySource?: string;
  tkGroup?: string;
  tkName?: string;
  tkItem?: string;
  fresh?: boolean;
  noDiv?: boolean;
  suggested?: boolean;
  orphan?: boolean;
  qtyQuery?: string | { text?: string; [k: string]: unknown };
  origin?: { file?: string; sheet?: string; row?: number; [k: string]: unknown };
  img?: string;
  [key: string]: unknown;
}

export interface ColumnState {
  id: string;
  hidden?: boolean;
  name?: string;
  w?: number;
  [key: string]: unknown;
}

export interface Drawing {
  key: string;
  name: string;
  path: string;
  thumb?: string;
  addedAt?: string;
  renamed?: boolean;
  [key: string]: unknown;
}

export interface QtyStage {
  status: "draft" | "ready";
  version: number;
  handedAt?: string;
  snapshot?: { id: string; description: string; unit: string; qty: number; division: string }[];
  lastDiff?: {
    added: string[];
    removed: { id: string; description: string; unit: string; qty: number; division: string }[];
    changed: { id: string; from: number; to: number }[];
  };
}

export interface Project {
  id: string;
  name: string;
  city?: string;
  clientId?: string;
  status?: string;
  kind?: string;
  lines: Line[];
  overheadPct?: number | null;
  contingencyPct?: number | null;
  profitPct?: number | null;
  discount?: Discount;
  builtUpArea?: number;
  divisionOrder?: string[];
  qtyCols?: ColumnState[];
  priceCols?: ColumnState[];
  drawings?: Drawing[];
  qtyStage?: QtyStage;
  estimate?: unknown;
  quoteNo?: string;
  createdAt?: string;
  isSample?: boolean;
  [key: string]: unknown;
}

export interface Settings {
  vatPct: number;
  overheadPct: number;
  contingencyPct: number;
  profitPct: number;
  staleDays: number;
  currency: string;
  city?: string;
  materialPrices?: Record<string, number>;
  [key: string]: unknown;
}

export interface PriceEntry {
  id: string;
  price: number;
  includesVat: boolean;
  date: string;
  preferred?: boolean;
  city?: string;
  covers?: Component;
}

export interface Resource {
  id: string;
  name: string;
  unit: string;
  kind: Component;
  prices: PriceEntry[];
  createdAt?: string;
  [key: string]: unknown;
}

export interface AnalysisRow {
  resourceId: string;
  qty: number;
  wastePct?: number;
}

export interface Item extends LibraryItem {
  analysis?: AnalysisRow[];
}

export interface PriceRecord extends PriceEntry {
  itemId: string;
  source: string;
  covers: Component;
  note?: string;
  partyId?: string;
  range?: { low: number; high: number };
  sources?: number;
  estimated?: boolean;
  models?: MarketModels;
  ref?: boolean;
  currency?: string;
  fromProject?: string;
  isSample?: boolean;
  [key: string]: unknown;
}

export interface CompanyDb {
  version: number;
  settings: Settings;
  items: Item[];
  prices: PriceRecord[];
  resources?: Resource[];
  projects: Project[];
  parties?: { id: string; name: string; kind: string; [k: string]: unknown }[];
  [key: string]: unknown;
}

export function emptyRates(): Rates {
  return { materials: 0, labor: 0, equipment: 0, subcontract: 0 };
}

export function isComponent(v: unknown): v is Component {
  return typeof v === "string" && (COMPONENTS as readonly string[]).includes(v);
}
