// The project's tender as one JSON document in the take-off store (encrypted, backed up, in the
// data folder). Stored texts are outside input: loading upgrades the previous format, refuses a
// newer one without touching it, and keeps only well-formed parts.
import { translate } from "../i18n";
import { BUILTIN_TRADES } from "../boq/trades";
import type { Api } from "../shell/api/types";
import { takeoffKey } from "../takeoff/keys";

export const TENDER_FORMAT = "tender2";
export const TENDER_FORMAT_PREVIOUS = "tender1";
/** The fixed drawing part of the tender's key: each project has one tender document. */
export const TENDER_KEY_PART = "brisotane-tender";
export const TENDER_MAX_BYTES = 20 * 1024 * 1024;
export const SAVE_DELAY_MS = 800;

export const MSG_TENDER_NEWER = "بيانات المناقصة محفوظة بإصدار أحدث من البرنامج. حدّث البرنامج لتفتحها.";
export const MSG_TENDER_UNREADABLE = "تعذّرت قراءة بيانات المناقصة المحفوظة: الملف تالف أو ليس بيانات مناقصة.";
export const MSG_TENDER_TOO_LARGE = "بيانات المناقصة {n} ميغابايت، وأقصى ما يُحفظ {m} ميغابايت. قسّم الجدول إلى مناقصتين.";

export interface TenderFailure {
  code: string;
  message: string;
}

type Obj = Record<string, unknown>;

export interface TenderTrades {
  off: string[];
  custom: unknown[];
  label: Record<string, string>;
  send?: string[];
}

export interface TenderDoc {
  v: string;
  createdAt: string;
  updatedAt: string;
  sources: Obj[];
  numbering: string;
  heads: Obj[];
  rows: Obj[];
  pres: Obj[];
  seq: number;
  assign: Record<string, Obj>;
  headTrade: Record<string, string | null>;
  trades: TenderTrades;
  parties: Record<string, string[]>;
  offers: Record<string, Record<string, Obj>>;
  picks?: Record<string, Obj>;
  applied?: { at: string; picks: Record<string, Obj>; qty: unknown };
  ok?: Record<string, string>;
  dwg?: { pick: Record<string, unknown>; off: string[]; ok: Record<string, unknown> };
  pk?: { list: Obj[]; fallback: boolean };
  packUser?: Record<string, Obj>;
  headPack?: Record<string, Obj>;
  asItem?: string[];
  sent?: unknown;
  [field: string]: unknown;
}

export function tenderFailure(code: string, message: string): TenderFailure {
  return { code, message };
}

export function tenderKey(projectId: string): string {
  return takeoffKey(projectId, TENDER_KEY_PART);
}

export function newTender(now: Date = new Date()): TenderDoc {
  const at = now.toISOString();
  return {
    v: TENDER_FORMAT,
    createdAt: at,
    updatedAt: at,
    sources: [],
    numbering: "unknown",
    heads: [],
    rows: [],
    pres: [],
    seq: 0,
    assign: {},
    headTrade: {},
    trades: { off: [], custom: [], label: {} },
    parties: {},
    offers: {},
  };
}

const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);
const own = (o: Obj, k: string) => Object.prototype.hasOwnProperty.call(o, k);
const texts = (v: unknown): string[] => (Array.isArray(v) ? v.filter((s): s is string => typeof s === "string") : []);
const unique = (list: string[]) => [...new Set(list)];
// Maps from outside text keys are rebuilt without a prototype chain, so "__proto__" is only a key.
function map<T>(v: unknown, keep: (x: unknown) => x is T): Record<string, T> {
  const out = Object.create(null) as Record<string, T>;
  if (!isObj(v)) return out;
  for (const k of Object.keys(v)) if (keep(v[k])) out[k] = v[k] as T;
  return out;
}
const objList = (v: unknown): Obj[] => (Array.isArray(v) ? v.filter(isObj) : []);
const isText = (x: unknown): x is string => typeof x === "string";

export const tradePackageId = (trade: string | null | undefined) => "t:" + (trade || "?");

function tradeOf(assign: Record<string, Obj>, rowId: string): string | null {
  const a = assign[rowId];
  return a && typeof a.trade === "string" && a.trade !== "" ? a.trade : null;
}

function upgradePicks(v: unknown, assign: Record<string, Obj>): Record<string, unknown> {
  const out = Object.create(null) as Record<string, unknown>;
  if (!isObj(v)) return out;
  for (const rowId of Object.keys(v)) {
    const c = v[rowId];
    if (typeof c === "string" && c !== "") out[rowId] = { all: { party: c, pkg: tradePackageId(tradeOf(assign, rowId)) } };
    else if (isObj(c)) out[rowId] = c;
  }
  return out;
}

