// Reading the client's bill files into the project's tender: each file is read, the tender is
// merged in memory, and it is saved only after the user accepted rows that went missing.
import { assignTrades, detectNumbering, type LearnedMap, type Numbering } from "../boq/assign";
import { tenderOf, type BoqRow, type TradeAssignment } from "../boq/model";
import { cancelled } from "../boq/readInWorker";
import { pdfRowImages, xlsxRowImages } from "../boq/rowImages";
import { tradeIndex } from "../boq/tradeIndex";
import { effectiveTrades, type Trade } from "../boq/trades";
import { TENDER_TRADES_KEY } from "../data/actions/library";
import { current, isLoaded } from "../data/store";
import type { FileRef } from "../shell/api/types";
import { isDitto, mergeIntoTender, readBillFile, type BillStore, type ColumnMap, type MergeResult, type ReadWorkbook } from "./bill";
import { loadTender, newTender, saveTender, type TenderDoc } from "./store";

type Store = Parameters<typeof loadTender>[0];

export interface ImportDeps {
  readBytes(file: FileRef): Promise<Uint8Array>;
  store: Store;
  now?: () => Date;
}

export interface ReadProblem {
  name: string;
  message: string;
}

export interface Prepared {
  doc: TenderDoc;
  /** The files as read and the tender before them, to read again with the user's columns. */
  books: ReadWorkbook[];
  before: TenderDoc;
  /** Pictures of the rows by file, then by sheet and row; read only when asked. */
  pictures?: Map<string, Map<string, string>>;
  result: MergeResult;
  failed: ReadProblem[];
  /** The numbering the bill seems to use, offered to the user to confirm. */
  detected: Numbering;
}

const messageOf = (e: unknown) =>
  typeof e === "object" && e !== null && typeof (e as { message?: unknown }).message === "string" ? (e as { message: string }).message : String(e);

export async function readChosen(
  deps: ImportDeps, files: readonly FileRef[], progress?: (file: number, files: number, page?: [number, number]) => void, signal?: AbortSignal,
  pictures?: Map<string, Map<string, string>>,
  pdfs?: Map<string, Uint8Array>,
): Promise<{ books: ReadWorkbook[]; failed: ReadProblem[] }> {
  const books: ReadWorkbook[] = [];
  const failed: ReadProblem[] = [];
  for (let i = 0; i < files.length; i++) {
    const f = files[i];
    // A cancelled reading reads no further file.
    if (signal?.aborted) throw cancelled();
    progress?.(i, files.length);
    try {
      const bytes = await deps.readBytes(f);
      // The PDF reader may hand its bytes over to its worker; the pictures read a copy.
      const kept = pictures && /\.pdf$/i.test(f.name) ? bytes.slice() : null;
      const wb = await readBillFile(bytes, f.name, (done, total) => progress?.(i, files.length, [done, total]), signal);
      books.push(wb);
      // The pictures placed in the bill's rows, for the project's lines.
      if (pictures && wb.kind === "xlsx") pictures.set(wb.file, await xlsxRowImages(bytes));
      // A PDF's pictures are found beside the rows' texts, so they wait for the rows to be read.
      if (kept && wb.kind === "pdf") pdfs?.set(wb.file, kept);
    } catch (e) {
      if (signal?.aborted) throw cancelled();
      failed.push({ name: f.name, message: messageOf(e) });
    }
  }
  progress?.(files.length, files.length);
  return { books, failed };
}

/** The bill as trade recognition reads it: headings then rows, each with its parents nearest first. */
export function recognitionRows(store: Pick<BillStore, "heads" | "rows"> & Partial<Pick<BillStore, "pres">>): BoqRow[] {
  const parentsOf = (i: number): string[] => {
    const out: string[] = [];
    for (let p = store.heads[i]?.parent ?? -1, n = 0; p >= 0 && n < 16; p = store.heads[p]?.parent ?? -1, n++) out.push(store.heads[p].id);
    return out;
  };
  const heads: BoqRow[] = store.heads.map((h, i) => ({
    id: h.id, text: h.text, code: h.code, isHeading: true, level: h.level, sheet: h.sheet, parents: parentsOf(i),
    ...(h.isSheet ? { sheetHeading: true } : {}),
  }));
  // The preamble notes a row falls under say its scope ("supply only, no installation").
  const notesOf = (pre: readonly number[] | undefined) =>
    (pre ?? []).map((i) => store.pres?.[i]?.text).filter((t): t is string => typeof t === "string" && t.trim() !== "");
  // A row that says "as above" reads with the descriptions of the rows it points back at.
  const refs = new Map<string, string[]>();
  let last: { id: string; sheet: string; file: string } | null = null;
  for (const r of store.rows) {
    if (r.kind !== "item") continue;
    if (last && last.sheet === r.sheet && last.file === r.file && isDitto(r.text)) refs.set(r.id, [...(refs.get(last.id) ?? []), last.id].slice(-8));
    last = r;
  }
  const rows: BoqRow[] = store.rows.map((r) => ({
    id: r.id, text: r.text, code: r.code, sheet: r.sheet, ...(r.spec ? { spec: r.spec } : {}),
    ...(notesOf(r.pre).length ? { notes: notesOf(r.pre) } : {}),
    ...(refs.has(r.id) ? { refs: refs.get(r.id) } : {}),
    parents: [...r.path].reverse().map((i) => store.heads[i]?.id).filter((x): x is string => !!x),
  }));
  return [...heads, ...rows];
}

