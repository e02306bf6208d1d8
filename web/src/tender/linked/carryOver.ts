// Updating a tender when the client's files change: rows that left and rows that came are paired
// by what they say, and every decision kept under the old row's id moves to the new id. Nothing is
// dropped: a decision whose row did not come back stays under its old id, as the import keeps it.
import { translate } from "../../i18n";
import { mergeIntoTender, normCode, normText, type BillRow, type BillStore, type Heading, type ReadWorkbook } from "../bill";
import { withTrades } from "../importBills";
import type { TenderDoc } from "../store";

type Obj = Record<string, unknown>;
const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);

const rowKey = (r: BillRow, kind: string, withSheet: boolean) =>
  [kind, withSheet ? r.sheet : "", normCode(r.code), normText(r.text), normText(r.unit), normText(r.loc ?? "")].join("|");
const headKey = (h: Heading, withSheet: boolean) =>
  [h.isSheet ? "s" : "h", h.level, withSheet ? h.sheet : "", normCode(h.code), normText(h.text)].join("|");

/** Pairs each came item with the first unpaired left one of the same key, with the sheet first. */
function pair<T>(left: readonly T[], came: readonly T[], keys: readonly ((x: T) => string)[]): Map<T, T> {
  const out = new Map<T, T>();
  const taken = new Set<T>();
  for (const key of keys) {
    const queue = new Map<string, T[]>();
    for (const l of left) if (!taken.has(l)) queue.set(key(l), [...(queue.get(key(l)) ?? []), l]);
    for (const c of came) {
      if (out.has(c)) continue;
      const q = queue.get(key(c));
      const l = q?.shift();
      if (l === undefined) continue;
      out.set(c, l);
      taken.add(l);
    }
  }
  return out;
}

/** Keys equal to an old id, or an old id followed by "@", move to the new id; existing entries win. */
function rekey(rec: unknown, ids: ReadonlyMap<string, string>): unknown {
  if (!isObj(rec)) return rec;
  const out = Object.assign(Object.create(null), rec) as Obj;
  for (const k of Object.keys(rec)) {
    const at = k.indexOf("@");
    const base = at < 0 ? k : k.slice(0, at);
    const to = ids.get(base);
    if (to === undefined) continue;
    const next = to + (at < 0 ? "" : k.slice(at));
    if (own(out, next)) continue;
    out[next] = rec[k];
    delete out[k];
  }
  return out;
}

const rekeyList = (list: unknown, ids: ReadonlyMap<string, string>) =>
  Array.isArray(list) ? [...new Set(list.map((x) => (typeof x === "string" ? ids.get(x) ?? x : x)))] : list;

/** Every map of the tender keyed by row or heading id, moved to the new ids. */
export function rekeyTender(doc: TenderDoc, rows: ReadonlyMap<string, string>, heads: ReadonlyMap<string, string>): TenderDoc {
  const out: TenderDoc = { ...doc };
  out.assign = rekey(doc.assign, rows) as TenderDoc["assign"];
  out.offers = Object.fromEntries(Object.entries(doc.offers).map(([party, byKey]) => [party, rekey(byKey, rows) as Record<string, Obj>]));
  Object.setPrototypeOf(out.offers, null);
  if (doc.packUser) out.packUser = rekey(doc.packUser, rows) as TenderDoc["packUser"];
  if (doc.ok) out.ok = rekey(doc.ok, rows) as TenderDoc["ok"];
  if (doc.picks) out.picks = rekey(doc.picks, rows) as TenderDoc["picks"];
  if (doc.applied) out.applied = { ...doc.applied, picks: rekey(doc.applied.picks, rows) as Obj as TenderDoc["picks"] & Obj, qty: rekey(doc.applied.qty, rows) };
  if (doc.asItem) out.asItem = rekeyList(doc.asItem, rows) as string[];
  if (isObj(doc.sent)) out.sent = Object.fromEntries(Object.entries(rekey(doc.sent, rows) as Obj).map(([k, v]) => [k, isObj(v) ? rekey(v, rows) : rekeyList(v, rows)]));
  if (isObj(doc.partial)) out.partial = rekey(doc.partial, rows);
  out.headTrade = rekey(doc.headTrade, heads) as TenderDoc["headTrade"];
  if (doc.headPack) out.headPack = rekey(doc.headPack, heads) as TenderDoc["headPack"];
  return out;
}

export interface CarryResult {
  doc: TenderDoc;
  added: number;
  missing: number;
  carried: number;
  duplicates: number;
}