// The previous format kept contractors per trade and offers per row, one trade package a row.
function upgrade(d: Obj): Obj {
  const assign = map(d.assign, isObj);
  const parties = Object.create(null) as Record<string, unknown>;
  if (isObj(d.parties)) for (const t of Object.keys(d.parties)) parties[t.startsWith("t:") ? t : tradePackageId(t)] = d.parties[t];
  const offers = Object.create(null) as Record<string, unknown>;
  if (isObj(d.offers)) {
    for (const party of Object.keys(d.offers)) {
      const byRow = d.offers[party];
      if (!isObj(byRow)) continue;
      const next = Object.create(null) as Record<string, unknown>;
      for (const rowId of Object.keys(byRow)) {
        const offer = byRow[rowId];
        if (!isObj(offer)) continue;
        next[`${rowId}@${tradePackageId(tradeOf(assign, rowId))}`] = { ...offer, part: "all", legacy: true };
      }
      offers[party] = next;
    }
  }
  const out: Obj = { ...d, v: TENDER_FORMAT, parties, offers };
  if (own(d, "picks")) out.picks = upgradePicks(d.picks, assign);
  if (isObj(d.applied)) out.applied = { ...d.applied, picks: upgradePicks(d.applied.picks, assign) };
  if (isObj(d.ok)) {
    const ok = Object.create(null) as Record<string, string>;
    for (const rowId of Object.keys(d.ok)) {
      const t = d.ok[rowId];
      if (typeof t === "string" && t !== "") ok[rowId] = t.startsWith("t:") ? t : tradePackageId(t);
    }
    out.ok = ok;
  }
  return out;
}

const isChoice = (x: unknown): x is Obj => isObj(x) && typeof x.party === "string" && typeof x.pkg === "string";
function choices(v: unknown): Record<string, Obj> {
  const out = Object.create(null) as Record<string, Obj>;
  if (!isObj(v)) return out;
  for (const rowId of Object.keys(v)) {
    const c = v[rowId];
    if (!isObj(c)) continue;
    if (own(c, "all")) {
      if (isChoice(c.all)) out[rowId] = { all: { party: c.all.party, pkg: c.all.pkg } };
      continue;
    }
    const pick: Obj = {};
    for (const part of ["s", "i"]) if (isChoice(c[part])) pick[part] = { party: (c[part] as Obj).party, pkg: (c[part] as Obj).pkg };
    if (Object.keys(pick).length > 0 && Object.keys(c).every((k) => k === "s" || k === "i")) out[rowId] = pick;
  }
  return out;
}

const REF = /^J-(\d+)$/;
function highestRef(rows: Obj[]): number {
  let top = 0;
  for (const r of rows) {
    const m = typeof r.ref === "string" ? REF.exec(r.ref) : null;
    if (m) top = Math.max(top, Number(m[1]));
  }
  return top;
}

function knownPackages(d: TenderDoc): Set<string> {
  const ids = new Set<string>(["t:?"]);
  for (const t of BUILTIN_TRADES) ids.add(tradePackageId(t.id));
  for (const t of d.trades.custom) if (isObj(t) && typeof t.id === "string") ids.add(tradePackageId(t.id));
  for (const p of d.pk?.list ?? []) if (typeof p.id === "string") ids.add(p.id);
  return ids;
}

function cleanOverrides(v: unknown, known: Set<string>): Record<string, Obj> {
  const out = map(v, isObj);
  for (const k of Object.keys(out)) {
    const o: Obj = { ...out[k] };
    if (own(o, "nature") && !["s", "i", "si"].includes(o.nature as string)) delete o.nature;
    if (own(o, "add")) {
      const add = objList(o.add).filter((a) => typeof a.pkg === "string" && known.has(a.pkg));
      if (add.length) o.add = add;
      else delete o.add;
    }
    if (own(o, "drop")) {
      const drop = texts(o.drop).filter((p) => known.has(p));
      if (drop.length) o.drop = drop;
      else delete o.drop;
    }
    if (Object.keys(o).length) out[k] = o;
    else delete out[k];
  }
  return out;
}

