// A client's bill of quantities (a spreadsheet, or a PDF read by the AI) sent for analysis in batches of
// 100 rows; a later failed batch keeps the batches already answered.
import { useEffect, useRef, useState } from "react";
import { autoRead, readSpreadsheetInWorker } from "../../boq";
import { useAnalysisCity } from "./city";
import { translate } from "../../i18n";
import { api, errorMessage, type FileEntry } from "../../shell/api";
import type { AnalysisResult } from "../model/manifest";
import { boqBody } from "../requests/bodies";
import { BATCHES_STOPPED, BOQ_BATCH, boqSheet, NOTHING_READ, readBoqWithAi, runBatches, TABLE_PAGE_LIMIT, TABLE_TOO_LONG, unreadablePages, type BoqReadApi } from "../requests/runners";
import { language } from "../../data/language";
import { openPdf } from "../../plans/pdf/document";
import { pageText } from "../../plans/pdf/text";
import type { BoqRead } from "../../shell/api/analysisResults";
import { uploadSubset } from "./subset";
import { readPdfTable } from "../../boq/pdfTable";
import { Review } from "../review/Review";
import { matchBatch } from "../requests/billMatch";
import { imgKey, pdfRowImages, xlsxRowImages } from "../../boq/rowImages";
import type { SheetTable } from "../../boq/spreadsheet";

export interface BillRow { description: string; unit: string; quantity: number | null; spec: string; code: string }
// A bill row and where it stands in its sheet (0-based), which finds its picture; only the row is sent.
export interface ReadRow extends BillRow { at: number }

// Total and carried-forward rows: they sum items and are none themselves.
const SUMMARY = /^(?:ال)?(?:مجموع|اجمالي|إجمالي|مرحل|منقول)|^(?:sub ?total|grand total|total|carried|brought|collection|summary)\b/i;

// The bill's item rows from its first sheet that has any: the description, unit, quantity, spec and
// code columns. A row with neither unit nor quantity is a section heading or a note, not an item.
export function billRows(rows: readonly (readonly string[])[]): ReadRow[] {
  const { headerRow, cols } = autoRead(rows);
  if (cols.name === undefined) return [];
  const at = (r: readonly string[], i: number | undefined) => (i === undefined ? "" : (r[i] ?? "").trim());
  return rows.slice(headerRow + 1).flatMap((r, n) => {
    const description = at(r, cols.name);
    if (!description) return [];
    if (at(r, cols.unit) === "" && at(r, cols.qty) === "") return [];
    if (SUMMARY.test(description.replace(/[\u064B-\u0652\u0640]/g, ""))) return [];
    const q = Number(at(r, cols.qty).replace(/,/g, ""));
    return [{ description, unit: at(r, cols.unit), quantity: Number.isFinite(q) && at(r, cols.qty) !== "" ? q : null, spec: at(r, cols.spec), code: at(r, cols.code), at: headerRow + 1 + n }];
  });
}

// One result from the answered batches; keys carry the batch so that they stay distinct.
const batchKey = (b: number, key: string) => `b${b + 1}-${key}`;
export function joinBatches(results: readonly AnalysisResult[]): AnalysisResult | null {
  if (results.length === 0) return null;
  const items = results.flatMap((r, b) => r.items.map((it) => ({ ...it, key: batchKey(b, it.key) })));
  return { ...results[0]!, items };
}

// The pictures of the rows, by the key of the item each row's batch answered for it.
export function itemPictures(rows: readonly BillRow[], pictures: readonly (string | undefined)[], results: readonly AnalysisResult[]): Map<string, string> {
  const out = new Map<string, string>();
  results.forEach((r, b) => {
    const sent = rows.slice(b * BOQ_BATCH, (b + 1) * BOQ_BATCH);
    matchBatch(sent, r.items).forEach((row, i) => {
      const img = row === null ? undefined : pictures[b * BOQ_BATCH + row];
      if (img) out.set(batchKey(b, r.items[i]!.key), img);
    });
  });
  return out;
}

