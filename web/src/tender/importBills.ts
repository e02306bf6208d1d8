// Reading the client's bill files into the project's tender: each file is read, the tender is
// merged in memory, and it is saved only after the user accepted rows that went missing.
import { detectNumbering, type Numbering } from "../boq/assign";
import { tenderOf, type BoqRow } from "../boq/model";
import { tradeIndex } from "../boq/tradeIndex";
import { effectiveTrades } from "../boq/trades";
import type { FileRef } from "../shell/api/types";
import { mergeIntoTender, readBillFile, type BillStore, type MergeResult, type ReadWorkbook } from "./bill";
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
  result: MergeResult;
  failed: ReadProblem[];
  /** The numbering the bill seems to use, offered to the user to confirm. */
  detected: Numbering;
}

const messageOf = (e: unknown) =>
  typeof e === "object" && e !== null && typeof (e as { message?: unknown }).message === "string" ? (e as { message: string }).message : String(e);

export async function readChosen(
  deps: ImportDeps, files: readonly FileRef[], progress?: (file: number, files: number, page?: [number, number]) => void,
): Promise<{ books: ReadWorkbook[]; failed: ReadProblem[] }> {
  const books: ReadWorkbook[] = [];
  const failed: ReadProblem[] = [];
  for (let i = 0; i < files.length; i++) {
    const f = files[i];
    progress?.(i, files.length);
    try {
      const bytes = await deps.readBytes(f);
      books.push(await readBillFile(bytes, f.name, (done, total) => progress?.(i, files.length, [done, total])));
    } catch (e) {
      failed.push({ name: f.name, message: messageOf(e) });
    }
  }
  progress?.(files.length, files.length);
  return { books, failed };
}

/** The bill as trade recognition reads it: headings then rows, each with its parents nearest first. */
export function recognitionRows(store: Pick<BillStore, "heads" | "rows">): BoqRow[] {
  const parentsOf = (i: number): string[] => {
    const out: string[] = [];
    for (let p = store.heads[i]?.parent ?? -1, n = 0; p >= 0 && n < 16; p = store.heads[p]?.parent ?? -1, n++) out.push(store.heads[p].id);
    return out;
  };
  const heads: BoqRow[] = store.heads.map((h, i) => ({
    id: h.id, text: h.text, code: h.code, isHeading: true, level: h.level, sheet: h.sheet, parents: parentsOf(i),
    ...(h.isSheet ? { sheetHeading: true } : {}),
  }));
  const rows: BoqRow[] = store.rows.map((r) => ({
    id: r.id, text: r.text, code: r.code, sheet: r.sheet, ...(r.spec ? { spec: r.spec } : {}),
    parents: [...r.path].reverse().map((i) => store.heads[i]?.id).filter((x): x is string => !!x),
  }));
  return [...heads, ...rows];
}

export async function prepareImport(
  deps: ImportDeps, projectId: string, files: readonly FileRef[], progress?: (file: number, files: number, page?: [number, number]) => void,
): Promise<Prepared> {
  const before = (await loadTender(deps.store, projectId)) ?? newTender(deps.now?.());
  const { books, failed } = await readChosen(deps, files, progress);
  const result = mergeIntoTender(before as unknown as BillStore, books);
  const doc = { ...before, ...result.store } as unknown as TenderDoc;
  const detected = detectNumbering(tenderOf(recognitionRows(result.store)), tradeIndex(effectiveTrades()));
  return { doc, result, failed, detected };
}

export function commitImport(deps: ImportDeps, projectId: string, doc: TenderDoc, numbering?: Numbering): Promise<TenderDoc> {
  return saveTender(deps.store, projectId, numbering ? { ...doc, numbering } : doc, deps.now?.());
}