/** A stored document as the page works with it; a failure for a text that is no tender of ours. */
export function normaliseTender(raw: unknown): TenderDoc {
  if (!isObj(raw)) throw tenderFailure("tender_unreadable", translate(MSG_TENDER_UNREADABLE));
  let d: Obj = raw;
  if (d.v === TENDER_FORMAT_PREVIOUS) d = upgrade(d);
  else if (d.v !== TENDER_FORMAT) {
    if (typeof d.v === "string" && /^tender\d+$/.test(d.v)) throw tenderFailure("tender_newer", translate(MSG_TENDER_NEWER));
    throw tenderFailure("tender_unreadable", translate(MSG_TENDER_UNREADABLE));
  }
  const base = newTender();
  const t = isObj(d.trades) ? d.trades : {};
  const trades: TenderTrades = {
    off: Array.isArray(t.off) ? texts(t.off) : [],
    custom: objList(t.custom),
    label: map(t.label, isText),
  };
  if (own(t, "send")) trades.send = unique(texts(t.send));
  const rows = objList(d.rows);
  const out: TenderDoc = {
    ...d,
    v: TENDER_FORMAT,
    createdAt: typeof d.createdAt === "string" ? d.createdAt : base.createdAt,
    updatedAt: typeof d.updatedAt === "string" ? d.updatedAt : base.updatedAt,
    sources: objList(d.sources),
    numbering: typeof d.numbering === "string" ? d.numbering : "unknown",
    heads: objList(d.heads),
    rows,
    pres: objList(d.pres),
    seq: Math.max(typeof d.seq === "number" && Number.isFinite(d.seq) && d.seq >= 0 ? Math.floor(d.seq) : 0, highestRef(rows)),
    assign: map(d.assign, isObj),
    headTrade: map(d.headTrade, (x): x is string | null => x === null || typeof x === "string"),
    trades,
    parties: Object.fromEntries(Object.entries(map(d.parties, Array.isArray)).map(([k, v]) => [k, texts(v)])),
    offers: Object.fromEntries(Object.entries(map(d.offers, isObj)).map(([k, v]) => [k, map(v, isObj)])),
  };
  for (const k of ["parties", "offers"] as const) Object.setPrototypeOf(out[k], null);
  if (own(d, "picks")) out.picks = choices(d.picks);
  if (own(d, "applied")) {
    if (isObj(d.applied)) out.applied = { at: String(d.applied.at ?? ""), picks: choices(d.applied.picks), qty: d.applied.qty ?? null };
    else delete out.applied;
  }
  if (own(d, "ok")) out.ok = map(d.ok, (x): x is string => typeof x === "string" && x.startsWith("t:"));
  if (own(d, "dwg")) {
    const w = isObj(d.dwg) ? d.dwg : {};
    out.dwg = { pick: map(w.pick, (x): x is unknown => x !== undefined && x !== null), off: unique(texts(w.off)), ok: map(w.ok, (x): x is unknown => x !== undefined && x !== null) };
  }
  if (own(d, "pk")) {
    const p = isObj(d.pk) ? d.pk : {};
    const seen = new Set<string>();
    const list = objList(p.list).filter((x) => typeof x.id === "string" && !seen.has(x.id) && (seen.add(x.id), true));
    out.pk = { list, fallback: p.fallback !== false };
  }
  if (own(d, "asItem")) out.asItem = unique(texts(d.asItem));
  const known = knownPackages(out);
  if (own(d, "packUser")) out.packUser = cleanOverrides(d.packUser, known);
  if (own(d, "headPack")) out.headPack = cleanOverrides(d.headPack, known);
  return out;
}

type Store = Pick<Api["takeoffs"], "load" | "save">;

/** The project's tender, or null when it has none yet. */
export async function loadTender(store: Store, projectId: string): Promise<TenderDoc | null> {
  const text = await store.load(tenderKey(projectId));
  if (text == null || text === "") return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    throw tenderFailure("tender_unreadable", translate(MSG_TENDER_UNREADABLE));
  }
  // The take-off store answers an empty take-off document for a key it never saw.
  if (isObj(raw) && raw.v === 1 && Array.isArray(raw.meas) && raw.meas.length === 0) return null;
  return normaliseTender(raw);
}

export function tenderJson(doc: TenderDoc): string {
  const json = JSON.stringify(doc);
  const bytes = new TextEncoder().encode(json).length;
  if (bytes > TENDER_MAX_BYTES) {
    const n = Math.ceil((bytes / 1048576) * 10) / 10;
    throw tenderFailure("tender_too_large", translate(MSG_TENDER_TOO_LARGE, { n, m: TENDER_MAX_BYTES / 1048576 }));
  }
  return json;
}

export async function saveTender(store: Store, projectId: string, doc: TenderDoc, now: Date = new Date()): Promise<TenderDoc> {
  const saved = { ...doc, updatedAt: now.toISOString() };
  await store.save(tenderKey(projectId), tenderJson(saved));
  return saved;
}

export interface SaveQueueOptions {
  delay?: number;
  onError?: (error: unknown) => void;
  now?: () => Date;
}

export interface SaveQueue {
  queue(doc: TenderDoc): void;
  flush(): Promise<void>;
  readonly dirty: boolean;
}

export function saveQueue(store: Store, projectId: string, opts: SaveQueueOptions = {}): SaveQueue {
  const delay = opts.delay ?? SAVE_DELAY_MS;
  let pending: TenderDoc | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let chain: Promise<void> = Promise.resolve();

  const run = (): Promise<void> => {
    chain = chain.then(async () => {
      const doc = pending;
      if (!doc) return;
      pending = null;
      try {
        await saveTender(store, projectId, doc, opts.now?.());
      } catch (e) {
        if (pending === null) pending = doc;
        opts.onError?.(e);
      }
    });
    return chain;
  };

  return {
    queue(doc) {
      pending = doc;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        void run();
      }, delay);
    },
    flush() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      return run();
    },
    get dirty() {
      return pending !== null;
    },
  };
}
