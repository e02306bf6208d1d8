// The company database: one JSON tree. Records keep every key they do not know
// (other screens and newer versions add their own), hence the open index types.

export const RATE_KEYS = ['materials', 'labor', 'equipment', 'subcontract'] as const;
export type RateKey = (typeof RATE_KEYS)[number];
export type Rates = Record<RateKey, number>;

type Open = { [key: string]: unknown };

export interface Settings extends Open {
  companyName: string;
  city: string;
  currency: string;
  vatPct: number;
  overheadPct: number;
  contingencyPct: number;
  profitPct: number;
  staleDays: number;
  currencyEdited?: boolean;
  splitPricing?: boolean;
  designSeeded?: boolean;
  descMap?: Record<string, string>;
  dwgLearn?: [string, string][];
}

export type PartyKind = 'client' | 'supplier' | 'contractor';

export interface Party extends Open {
  id: string;
  createdAt?: string;
  isSample?: boolean;
  kind: PartyKind;
  name: string;
  contactPerson?: string;
  phone?: string;
  email?: string;
  city?: string;
  notes?: string;
  divisions?: string[];
}

export interface Item extends Open {
  id: string;
  createdAt?: string;
  isSample?: boolean;
  code: string;
  division: string;
  category: string;
  name: string;
  spec: string;
  unit: string;
  aliases?: string[];
}

export interface Price extends Open {
  id: string;
  isSample?: boolean;
  itemId: string;
  source: string;
  partyId?: string;
  covers: RateKey;
  price: number;
  includesVat: boolean;
  date: string;
  city: string;
  note: string;
  fromProject?: string;
}

export interface Resource extends Open {
  id: string;
}

/** Market reference of a line, kept until it is saved into the library. */
export interface MarketRef extends Open {
  covers: RateKey;
  low: number;
  mid: number;
  high: number;
  date?: string;
  city?: string;
  sources?: number;
  estimated?: boolean;
  note?: string;
  pending?: boolean;
  forDesc?: string;
  currency?: string;
  models?: { n: number; agree: boolean };
}

export interface Line extends Open {
  id: string;
  division: string;
  code: string;
  description: string;
  unit: string;
  qty: number;
  itemId?: string;
  rates: Rates;
  rateSources?: Partial<Record<RateKey, string>>;
  wastePct?: number;
  fullPrice?: number;
  marketRef?: MarketRef;
  srcKey?: string;
  tkItem?: boolean;
  tkCode?: string;
  tkName?: string;
  tkGroup?: string;
  tkPlace?: string;
  zone?: string;
  breakdown?: string;
  stdDesc?: string;
  orphan?: boolean;
  fresh?: boolean;
  noDiv?: boolean;
  descEdited?: boolean;
  suggested?: boolean;
  nameAr?: string;
  img?: string;
  imgGuess?: boolean;
  /** Where an imported line was read from. */
  origin?: { sheet?: string; row?: number | string; file?: string; [key: string]: unknown };
  extra?: Record<string, string>;
  qtyPending?: boolean;
}

export interface Drawing extends Open {
  key: string;
  path: string;
  name: string;
  renamed?: boolean;
  thumb?: string;
  addedAt?: string;
  prev?: string;
  replaced?: boolean;
  copy?: string;
  copySize?: number;
}

export interface SnapshotRow {
  id: string;
  description: string;
  unit: string;
  qty: number;
  division: string;
}

export interface QtyStage extends Open {
  status: 'draft' | 'ready';
  version: number;
  handedAt?: string;
  snapshot?: SnapshotRow[];
  lastDiff?: { added: string[]; removed: SnapshotRow[]; changed: { id: string; from: number; to: number }[] };
}

export interface Project extends Open {
  id: string;
  createdAt?: string;
  isSample?: boolean;
  name: string;
  city?: string;
  notes?: string;
  clientId?: string;
  status?: string;
  kind?: string;
  builtUpArea?: number;
  overheadPct: number | null;
  contingencyPct: number | null;
  profitPct: number | null;
  lines: Line[];
  drawings?: Drawing[];
  droppedDrawings?: string[];
  qtyStage?: QtyStage;
  tkSkip?: string[];
  divisionOrder?: string[];
  priceCols?: unknown;
  qtyCols?: unknown;
}

export interface CompanyDb extends Open {
  version: 1;
  settings: Settings;
  parties: Party[];
  items: Item[];
  prices: Price[];
  resources?: Resource[];
  projects: Project[];
}

export const PROJECT_PERCENTAGES = ['overheadPct', 'contingencyPct', 'profitPct'] as const;

export function zeroRates(): Rates {
  return { materials: 0, labor: 0, equipment: 0, subcontract: 0 };
}

export function hasPositiveRate(line: Pick<Line, 'rates'>): boolean {
  return RATE_KEYS.some((k) => (line.rates?.[k] ?? 0) > 0);
}

export function allRatesZero(line: Pick<Line, 'rates'>): boolean {
  return !RATE_KEYS.some((k) => (line.rates?.[k] ?? 0) !== 0);
}

/** `resources` is created on first save; absent reads as empty. */
export function resourcesOf(db: CompanyDb): readonly Resource[] {
  return db.resources ?? [];
}

/** The project's own percentage, or the company default when it is null. */
export function projectPct(db: CompanyDb, project: Project, key: (typeof PROJECT_PERCENTAGES)[number]): number {
  const own = project[key];
  return typeof own === 'number' ? own : db.settings[key];
}

export function newId(): string {
  return crypto.randomUUID();
}

export function nowIso(): string {
  return new Date().toISOString();
}

/** Local calendar date as "YYYY-MM-DD". */
export function today(offsetDays = 0): string {
  const d = new Date();
  d.setDate(d.getDate() + offsetDays);
  const mm = String(d.getMonth() + 1).padStart(2, '0');
  const dd = String(d.getDate()).padStart(2, '0');
  return `${d.getFullYear()}-${mm}-${dd}`;
}
