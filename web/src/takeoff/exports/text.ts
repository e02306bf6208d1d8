// Names and text fields of the exported files: file names from sheet titles, CSV fields, DXF layer
// names and the codes that can be printed with the standard PDF font.

// The characters a file name cannot hold on the systems the files travel to.
const BAD_NAME = /[\\/:*?"<>|]+/g;

/** A sheet title made fit for a file name: each run of forbidden characters becomes a space. */
export function cleanTitle(title: string, max: number): string {
  return String(title ?? "").replace(BAD_NAME, " ").trim().slice(0, max).trim();
}

/** The saved file's name: the first sheet's title, " - " and the fixed word. */
export function exportFileName(firstTitle: string, word: string, ext: string): string {
  const base = cleanTitle(firstTitle, 60);
  return `${base ? `${base} - ` : ""}${word}.${ext}`;
}

/** A sheet's file inside a ZIP: the page number padded to two digits, a space, its title. */
export function zipEntryName(page: number, title: string, ext: string): string {
  const head = `${String(page).padStart(2, "0")} ${cleanTitle(title, 200)}`.trim().slice(0, 70).trim();
  return `${head}.${ext}`;
}

/**
 * One CSV field: quoted when it holds a quote, a comma or a line break, inner quotes doubled. Text
 * starting with = + - @ or a tab is read by spreadsheet programs as a formula, and names come from
 * client drawings and readings: it gets a leading apostrophe so that it stays text. Plain numbers
 * (a negative position) stay numbers.
 */
export function csvField(v: string | number): string {
  let s = String(v);
  if (typeof v === "string" && /^[=+\-@\t\r]/.test(s) && !/^[-+]?\d+(\.\d+)?$/.test(s)) s = `'${s}`;
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

/** CSV text with a byte-order mark and CRLF line ends. */
export function csvText(rows: readonly (readonly (string | number)[])[]): string {
  return "\uFEFF" + rows.map((r) => r.map(csvField).join(",")).join("\r\n") + "\r\n";
}

/** Printable ASCII only: the standard Helvetica font has no other glyphs. */
export function printableCode(code: unknown): code is string {
  return typeof code === "string" && code.length > 0 && /^[\x20-\x7e]+$/.test(code);
}

/** A layer name part from an item code: upper case, A-Z 0-9 _ $ - only, at most 20 characters. */
export function layerCode(code: unknown): string {
  if (typeof code !== "string") return "";
  return code.toUpperCase().replace(/[^A-Z0-9_$-]+/g, "_").replace(/_+/g, "_").replace(/^_+|_+$/g, "").slice(0, 20);
}

export const LAYER_PREFIX = "BRS";

/** The layer of the n-th exported item (1-based). */
export function itemLayer(n: number, code: unknown): string {
  const c = layerCode(code);
  return `${LAYER_PREFIX}${n}${c ? `_${c}` : ""}`;
}

/** A symbol's turn folded into (-90, 90], two decimals, 0 below 0.05. */
export function foldRotation(deg: number): number {
  if (!Number.isFinite(deg)) return 0;
  let r = deg % 180;
  if (r <= -90) r += 180;
  if (r > 90) r -= 180;
  if (Math.abs(r) < 0.05) return 0;
  return Math.round(r * 100) / 100;
}

/** A 6-digit hex colour as 0-1 fractions, black otherwise. */
export function rgbOf(color: unknown): [number, number, number] {
  const m = typeof color === "string" ? /^#([0-9a-f]{6})$/i.exec(color.trim()) : null;
  if (!m) return [0, 0, 0];
  const v = parseInt(m[1]!, 16);
  return [(v >> 16) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255];
}
