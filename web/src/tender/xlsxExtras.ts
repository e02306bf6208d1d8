// What the plain spreadsheet reader leaves out of an XLSX bill and the tender needs: the hidden
// sheets' names, merged ranges, formula cells saved without a value, and sheets wider than we read.
import { cellText } from "../boq/cells";
import { checkPackage } from "../boq/zipGuard";

export interface SheetExtras {
  /** Sheet row → merged column ranges starting in it (0-based, inclusive). */
  spans: Map<number, [number, number][]>;
  /** Sheet row → 0-based columns whose formula has no saved value. */
  formulas: Map<number, number[]>;
  /** Sheet row → 0-based column → a number cell's text as its format shows it, where that differs. */
  shown: Map<number, Record<number, string>>;
  width: number;
}

export interface XlsxExtras {
  hidden: string[];
  sheets: Map<string, SheetExtras>;
}

function colIndex(letters: string): number {
  let n = 0;
  for (const ch of letters.toUpperCase()) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
}

type SSF = { format(fmt: string, v: number): string };

const RANGE = /^\$?([A-Z]{1,3})\$?(\d+):\$?([A-Z]{1,3})\$?(\d+)$/i;

/** The extras of a workbook ExcelJS opens as it is; null when it does not (the reader repaired it). */
export async function xlsxExtras(bytes: Uint8Array, maxColumns: number): Promise<XlsxExtras | null> {
  if (checkPackage(bytes)) return null;
  type ExcelJSModule = typeof import("exceljs");
  const mod = (await import("exceljs")) as unknown as { default?: ExcelJSModule };
  const ExcelJS = (mod.default ?? mod) as ExcelJSModule;
  const wb = new ExcelJS.Workbook();
  try {
    await wb.xlsx.load(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer);
  } catch {
    return null;
  }
  // The number formats are applied as the spreadsheet program would show them.
  const sheetjs = (await import("xlsx")) as unknown as { default?: { SSF?: SSF }; SSF?: SSF };
  const ssf = sheetjs.SSF ?? sheetjs.default?.SSF;
  const out: XlsxExtras = { hidden: [], sheets: new Map() };
  for (const ws of wb.worksheets) {
    if (ws.state === "hidden" || ws.state === "veryHidden") {
      out.hidden.push(ws.name);
      continue;
    }
    const spans = new Map<number, [number, number][]>();
    const merges = ((ws.model as { merges?: unknown }).merges ?? []) as unknown[];
    for (const m of merges) {
      const r = typeof m === "string" ? RANGE.exec(m) : null;
      if (!r) continue;
      const row = Number(r[2]);
      const a = colIndex(r[1]);
      const b = Math.min(colIndex(r[3]), maxColumns - 1);
      if (a >= maxColumns) continue;
      const list = spans.get(row) ?? [];
      list.push([a, b]);
      spans.set(row, list);
    }
    const formulas = new Map<number, number[]>();
    const shown = new Map<number, Record<number, string>>();
    ws.eachRow({ includeEmpty: false }, (row, rowNumber) => {
      const n = Math.min(row.cellCount, maxColumns);
      for (let c = 1; c <= n; c++) {
        const cell = row.getCell(c);
        const v = cell.value as unknown;
        const num = typeof v === "number" ? v : typeof v === "object" && v !== null && typeof (v as { result?: unknown }).result === "number" ? (v as { result: number }).result : null;
        const fmt = cell.numFmt;
        if (num !== null && ssf && typeof fmt === "string" && fmt !== "" && fmt.toLowerCase() !== "general") {
          let text = "";
          try {
            text = String(ssf.format(fmt, num)).trim();
          } catch {
            text = "";
          }
          if (text !== "" && text !== cellText(num)) shown.set(rowNumber, { ...(shown.get(rowNumber) ?? {}), [c - 1]: text });
        }
        if (typeof v !== "object" || v === null || !("formula" in v || "sharedFormula" in v)) continue;
        const result = (v as { result?: unknown }).result;
        if (result === undefined || result === null || result === "") {
          const list = formulas.get(rowNumber) ?? [];
          list.push(c - 1);
          formulas.set(rowNumber, list);
        }
      }
    });
    out.sheets.set(ws.name, { spans, formulas, shown, width: ws.columnCount });
  }
  return out;
}
