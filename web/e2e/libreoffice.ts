// Drawings made with LibreOffice for the canvas tests: a spreadsheet whose bordered cells are the rooms'
// walls, exported by LibreOffice as a PDF of real vector lines and text, one page per sheet.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const NS = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"';

/** A room: its name, where it starts (column, row) and how many cells it spans. */
export interface Room { name: string; col: number; row: number; cols: number; rows: number }

function sheetXml(name: string, rooms: readonly Room[], note: string): string {
  const width = Math.max(...rooms.map((r) => r.col + r.cols)) + 1;
  const height = Math.max(...rooms.map((r) => r.row + r.rows)) + 1;
  const rows: string[] = [];
  for (let y = 0; y < height; y++) {
    const cells: string[] = [];
    for (let x = 0; x < width; x++) {
      const start = rooms.find((r) => r.col === x && r.row === y);
      const inside = rooms.some((r) => x >= r.col && x < r.col + r.cols && y >= r.row && y < r.row + r.rows);
      if (start) cells.push(`<table:table-cell table:style-name="box" table:number-columns-spanned="${start.cols}" table:number-rows-spanned="${start.rows}"><text:p>${start.name}</text:p></table:table-cell>`);
      else if (inside) cells.push("<table:covered-table-cell/>");
      else if (y === height - 1 && x === 0) cells.push(`<table:table-cell><text:p>${note}</text:p></table:table-cell>`);
      else cells.push("<table:table-cell/>");
    }
    rows.push(`<table:table-row table:style-name="ro1">${cells.join("")}</table:table-row>`);
  }
  return `<table:table table:name="${name}"><table:table-column table:style-name="co1" table:number-columns-repeated="${width}"/>${rows.join("")}</table:table>`;
}

/** Writes the plan's PDF through LibreOffice into the folder and returns its path. */
export function libreOfficePlan(folder: string, file: string, sheets: readonly { name: string; rooms: readonly Room[] }[]): string {
  const work = mkdtempSync(join(tmpdir(), "brs-lo-"));
  try {
    const doc = `<?xml version="1.0" encoding="UTF-8"?><office:document ${NS} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">`
      + '<office:automatic-styles><style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="2cm"/></style:style>'
      + '<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="1.5cm"/></style:style>'
      + '<style:style style:name="box" style:family="table-cell"><style:table-cell-properties fo:border="0.06cm solid #000000"/></style:style></office:automatic-styles>'
      + `<office:body><office:spreadsheet>${sheets.map((s) => sheetXml(s.name, s.rooms, "PLAN SCALE 1:100")).join("")}</office:spreadsheet></office:body></office:document>`;
    writeFileSync(join(work, "plan.fods"), doc);
    execFileSync("soffice", ["--headless", `-env:UserInstallation=file://${join(work, "lo")}`, "--convert-to", "pdf", "--outdir", work, join(work, "plan.fods")], { stdio: "ignore", timeout: 60_000 });
    const out = join(folder, file);
    writeFileSync(out, readFileSync(join(work, "plan.pdf")));
    return out;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
