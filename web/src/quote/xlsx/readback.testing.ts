// Test helper: reads a written workbook back with openpyxl (values, cached results, formulas,
// merges, sheet settings), and recomputes one sheet with LibreOffice from formulas alone.

import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// The system interpreter carries the Debian openpyxl package.
const PYTHON = "/usr/bin/python3";

const SCRIPT = String.raw`
import json, sys, zipfile, openpyxl
path = sys.argv[1]
wb_f = openpyxl.load_workbook(path)
wb_v = openpyxl.load_workbook(path, data_only=True)
out = {"sheets": [], "creator": wb_f.properties.creator,
       "media": len([n for n in zipfile.ZipFile(path).namelist() if n.startswith("xl/media/") and not n.endswith("/")])}
for ws in wb_f.worksheets:
    wv = wb_v[ws.title]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None: continue
            v = wv[c.coordinate].value
            cells[c.coordinate] = {"f": c.value if isinstance(c.value, str) and c.value.startswith("=") else None,
                                   "v": v if isinstance(v, (int, float, str)) or v is None else str(v),
                                   "fmt": c.number_format, "bold": bool(c.font and c.font.b),
                                   "color": (c.font.color.rgb if c.font and c.font.color and isinstance(c.font.color.rgb, str) else None),
                                   "wrap": bool(c.alignment and c.alignment.wrap_text)}
    out["sheets"].append({"title": ws.title, "cells": cells, "merged": [str(m) for m in ws.merged_cells.ranges],
        "rtl": bool(ws.sheet_view.rightToLeft), "paper": ws.page_setup.paperSize, "fitW": ws.page_setup.fitToWidth,
        "frozen": ws.freeze_panes, "widths": {k: v.width for k, v in ws.column_dimensions.items()},
        "grid": ws.sheet_view.showGridLines, "orientation": ws.page_setup.orientation})
if len(sys.argv) > 2:
    keep = int(sys.argv[3])
    for i, ws in reversed(list(enumerate(wb_f.worksheets))):
        if i != keep: wb_f.remove(ws)
    wb_f.save(sys.argv[2])  # openpyxl keeps formulas and drops the cached results
print(json.dumps(out))
`;

export interface ReadCell {
  f: string | null;
  v: number | string | null;
  fmt: string;
  bold: boolean;
  color: string | null;
  wrap: boolean;
}

export interface ReadSheet {
  title: string;
  cells: Record<string, ReadCell>;
  merged: string[];
  rtl: boolean;
  paper: number | null;
  fitW: number | null;
  frozen: string | null;
  widths: Record<string, number>;
  grid: boolean | null;
  orientation: string | null;
}

export interface ReadBook {
  sheets: ReadSheet[];
  creator: string;
  /** Pictures in the package. */
  media: number;
  /** The asked sheet (the first by default) recomputed by LibreOffice from the formulas alone, as text cells; only when asked. */
  recomputed?: string[][];
}

function run(cmd: string, args: string[], timeout = 120_000): string {
  const r = spawnSync(cmd, args, { encoding: "utf8", timeout });
  if (r.status !== 0) throw new Error(`${cmd} failed: ${r.stderr || r.error}`);
  return r.stdout;
}

function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [], cell = "", quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') (cell += '"'), i++;
      else if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ",") row.push(cell), (cell = "");
    else if (ch === "\n") row.push(cell), rows.push(row), (row = []), (cell = "");
    else if (ch !== "\r") cell += ch;
  }
  if (cell || row.length) row.push(cell), rows.push(row);
  return rows;
}

/** `recompute`: false, true for the first sheet, or the index of the sheet to recompute. */
export function readBack(bytes: Uint8Array, recompute: boolean | number = false): ReadBook {
  const dir = mkdtempSync(join(tmpdir(), "brs-xlsx-"));
  try {
    const file = join(dir, "book.xlsx");
    writeFileSync(file, bytes);
    const bare = join(dir, "bare.xlsx");
    const book = JSON.parse(run(PYTHON, ["-c", SCRIPT, file, ...(recompute !== false ? [bare, String(recompute === true ? 0 : recompute)] : [])])) as ReadBook;
    if (recompute !== false) {
      run("soffice", ["--headless", `-env:UserInstallation=file://${join(dir, "lo")}`, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir, bare]);
      book.recomputed = parseCsv(readFileSync(join(dir, "bare.csv"), "utf8"));
    }
    return book;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** "1,035.00" → 1035 */
export function csvNumber(s: string | undefined): number {
  return Number(String(s ?? "").replace(/,/g, ""));
}
