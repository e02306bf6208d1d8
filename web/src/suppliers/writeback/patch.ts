// Writing prices into the client's own workbook without touching anything else: the worksheet XML is
// edited row by row, every other byte of the package stays as the client's program wrote it, and the
// workbook is told to recalculate when opened.
import { checkPackage } from "../../boq/zipGuard";
import { colNumber } from "./columns";

export { colLetters, colNumber } from "./columns";

export interface CellWrite {
  ref: string;
  value: number | string;
}
export type CellStatus = "written" | "formula" | "missing";
export type SheetResult = Record<string, CellStatus> | "nosheet";

type JSZipModule = typeof import("jszip");
let zipLib: Promise<JSZipModule> | null = null;
function loadZip(): Promise<JSZipModule> {
  zipLib ??= import("jszip").then((m) => ((m as { default?: JSZipModule }).default ?? m) as JSZipModule);
  return zipLib;
}

const decode = (s: string) =>
  s.replace(/&(lt|gt|quot|apos|amp|#x[0-9a-f]+|#\d+);/gi, (all, e: string) => {
    const k = e.toLowerCase();
    if (k === "lt") return "<";
    if (k === "gt") return ">";
    if (k === "quot") return '"';
    if (k === "apos") return "'";
    if (k === "amp") return "&";
    const n = k.startsWith("#x") ? parseInt(k.slice(2), 16) : parseInt(k.slice(1), 10);
    return Number.isFinite(n) && n >= 0 && n <= 0x10ffff ? String.fromCodePoint(n) : all;
  });
