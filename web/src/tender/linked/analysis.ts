// The analysis of a project's linked folder: which bill files there are, how they relate, and the
// tender they make. It is cached per folder so that opening a project reads nothing that did not change.
import { CONF_CONFIRMED } from "../../boq/assign";
import { hashId, mergeIntoTender, readBillFile, type BillStore, type ReadWorkbook } from "../bill";
import { tenderFolderFiles } from "../folderFiles";
import { withTrades } from "../importBills";
import { newTender, type TenderDoc } from "../store";
import { translate } from "../../i18n";
import type { FileEntry } from "../../shell/api/types";
import { bookKeys, contentSignature, folderSignature, partsSignature, relate, UNREADABLE, type ReadBill, type Relation, type Skipped, type Why } from "./relation";

export const CACHE_PREFIX = "brs-tender-folder:";
export const MEMORY_FOLDERS = 4;
export const RECENT_MS = 5 * 60 * 1000;
const POLL_MS = 150;

const BILL_TYPES = /\.(xlsx|xls|xlsb|csv|pdf)$/i;
const keyOf = (f: FileEntry) => (f.rel ?? f.path ?? f.name).replace(/\\/g, "/");
const pathKey = (p: string) => p.replace(/\\/g, "/").toLowerCase();

/** The folder's bill files, plus bill files the user added by path that are not already there. */
export function billFiles(files: readonly FileEntry[], added: readonly FileEntry[] = []): FileEntry[] {
  const out = tenderFolderFiles(files).filter((f) => f.cls === "bill" && BILL_TYPES.test(f.entry.name)).map((f) => f.entry);
  const seen = new Set(out.map((f) => pathKey(f.path)));
  for (const f of added) if (BILL_TYPES.test(f.name) && !seen.has(pathKey(f.path))) {
    out.push(f);
    seen.add(pathKey(f.path));
  }
  return out;
}

export interface Failed {
  key: string;
  name: string;
  reason: "read" | "unread";
  msg: string;
}

export interface Summary {
  folderId: string;
  sig: string;
  csig: string;
  at: number;
  files: number;
  used: string[];
  skipped: Skipped[];
  relation: Relation;
  why?: Why;
  byTime?: boolean;
  usedFiles: { name: string; size: number }[];
  items: number;
  summaryRows: number;
  trades: number;
  confirmed: number;
  toReview: number;
  unassigned: number;
  warnings: string[];
  qtyFormula: number;
  prepError?: string;
  learnSig: string;
  failed: Failed[];
  sigs: Record<string, string>;
}

export interface Cached {
  summary: Summary;
  choice?: string[];
}

export function learnSignature(learned: ReadonlyMap<string, string>): string {
  return hashId([...learned].map(([k, t]) => `${k}=${t}`).sort().join("\n"));
}

// ---- Cache ----

const memory = new Map<string, { cached: Cached; books: Map<string, ReadWorkbook> }>();

export function remember(folderId: string, cached: Cached, books: Map<string, ReadWorkbook>, storage: Pick<Storage, "setItem"> | null = globalThis.localStorage ?? null): void {
  memory.delete(folderId);
  memory.set(folderId, { cached, books });
  while (memory.size > MEMORY_FOLDERS) memory.delete(memory.keys().next().value!);
  try {
    storage?.setItem(CACHE_PREFIX + folderId, JSON.stringify(cached));
  } catch {
    // A full local storage costs only a re-read next time.
  }
}

export function recall(folderId: string, storage: Pick<Storage, "getItem"> | null = globalThis.localStorage ?? null): { cached: Cached; books: Map<string, ReadWorkbook> } | null {
  const hit = memory.get(folderId);
  if (hit) return hit;
  try {
    const raw = storage?.getItem(CACHE_PREFIX + folderId);
    const v = raw ? (JSON.parse(raw) as Cached) : null;
    if (v && typeof v === "object" && v.summary && typeof v.summary.sig === "string") return { cached: v, books: new Map() };
  } catch {
    // An unreadable entry is no cache.
  }
  return null;
}

export const forgetForTests = () => memory.clear();