/** The merged tender with the decisions of rows that left carried to the same rows that came. */
export function carryOver(before: TenderDoc, merged: TenderDoc): CarryResult {
  const oldRows = before.rows as unknown as BillRow[];
  const newRows = merged.rows as unknown as BillRow[];
  const oldIds = new Set(oldRows.map((r) => r.id));
  const newIds = new Set(newRows.map((r) => r.id));
  const asItem = new Set(before.asItem ?? []);
  // A row the user made an item was a summary row in the client's file.
  const baseKind = (r: BillRow) => (asItem.has(r.id) ? "summary" : r.kind);
  const left = oldRows.filter((r) => !newIds.has(r.id));
  const came = newRows.filter((r) => !oldIds.has(r.id));
  const leftKind = new Map(left.map((r) => [r, baseKind(r)]));
  const kindOf = (r: BillRow) => leftKind.get(r) ?? r.kind;
  const paired = pair(left, came, [(r) => rowKey(r, kindOf(r), true), (r) => rowKey(r, kindOf(r), false)]);

  const oldHeads = before.heads as unknown as Heading[];
  const newHeads = merged.heads as unknown as Heading[];
  const oldHeadIds = new Set(oldHeads.map((h) => h.id));
  const newHeadIds = new Set(newHeads.map((h) => h.id));
  const headPairs = pair(oldHeads.filter((h) => !newHeadIds.has(h.id)), newHeads.filter((h) => !oldHeadIds.has(h.id)), [(h) => headKey(h, true), (h) => headKey(h, false)]);

  const rowIds = new Map<string, string>();
  for (const [c, l] of paired) rowIds.set(l.id, c.id);
  const headIds = new Map<string, string>();
  for (const [c, l] of headPairs) headIds.set(l.id, c.id);

  let doc = rekeyTender(merged, rowIds, headIds);
  const movedItems = new Set(doc.asItem ?? []);
  doc = {
    ...doc,
    rows: newRows.map((r) => {
      const l = paired.get(r);
      if (!l) return r;
      const next: BillRow = { ...r, ...(l.ref ? { ref: l.ref } : {}) };
      if (next.kind === "summary" && movedItems.has(next.id)) next.kind = "item";
      return next;
    }) as unknown as TenderDoc["rows"],
  };

  const byFile = new Map<string, Set<string>>();
  for (const r of newRows) {
    const k = rowKey(r, r.kind, false);
    byFile.set(k, (byFile.get(k) ?? new Set()).add(r.file));
  }
  const addedRows = came.filter((r) => !paired.has(r));
  const duplicates = addedRows.filter((r) => [...(byFile.get(rowKey(r, r.kind, false)) ?? [])].some((f) => f !== r.file)).length;
  const carriedOld = new Set([...paired.values()]);
  return { doc, added: addedRows.length, missing: left.filter((r) => !carriedOld.has(r)).length, carried: paired.size, duplicates };
}

export interface LinkedState {
  /** The parts signature of the folder the tender was last built from. */
  sig?: string;
  files: { name: string; size: number }[];
}

export const MSG_BLOCKED = "تعذّرت قراءة «{v}» الآن، فلا يُحدَّث التوزيع من المجلد حتى يُقرأ. «اقرأ من جديد» بعد أن يتاح الملف.";

export interface UpdateInput {
  /** The bills read now. */
  books: readonly ReadWorkbook[];
  /** Names of the tender's files that are part of this update. */
  update: readonly string[];
  sig: string;
  /** A newer version in the folder that could not be read. */
  unreadNewer?: string;
  /** The learned trade map; the company's own when not given. */
  learned?: ReadonlyMap<string, string>;
}

/** The tender updated from the folder, every earlier decision carried where its row still is. */
export function updateFromFolder(before: TenderDoc, input: UpdateInput): CarryResult & { linked: LinkedState } {
  if (input.unreadNewer) throw { code: "tender_unread_newer", message: translate(MSG_BLOCKED, { v: input.unreadNewer }) };
  const read = new Set(input.books.map((b) => b.file));
  const leaving = (before.sources as unknown as { name: string; kind: ReadWorkbook["kind"] }[])
    .filter((s) => input.update.includes(s.name) && !read.has(s.name))
    .map((s): ReadWorkbook => ({ file: s.name, size: 0, kind: s.kind, sheets: [], hiddenSheets: [] }));
  const m = mergeIntoTender(before as unknown as BillStore, [...input.books, ...leaving]);
  const gone = new Set(leaving.map((w) => w.file));
  const merged = { ...before, ...m.store, sources: m.store.sources.filter((s) => !gone.has(s.name)) } as unknown as TenderDoc;
  const carried = carryOver(before, merged);
  const linked: LinkedState = { sig: input.sig, files: (merged.sources as unknown as { name: string; size: number }[]).map((s) => ({ name: s.name, size: s.size })) };
  // The user's marks on rows that left stay with the recognition, in case the rows return.
  const doc = withTrades({ ...carried.doc, linked } as TenderDoc, input.learned);
  return { ...carried, doc, linked };
}

/** Whether the folder changed since the tender was built: by signature, else by file names and sizes. */
export function folderChanged(doc: TenderDoc, sig: string, files: readonly { name: string; size?: number }[]): boolean {
  const l = isObj(doc.linked) ? (doc.linked as unknown as LinkedState) : null;
  if (l && typeof l.sig === "string") return l.sig !== sig;
  const stored = (doc.sources as unknown as { name: string; size: number }[]).map((s) => `${s.name}|${s.size}`).sort().join("\n");
  return stored !== files.map((f) => `${f.name}|${f.size ?? ""}`).sort().join("\n");
}