// Pictures are a help: a file whose pictures cannot be read still gives its rows.
async function rowPictures(file: FileEntry, bytes: Uint8Array, rows: readonly ReadRow[], sheet: SheetTable | null): Promise<(string | undefined)[]> {
  try {
    if (/\.pdf$/i.test(file.name)) {
      const found = await pdfRowImages(bytes, rows.map((r, i) => ({ id: String(i), code: r.code, text: r.description })));
      return rows.map((_r, i) => found.get(String(i)));
    }
    if (sheet && /\.xls[xm]$/i.test(file.name)) {
      const found = await xlsxRowImages(bytes);
      return rows.map((r) => found.get(imgKey(sheet.name, sheet.rowNums?.[r.at] ?? r.at + 1)));
    }
  } catch {
    // no pictures then
  }
  return [];
}

const sentRow = ({ at: _at, ...row }: ReadRow): BillRow => row;

// The bill in a PDF read by the AI: every page with its text as a hint; the item rows come back as a sheet.
async function readPdfBill(file: FileEntry, bytes: Uint8Array, onLine: (line: string) => void): Promise<{ sheet: string[][] | null; unreadable: number[] }> {
  const doc = await openPdf(bytes);
  if (doc.numPages > TABLE_PAGE_LIMIT) throw { code: "too_many_pages", message: translate(TABLE_TOO_LONG, { n: doc.numPages }) };
  const pages = Array.from({ length: doc.numPages }, (_, i) => i + 1);
  const text_hint: Record<string, string> = {};
  for (const p of pages) text_hint[String(p)] = await pageText(doc, p);
  const pdf = await uploadSubset(bytes, pages, file.name, TABLE_PAGE_LIMIT);
  const s = await readBoqWithAi(boqApi, { pdf_file: { name: file.name, data: pdf.data, pages: pages.length }, lang: language(), source_name: file.name, text_hint }, {
    onStatus: (_s, line) => onLine(line),
  });
  return { sheet: boqSheet(s.rows), unreadable: unreadablePages(s) };
}

// The bill in a PDF read on this computer (no service): its text table, with progress on long files and
// the pages that carry no text.
const PAGES_SHOWN = 12;
async function readPdfBillHere(file: FileEntry, bytes: Uint8Array, onLine: (line: string) => void): Promise<{ sheet: string[][]; empty: number[] }> {
  const empty: number[] = [];
  const [table] = await readPdfTable(bytes, file.name, {
    emptyPages: empty,
    onPage: (done, total) => { if (total > 10) onLine(translate("يقرأ الصفحة {a} من {b}…", { a: done, b: total })); },
  });
  return { sheet: table!.rows as string[][], empty };
}

export const emptyPagesText = (pages: readonly number[]) =>
  pages.slice(0, PAGES_SHOWN).join("، ") + (pages.length > PAGES_SHOWN ? "، …" : "");

const boqApi: BoqReadApi = {
  boqReadStart: (b) => api.boqReadStart(b),
  boqReadStatus: async (id) => (await api.boqReadStatus(id)) as BoqRead,
  boqReadCancel: (id) => api.boqReadCancel(id),
};

type State =
  | { step: "reading"; line?: string }
  | { step: "ready"; rows: ReadRow[]; pictures: (string | undefined)[]; unreadable?: number[]; empty?: number[] }
  | { step: "sending"; done: number; of: number }
  | { step: "done"; result: AnalysisResult; note: string | null; pictures: Map<string, string> }
  | { step: "failed"; text: string };