export async function prepareImport(
  deps: ImportDeps, projectId: string, files: readonly FileRef[], progress?: (file: number, files: number, page?: [number, number]) => void, signal?: AbortSignal,
  withPictures = false,
): Promise<Prepared> {
  const before = (await loadTender(deps.store, projectId)) ?? newTender(deps.now?.());
  const pictures = withPictures ? new Map<string, Map<string, string>>() : undefined;
  const pdfs = new Map<string, Uint8Array>();
  const { books, failed } = await readChosen(deps, files, progress, signal, pictures, pdfs);
  const result = mergeIntoTender(before as unknown as BillStore, books);
  for (const [file, bytes] of pdfs) {
    const rows = result.store.rows.filter((r) => r.kind === "item" && r.file === file).map((r) => ({ id: r.id, code: r.code, text: r.text }));
    // Pictures are a help: a PDF whose pictures cannot be read still gives its rows.
    try {
      pictures?.set(file, await pdfRowImages(bytes, rows));
    } catch {
      pictures?.set(file, new Map());
    }
  }
  const doc = { ...before, ...result.store } as unknown as TenderDoc;
  const detected = detectNumbering(tenderOf(recognitionRows(result.store)), tradeIndex(effectiveTrades()));
  return { doc, result, failed, detected, books, before, ...(pictures ? { pictures } : {}) };
}

export type ColumnOverrides = ReadonlyMap<string, ReadonlyMap<string, ColumnMap>>;

/** The same files merged again with the columns the user chose per file and sheet. */
export function withColumns(p: Prepared, overrides: ColumnOverrides): Prepared {
  const result = mergeIntoTender(p.before as unknown as BillStore, p.books, overrides);
  const doc = { ...p.before, ...result.store } as unknown as TenderDoc;
  return { ...p, doc, result };
}

const asTrades = (custom: unknown[]): Trade[] =>
  custom.filter((t): t is Trade => typeof t === "object" && t !== null && typeof (t as Trade).id === "string" && Array.isArray((t as Trade).csi));
const NUMBERINGS: ReadonlySet<string> = new Set(["csi", "pomi", "other"]);

/** The learned trade map the user taught, from the settings: key → trade id, oldest first. */
export function learnedTrades(settings: Readonly<Record<string, unknown>> | null | undefined): Map<string, string> {
  const raw = settings?.[TENDER_TRADES_KEY];
  if (!raw || typeof raw !== "object" || Array.isArray(raw)) return new Map();
  return new Map(Object.entries(raw as Record<string, unknown>).filter((e): e is [string, string] => typeof e[1] === "string" && e[1] !== ""));
}

/** The company's learned trade map as it is now; empty before the company store has loaded. */
export function taughtTrades(): Map<string, string> {
  return isLoaded() ? learnedTrades(current().settings as Record<string, unknown>) : new Map();
}

const isMark = (a: unknown): boolean =>
  typeof a === "object" && a !== null && typeof (a as { src?: unknown }).src === "string" && (a as { src: string }).src !== "rule";

/**
 * The tender with every row's trade and scope recognised again, the learned map applied; the user's
 * marks on rows and headings stay, also on rows that are not in the bill now, in case they return.
 */
export function withTrades(doc: TenderDoc, learned: LearnedMap = taughtTrades()): TenderDoc {
  const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);
  const rows = recognitionRows(doc as unknown as BillStore).map((r): BoqRow => {
    if (r.isHeading) return own(doc.headTrade, r.id) ? { ...r, userTrade: doc.headTrade[r.id] } : r;
    const mark = own(doc.assign, r.id) ? doc.assign[r.id] : undefined;
    return isMark(mark) ? { ...r, assign: mark as unknown as TradeAssignment } : r;
  });
  const trades = effectiveTrades({ custom: asTrades(doc.trades.custom), off: doc.trades.off });
  // Until the user chooses, the numbering is the company's own: a detected one is only offered.
  const { assign } = assignTrades(tenderOf(rows, NUMBERINGS.has(doc.numbering) ? doc.numbering : "other"), { trades, learned });
  const out = Object.create(null) as Record<string, Record<string, unknown>>;
  for (const [id, a] of Object.entries(doc.assign)) if (!assign.has(id) && isMark(a)) out[id] = a;
  for (const [id, a] of assign) out[id] = { ...a };
  return { ...doc, assign: out };
}

export function commitImport(deps: ImportDeps, projectId: string, doc: TenderDoc, numbering?: Numbering): Promise<TenderDoc> {
  return saveTender(deps.store, projectId, withTrades(numbering ? { ...doc, numbering } : doc), deps.now?.());
}