// ---- Freshness ----

export type Freshness = "none" | "stale" | "verify" | "fresh" | "recent";

export function freshness(c: Cached | null, folderId: string, files: readonly FileEntry[], learnSig: string, verifiedAt: number | null, now: number): Freshness {
  if (!c) return "none";
  if (c.summary.folderId !== folderId || c.summary.sig !== folderSignature(files.map((f) => ({ key: keyOf(f), name: f.name, size: f.size, mtime: f.mtime })))) return "stale";
  if (c.summary.failed.length || c.summary.learnSig !== learnSig) return "verify";
  if (files.every((f) => typeof f.size === "number" && typeof f.mtime === "number")) return "fresh";
  if (verifiedAt !== null && now - verifiedAt < RECENT_MS) return "recent";
  return "verify";
}

// ---- The run ----

export interface RunDeps {
  readBytes(f: FileEntry): Promise<Uint8Array>;
  cancelled(): boolean;
  progress?(file: number, files: number, page?: [number, number]): void;
  now(): number;
}

export class Cancelled extends Error {}

/** Waits for a read, checking the cancel flag every 150 ms. */
function cancellable<T>(p: Promise<T>, cancelled: () => boolean): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setInterval(() => {
      if (cancelled()) {
        clearInterval(timer);
        reject(new Cancelled());
      }
    }, POLL_MS);
    p.then((v) => { clearInterval(timer); resolve(v); }, (e) => { clearInterval(timer); reject(e); });
  });
}

const messageOf = (e: unknown) => (typeof e === "object" && e !== null && typeof (e as { message?: unknown }).message === "string" ? (e as { message: string }).message : String(e));

export interface Analysis {
  summary: Summary;
  tender: TenderDoc;
  books: Map<string, ReadWorkbook>;
}