export function BoqAnalysis({ file, projectId, onAccepted, city: chosenCity, here = false, auto = false }: { file: FileEntry; projectId: string | null; onAccepted?: (id: string) => void; city?: string; here?: boolean; auto?: boolean }) {
  const city = useAnalysisCity(projectId, chosenCity);
  const [state, setState] = useState<State>({ step: "reading" });
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    (async () => {
      try {
        const bytes = await api.readBytes(file);
        if (/\.pdf$/i.test(file.name) && here) {
          const { sheet, empty } = await readPdfBillHere(file, bytes, (line) => live.current && setState({ step: "reading", line }));
          const rows = billRows(sheet);
          const pictures = await rowPictures(file, bytes, rows, null);
          if (!live.current) return;
          setState(rows.length ? { step: "ready", rows, pictures, empty } : { step: "failed", text: translate("لم يجد البرنامج بنوداً في هذا الجدول.") });
          return;
        }
        if (/\.pdf$/i.test(file.name)) {
          const { sheet, unreadable } = await readPdfBill(file, bytes, (line) => live.current && setState({ step: "reading", line }));
          const rows = sheet ? billRows(sheet) : [];
          const pictures = await rowPictures(file, bytes, rows, null);
          if (!live.current) return;
          setState(rows.length ? { step: "ready", rows, pictures, unreadable } : { step: "failed", text: translate(NOTHING_READ) });
          return;
        }
        // The worker takes its own copy: the pictures are read from these bytes afterwards.
        const sheets = await readSpreadsheetInWorker(file.name, bytes.slice());
        const sheet = sheets.find((s) => billRows(s.rows).length > 0) ?? null;
        const rows = sheet ? billRows(sheet.rows) : [];
        const pictures = await rowPictures(file, bytes, rows, sheet);
        if (!live.current) return;
        setState(rows.length ? { step: "ready", rows, pictures } : { step: "failed", text: translate("لم يجد البرنامج بنوداً في هذا الجدول.") });
      } catch (e) {
        if (live.current) setState({ step: "failed", text: errorMessage(e) });
      }
    })();
    return () => { live.current = false; };
  }, [file, here]);

  async function send(read: ReadRow[], rowPics: (string | undefined)[]) {
    const rows = read.map(sentRow);
    const of = Math.ceil(rows.length / BOQ_BATCH);
    setState({ step: "sending", done: 0, of });
    try {
      const out = await runBatches(rows, async (batch, i) => {
        const r = (await api.analyze("boq", boqBody(batch, file.name, city))) as AnalysisResult;
        setState({ step: "sending", done: i + 1, of });
        return r;
      });
      const result = joinBatches(out.answers)!;
      const note = out.stopped
        ? `${translate(BATCHES_STOPPED, { a: out.stopped.done, b: out.stopped.of, n: out.stopped.rows })} ${errorMessage(out.stopped.error)}`
        : null;
      setState({ step: "done", result, note, pictures: itemPictures(rows, rowPics, out.answers) });
    } catch (e) {
      setState({ step: "failed", text: errorMessage(e) });
    }
  }

  if (state.step === "reading") return <p role="status" data-testid="an-boq-reading">{state.line ?? translate("يقرأ الجدول…")}</p>;
  if (state.step === "failed") return <p className="error" role="alert" data-testid="an-error">{state.text}</p>;
  return (
    <section className="an-boq" data-testid="an-boq">
      {state.step === "ready" && (
        <>
          <p>{translate("في الجدول {n} بنداً.", { n: state.rows.length })}</p>
          {state.unreadable && state.unreadable.length > 0 && (
            <p className="warn">{translate("صفحات لم تُقرأ: {v}", { v: state.unreadable.join("، ") })}</p>
          )}
          {state.empty && state.empty.length > 0 && (
            <p className="warn" data-testid="an-boq-empty">{translate("صفحات بلا نص: {v}", { v: emptyPagesText(state.empty) })}</p>
          )}
          <p className="muted">{translate("أوصاف كاملة فيها المواد والمقاسات والسماكات. عبارة «حسب المخططات» وحدها لا تكفي للتسعير.")}</p>
          <button type="button" className="btn primary" data-testid="an-send" onClick={() => void send(state.rows, state.pictures)}>{translate("حلّل الجدول")}</button>
        </>
      )}
      {state.step === "sending" && <p role="status">{translate("الدفعة {a} من {b}…", { a: Math.min(state.done + 1, state.of), b: state.of })}</p>}
      {state.step === "done" && (
        <>
          {state.note && <p className="warn" role="alert">{state.note}</p>}
          <Review result={state.result} files={[file.name]} kind="boq" projectId={projectId} onAccepted={onAccepted} auto={auto} pictures={state.pictures} city={city} />
        </>
      )}
    </section>
  );
}