const escapeText = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const attr = (tag: string, name: string): string | null => {
  const m = new RegExp(`\\s${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(tag);
  return m ? decode(m[1] ?? m[2] ?? "") : null;
};

function splitRef(ref: string): { col: number; row: number } | null {
  const m = /^([A-Za-z]{1,3})(\d{1,7})$/.exec(ref.trim());
  return m ? { col: colNumber(m[1]), row: Number(m[2]) } : null;
}

interface CellPos {
  start: number;
  end: number;
  col: number;
  tag: string;
  text: string;
}
interface RowPos {
  start: number;
  end: number;
  r: number;
  open: string;
  selfClosing: boolean;
  bodyStart: number;
  bodyEnd: number;
}

function cellsOf(xml: string, row: RowPos, p: string): CellPos[] {
  const out: CellPos[] = [];
  if (row.selfClosing) return out;
  const body = xml.slice(row.bodyStart, row.bodyEnd);
  const re = new RegExp(`<${p}c(?=[\\s/>])[^>]*?(?:/>|>[\\s\\S]*?</${p}c>)`, "g");
  let last = 0;
  for (let m = re.exec(body); m; m = re.exec(body)) {
    const tag = /^<[^>]*>/.exec(m[0])![0];
    const ref = attr(tag, "r");
    const pos = ref ? splitRef(ref) : null;
    const col = pos ? pos.col : last + 1;
    last = col;
    out.push({ start: row.bodyStart + m.index, end: row.bodyStart + m.index + m[0].length, col, tag, text: m[0] });
  }
  return out;
}

function cellXml(p: string, ref: string, style: string | null, value: number | string): string {
  const s = style !== null ? ` s="${style}"` : "";
  if (typeof value === "number") {
    const v = Number.isFinite(value) ? Math.round(value * 1e6) / 1e6 : 0;
    return `<${p}c r="${ref}"${s}><${p}v>${String(v)}</${p}v></${p}c>`;
  }
  return `<${p}c r="${ref}"${s} t="inlineStr"><${p}is><${p}t xml:space="preserve">${escapeText(value)}</${p}t></${p}is></${p}c>`;
}

/** One worksheet's XML with the cells written; only the changed rows differ from the input. */
export function patchSheetXml(xml: string, cells: readonly CellWrite[]): { xml: string; out: Record<string, CellStatus> } {
  const out = Object.create(null) as Record<string, CellStatus>;
  const pm = /<([A-Za-z_][\w.-]*:)?worksheet[\s>]/.exec(xml);
  const p = pm?.[1] ?? "";
  const rows: RowPos[] = [];
  const rowRe = new RegExp(`<${p}row(?=[\\s/>])[^>]*?(/>|>)`, "g");
  const close = `</${p}row>`;
  for (let m = rowRe.exec(xml); m; m = rowRe.exec(xml)) {
    const open = m[0];
    const r = Number(attr(open, "r"));
    const selfClosing = m[1] === "/>";
    let end = m.index + open.length;
    let bodyEnd = end;
    if (!selfClosing) {
      bodyEnd = xml.indexOf(close, end);
      if (bodyEnd < 0) break;
      end = bodyEnd + close.length;
      rowRe.lastIndex = end;
    }
    if (Number.isInteger(r) && r > 0) rows.push({ start: m.index, end, r, open, selfClosing, bodyStart: m.index + open.length, bodyEnd });
  }
  const byRow = new Map(rows.map((r, i) => [r.r, i]));
  const wanted = new Map<number, CellWrite[]>();
  for (const c of cells) {
    const pos = splitRef(c.ref);
    const ref = c.ref.trim().toUpperCase();
    if (!pos || !byRow.has(pos.row)) {
      out[ref] = "missing";
      continue;
    }
    const list = wanted.get(pos.row) ?? [];
    list.push({ ref, value: c.value });
    wanted.set(pos.row, list);
  }
  // The style of the nearest cell of a column in a row above.
  const styleAbove = (rowIndex: number, col: number): string | null => {
    for (let i = rowIndex - 1; i >= 0; i--) {
      const hit = cellsOf(xml, rows[i], p).find((c) => c.col === col);
      if (hit) return attr(hit.tag, "s");
    }
    return null;
  };
  const pieces: string[] = [];
  let at = 0;
  for (const [i, row] of rows.entries()) {
    const writes = wanted.get(row.r);
    if (!writes) continue;
    let cellsNow = cellsOf(xml, row, p).map((c) => ({ col: c.col, text: c.text, tag: c.tag }));
    for (const w of writes) {
      const col = splitRef(w.ref)!.col;
      const k = cellsNow.findIndex((c) => c.col === col);
      if (k >= 0) {
        const c = cellsNow[k];
        if (new RegExp(`<${p}f[\\s/>]`).test(c.text)) {
          out[w.ref] = "formula";
          continue;
        }
        cellsNow[k] = { col, text: cellXml(p, w.ref, attr(c.tag, "s"), w.value), tag: "" };
      } else {
        const style = attr(row.open, "s") ?? styleAbove(i, col);
        const text = cellXml(p, w.ref, style, w.value);
        const before = cellsNow.findIndex((c) => c.col > col);
        if (before < 0) cellsNow.push({ col, text, tag: "" });
        else cellsNow = [...cellsNow.slice(0, before), { col, text, tag: "" }, ...cellsNow.slice(before)];
      }
      out[w.ref] = "written";
    }
    // Rebuild the row: text between cells (rare, but kept) stays where it was.
    const old = cellsOf(xml, row, p);
    let body: string;
    if (old.length === 0) {
      body = cellsNow.map((c) => c.text).join("");
      if (!row.selfClosing) body = xml.slice(row.bodyStart, row.bodyEnd) + body;
    } else {
      const lead = xml.slice(row.bodyStart, old[0].start);
      const trail = xml.slice(old[old.length - 1].end, row.bodyEnd);
      body = lead + cellsNow.map((c) => c.text).join("") + trail;
    }
    let open = row.selfClosing ? row.open.replace(/\s*\/>$/, ">") : row.open;
    // A cell written outside the row's column span widens the span.
    const span = /\sspans\s*=\s*"(\d+):(\d+)"/.exec(open);
    if (span) {
      const cols = cellsNow.map((c) => c.col);
      const lo = Math.min(Number(span[1]), ...cols);
      const hi = Math.max(Number(span[2]), ...cols);
      if (lo !== Number(span[1]) || hi !== Number(span[2])) open = open.replace(span[0], ` spans="${lo}:${hi}"`);
    }
    pieces.push(xml.slice(at, row.start), open, body, close);
    at = row.end;
  }
  pieces.push(xml.slice(at));
  return { xml: pieces.join(""), out };
}

const AFTER_CALC = ["oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"];

/** The workbook part told to recalculate fully when opened. */
export function withFullCalc(xml: string): string {
  const pm = /<([A-Za-z_][\w.-]*:)?workbook[\s>]/.exec(xml);
  const p = pm?.[1] ?? "";
  const calc = new RegExp(`<${p}calcPr(?=[\\s/>])[^>]*?/?>`);
  const m = calc.exec(xml);
  if (m) {
    let tag = m[0];
    if (/\sfullCalcOnLoad\s*=/.test(tag)) tag = tag.replace(/(\sfullCalcOnLoad\s*=\s*)(?:"[^"]*"|'[^']*')/, '$1"1"');
    else tag = tag.replace(new RegExp(`^<${p}calcPr`), `<${p}calcPr fullCalcOnLoad="1"`);
    return xml.slice(0, m.index) + tag + xml.slice(m.index + m[0].length);
  }
  const el = `<${p}calcPr fullCalcOnLoad="1"/>`;
  let pos = -1;
  for (const name of AFTER_CALC) {
    const i = xml.search(new RegExp(`<${p}${name}[\\s/>]`));
    if (i >= 0 && (pos < 0 || i < pos)) pos = i;
  }
  if (pos < 0) pos = xml.lastIndexOf(`</${p}workbook>`);
  if (pos < 0) return xml;
  return xml.slice(0, pos) + el + xml.slice(pos);
}

export class WorkbookPartError extends Error {}

function resolve(base: string, target: string): string {
  if (target.startsWith("/")) return target.slice(1);
  const parts = base.split("/").filter(Boolean);
  for (const seg of target.split("/")) {
    if (seg === "..") parts.pop();
    else if (seg !== "." && seg !== "") parts.push(seg);
  }
  return parts.join("/");
}

function relations(xml: string): { id: string; type: string; target: string }[] {
  const out: { id: string; type: string; target: string }[] = [];
  for (const m of xml.matchAll(/<(?:[\w.-]+:)?Relationship(?=[\s/>])[^>]*>/g)) {
    out.push({ id: attr(m[0], "Id") ?? "", type: attr(m[0], "Type") ?? "", target: attr(m[0], "Target") ?? "" });
  }
  return out;
}

async function workbookPart(zip: import("jszip")): Promise<string> {
  const rels = zip.file("_rels/.rels");
  let part = "xl/workbook.xml";
  if (rels) {
    const hit = relations(await rels.async("string")).find((r) => /\/officeDocument$/.test(r.type));
    if (hit) part = resolve("", hit.target);
  }
  if (!zip.file(part)) throw new WorkbookPartError("workbook.xml");
  return part;
}

/** Sheet name → worksheet part. */
async function sheetParts(zip: import("jszip"), wbPart: string): Promise<{ wbXml: string; parts: Map<string, string> }> {
  const wbXml = await zip.file(wbPart)!.async("string");
  const folder = wbPart.includes("/") ? wbPart.slice(0, wbPart.lastIndexOf("/")) : "";
  const relPath = `${folder ? folder + "/" : ""}_rels/${wbPart.slice(wbPart.lastIndexOf("/") + 1)}.rels`;
  const relFile = zip.file(relPath);
  const rels = relFile ? relations(await relFile.async("string")) : [];
  const parts = new Map<string, string>();
  for (const m of wbXml.matchAll(/<(?:[\w.-]+:)?sheet(?=[\s/>])[^>]*>/g)) {
    const name = attr(m[0], "name");
    const id = /\s[\w.-]+:id\s*=\s*(?:"([^"]*)"|'([^']*)')/.exec(m[0]);
    const rid = id ? decode(id[1] ?? id[2] ?? "") : null;
    const rel = rels.find((r) => r.id === rid);
    if (name !== null && rel) parts.set(name, resolve(folder, rel.target));
  }
  return { wbXml, parts };
}

async function openPackage(bytes: Uint8Array): Promise<import("jszip")> {
  const refused = checkPackage(bytes);
  if (refused) throw refused;
  const JSZip = await loadZip();
  return JSZip.loadAsync(bytes);
}

export async function patchXlsx(bytes: Uint8Array, sheets: readonly { sheet: string; cells: readonly CellWrite[] }[]): Promise<{ bytes: Uint8Array; result: Record<string, SheetResult> }> {
  const zip = await openPackage(bytes);
  const wbPart = await workbookPart(zip);
  const { wbXml, parts } = await sheetParts(zip, wbPart);
  const result = Object.create(null) as Record<string, SheetResult>;
  for (const s of sheets) {
    const part = parts.get(s.sheet);
    const file = part ? zip.file(part) : null;
    if (!part || !file) {
      result[s.sheet] = "nosheet";
      continue;
    }
    const patched = patchSheetXml(await file.async("string"), s.cells);
    zip.file(part, patched.xml, { createFolders: false });
    result[s.sheet] = patched.out;
  }
  zip.file(wbPart, withFullCalc(wbXml), { createFolders: false });
  const out = await zip.generateAsync({ type: "uint8array", compression: "DEFLATE", compressionOptions: { level: 6 } });
  return { bytes: out, result };
}

/** Sheet + NUL + reference of the cells among `refs` that hold a formula. */
export async function formulaCells(bytes: Uint8Array, sheets: readonly { sheet: string; refs: readonly string[] }[]): Promise<Set<string>> {
  const zip = await openPackage(bytes);
  const { parts } = await sheetParts(zip, await workbookPart(zip));
  const out = new Set<string>();
  for (const s of sheets) {
    const part = parts.get(s.sheet);
    const file = part ? zip.file(part) : null;
    if (!file) continue;
    const xml = await file.async("string");
    // Writing nothing reports, per reference, whether its cell holds a formula.
    const probe = patchSheetXml(xml, s.refs.map((ref) => ({ ref, value: 0 })));
    for (const [ref, st] of Object.entries(probe.out)) if (st === "formula") out.add(`${s.sheet}\u0000${ref}`);
  }
  return out;
}