/** With `force`, the tender is built even when the cached analysis still holds (the user acts on it). */
export async function analyseFolder(folderId: string, files: readonly FileEntry[], learned: ReadonlyMap<string, string>, deps: RunDeps, choice?: string[], force = false): Promise<Analysis | { summary: Summary; cachedOnly: true }> {
  const bills = billFiles(files);
  const sig = folderSignature(bills.map((f) => ({ key: keyOf(f), name: f.name, size: f.size, mtime: f.mtime })));
  const learnSig = learnSignature(learned);
  const prior = recall(folderId);
  const sigs = new Map<string, string>();
  const bytesOf = new Map<string, Uint8Array>();
  const failed: Failed[] = [];
  for (let i = 0; i < bills.length; i++) {
    if (deps.cancelled()) throw new Cancelled();
    deps.progress?.(i, bills.length);
    const f = bills[i];
    try {
      const bytes = await cancellable(deps.readBytes(f), deps.cancelled);
      sigs.set(keyOf(f), contentSignature(bytes));
      bytesOf.set(keyOf(f), bytes);
    } catch (e) {
      if (e instanceof Cancelled) throw e;
      sigs.set(keyOf(f), UNREADABLE);
      failed.push({ key: keyOf(f), name: f.name, reason: "read", msg: messageOf(e) });
    }
  }
  const csig = partsSignature(sigs);
  const sameChoice = JSON.stringify(prior?.cached.choice ?? null) === JSON.stringify(choice ?? null);
  if (!force && prior && prior.cached.summary.csig === csig && sameChoice && prior.cached.summary.learnSig === learnSig) {
    const summary = { ...prior.cached.summary, sig, at: deps.now() };
    remember(folderId, { ...prior.cached, summary }, prior.books);
    return { summary, cachedOnly: true };
  }

  const books = new Map<string, ReadWorkbook>();
  const read: ReadBill[] = [];
  for (let i = 0; i < bills.length; i++) {
    const f = bills[i];
    const key = keyOf(f);
    const bytes = bytesOf.get(key);
    if (!bytes) continue;
    const reuse = prior && prior.cached.summary.sigs[key] === sigs.get(key) ? prior.books.get(key) : undefined;
    let wb = reuse;
    if (!wb) {
      if (deps.cancelled()) throw new Cancelled();
      try {
        wb = await readBillFile(bytes, f.name, (done, total) => deps.progress?.(i, bills.length, [done, total]));
      } catch (e) {
        failed.push({ key, name: f.name, reason: "read", msg: messageOf(e) });
        continue;
      }
    }
    books.set(key, wb);
    const merged = mergeIntoTender(newTender() as unknown as BillStore, [wb]);
    read.push({ key, name: f.name, size: f.size, mtime: f.mtime, ...bookKeys(merged.store.rows) });
  }
  deps.progress?.(bills.length, bills.length);
  const unread = bills.filter((f) => failed.some((x) => x.key === keyOf(f))).map((f) => ({ key: keyOf(f), name: f.name }));
  const rel = relate(read, unread, choice);

  let tender = newTender();
  let prepError: string | undefined;
  const warnings: string[] = [];
  let qtyFormula = 0;
  try {
    const m = mergeIntoTender(newTender() as unknown as BillStore, rel.used.map((k) => books.get(k)!));
    warnings.push(...m.warnings);
    qtyFormula = m.qtyFormula.reduce((n, r) => n + r.rows.length, 0);
    tender = withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc, learned);
  } catch (e) {
    prepError = messageOf(e);
    tender = newTender();
  }
  const items = tender.rows.filter((r) => r.kind === "item");
  const assigned = items.map((r) => tender.assign[String(r.id)] as { trade?: string | null; conf?: string; conflict?: string[] } | undefined);
  const summary: Summary = {
    folderId, sig, csig, at: deps.now(), files: bills.length, used: rel.used, skipped: rel.skipped, relation: rel.relation,
    ...(rel.why ? { why: rel.why } : {}), ...(rel.byTime ? { byTime: true } : {}),
    usedFiles: rel.used.map((k) => ({ name: bills.find((f) => keyOf(f) === k)!.name, size: books.get(k)?.size ?? 0 })),
    items: items.length, summaryRows: tender.rows.length - items.length,
    trades: new Set(assigned.map((a) => a?.trade).filter(Boolean)).size,
    confirmed: assigned.filter((a) => a?.trade && a.conf === CONF_CONFIRMED && !a.conflict?.length).length,
    toReview: assigned.filter((a) => a?.trade && (a.conf !== CONF_CONFIRMED || a.conflict?.length)).length,
    unassigned: assigned.filter((a) => !a?.trade).length,
    warnings, qtyFormula, ...(prepError ? { prepError } : {}), learnSig, failed, sigs: Object.fromEntries(sigs),
  };
  remember(folderId, { summary, ...(choice ? { choice } : {}) }, books);
  return { summary, tender, books };
}

// ---- What the hub says ----

export function summaryLine(s: Summary): string | null {
  if (s.relation === "unsure") return null;
  if (s.items === 0) return translate("لم نجد بنوداً في جداول الكميات بالمجلد.");
  if (s.relation === "single" || s.relation === "manual") return null;
  const n = s.used.length;
  const time = s.byTime ? ` ${translate("(بتاريخ التعديل)")}` : "";
  if (s.relation === "revisions") return translate("أُخذ أحدث نسخة من الجدول: «{v}».", { v: s.usedFiles[0]?.name ?? "" }) + time;
  if (s.relation === "mixed") return translate("جُمعت {n} أجزاء، وأُخذ الأحدث من كل جدول له نسخ.", { n }) + time;
  return n === 2 ? translate("جُمع جزءان من المناقصة.") : translate("جُمعت {n} أجزاء من المناقصة.", { n });
}

export function questionText(s: Summary): string | null {
  if (s.relation !== "unsure") return null;
  switch (s.why) {
    case "unread-newer": return translate("ملف يبدو أحدث لم يُقرأ، فلم نأخذ غيره وحده. ماذا نأخذ؟");
    case "overlap": return translate("الملفات تتشارك بعض البنود: هل هي نسخ من جدول واحد أم أجزاء؟ اختر ما نأخذ.");
    default: return translate("لم نعرف أي نسخة هي الأحدث. اختر ما نأخذ.");
  }
}
