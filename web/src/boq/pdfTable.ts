// Bills printed to PDF from spreadsheets, read back into table rows: text items become
// lines, lines share column bands, page furniture and wrapped descriptions are mended.
import { normalise } from '../data/text';
import { normalizeUnit } from './cells';
import { KNOWN_UNITS } from './cells';
import { failure } from './errors';
import type { SheetTable } from './spreadsheet';
import { arabicCounts } from "../i18n/agreement";

// A count and its noun, the noun agreeing with the number.
const counted = (n: unknown, noun: string) => arabicCounts("{n} " + noun, { n: String(n) });

export const PDF_TABLE_MAX_PAGES = 3000;

export interface Bit {
  s: string;
  x: number;
  y: number;
  w: number;
  h: number;
  rtl: boolean;
}
export interface PageBits {
  width: number;
  /** Page height in the same units; lets furniture be told by its place on the page. */
  height?: number;
  bits: Bit[];
  page: number;
}

/** The part of a PDF.js document this reader uses. */
export interface PdfTextItem {
  str?: string;
  transform?: number[];
  width?: number;
  height?: number;
  dir?: string;
  hasEOL?: boolean;
}
export interface PdfPageLike {
  getViewport(o: { scale: number }): { width: number; height: number; transform: number[] };
  getTextContent(): Promise<{ items: unknown[] }>;
  cleanup?(): unknown;
}
export interface PdfDocLike {
  numPages: number;
  getPage(n: number): Promise<PdfPageLike>;
}

export interface PdfTableOptions {
  onPage?: (done: number, total: number) => void;
  emptyPages?: number[];
  rowPages?: number[];
}

const RTL_CHAR = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;

export function cleanText(s: string): string {
  return s.normalize('NFKC').replace(/ی/g, 'ي').replace(/ک/g, 'ك').replace(/\s+/g, ' ').trim();
}

export function tooManyPages(n: number) {
  return failure(
    'pdf_too_many_pages',
    `الجدول ${counted(n, "صفحة")}، وأقصى ما يُقرأ على الجهاز ${counted(PDF_TABLE_MAX_PAGES, "صفحة")}. قسّم الملف إلى أجزاء واستورد كل جزء.`,
  );
}

export function pageBits(items: readonly unknown[], viewport: { width: number; height: number; transform: number[] }, page: number): PageBits {
  const [m0, m1, m2, m3, m4, m5] = viewport.transform;
  const bits: Bit[] = [];
  for (const raw of items) {
    const it = raw as PdfTextItem;
    const s = typeof it.str === 'string' ? it.str.trim() : '';
    const t = it.transform;
    if (!s || !t || t.length < 6) continue;
    const [a, b, , d, e, f] = t;
    if (Math.abs(b) > 0.2 * Math.abs(a)) continue;
    const x = m0 * e + m2 * f + m4;
    const y = m1 * e + m3 * f + m5;
    const w = it.width && it.width > 0 ? it.width : s.length * Math.abs(a) * 0.5;
    const h = Math.abs(d) || it.height || 8;
    bits.push({ s, x, y, w, h, rtl: it.dir === 'rtl' || RTL_CHAR.test(s) });
  }
  return { width: viewport.width, height: viewport.height, bits, page };
}

interface Cell {
  x0: number;
  x1: number;
  s: string;
  rtl: boolean;
}
interface Line {
  y: number;
  h: number;
  cells: Cell[];
  page: number;
  pageHeight: number;
}

function median(v: number[], fallback: number): number {
  if (!v.length) return fallback;
  const s = [...v].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

function cellOf(bits: Bit[]): Cell {
  const rtl = bits.filter((b) => b.rtl).length * 2 > bits.length;
  let order: Bit[];
  if (rtl) {
    // Right to left by right edge; a run of left-to-right bits keeps its own order.
    const byRight = [...bits].sort((a, b) => b.x + b.w - (a.x + a.w));
    order = [];
    for (let i = 0; i < byRight.length; ) {
      if (byRight[i].rtl) {
        order.push(byRight[i++]);
        continue;
      }
      const run: Bit[] = [];
      while (i < byRight.length && !byRight[i].rtl) run.push(byRight[i++]);
      order.push(...run.sort((a, b) => a.x - b.x));
    }
  } else order = [...bits].sort((a, b) => a.x - b.x);
  let s = '';
  for (let i = 0; i < order.length; i++) {
    if (i > 0) {
      const a = order[i - 1];
      const b = order[i];
      const gap = Math.max(a.x, b.x) - Math.min(a.x + a.w, b.x + b.w);
      s += gap < 0.12 * Math.max(a.h, b.h) ? '' : ' ';
    }
    s += order[i].s;
  }
  return {
    x0: Math.min(...bits.map((b) => b.x)),
    x1: Math.max(...bits.map((b) => b.x + b.w)),
    s: cleanText(s),
    rtl,
  };
}

function linesOf(p: PageBits): Line[] {
  const med = median(p.bits.map((b) => b.h), 8);
  const groups: { y: number; h: number; bits: Bit[] }[] = [];
  for (const b of [...p.bits].sort((a, c) => a.y - c.y)) {
    const g = groups.find((l) => Math.abs(l.y - b.y) < Math.max(2, 0.45 * Math.min(l.h, b.h)));
    if (g) g.bits.push(b);
    else groups.push({ y: b.y, h: b.h, bits: [b] });
  }
  const out: Line[] = [];
  for (const g of groups) {
    const cells: Bit[][] = [];
    let end = -Infinity;
    for (const b of g.bits.sort((a, c) => a.x - c.x)) {
      const last = cells[cells.length - 1];
      if (last && b.x - end < 0.9 * Math.max(med, b.h)) {
        last.push(b);
        end = Math.max(end, b.x + b.w);
      } else {
        cells.push([b]);
        end = b.x + b.w;
      }
    }
    out.push({ y: g.y, h: g.h, cells: cells.map(cellOf).filter((c) => c.s !== ''), page: p.page, pageHeight: p.height ?? 0 });
  }
  return out.filter((l) => l.cells.length > 0);
}

interface Band {
  x0: number;
  x1: number;
}

function overlap(c: Cell, b: Band): number {
  return Math.min(c.x1, b.x1) - Math.max(c.x0, b.x0);
}

function bandOf(c: Cell, bands: Band[]): number {
  let best = -1;
  let bestOv = 0;
  bands.forEach((b, i) => {
    const ov = overlap(c, b);
    if (ov > bestOv) {
      bestOv = ov;
      best = i;
    }
  });
  if (best >= 0) return best;
  const mid = (c.x0 + c.x1) / 2;
  let dist = Infinity;
  bands.forEach((b, i) => {
    const d = Math.abs((b.x0 + b.x1) / 2 - mid);
    if (d < dist) {
      dist = d;
      best = i;
    }
  });
  return best;
}

function columnBands(lines: Line[], width: number): Band[] {
  const multi = lines.filter((l) => l.cells.length >= 2);
  const W = Math.max(1, Math.ceil(width));
  const cover = new Uint32Array(W + 1);
  for (const l of multi) {
    for (const c of l.cells) {
      const a = Math.max(0, Math.floor(c.x0));
      const b = Math.min(W, Math.ceil(c.x1));
      for (let x = a; x < b; x++) cover[x]++;
    }
  }
  const need = Math.max(1, 0.04 * multi.length);
  let bands: Band[] = [];
  for (let x = 0; x <= W; x++) {
    if (cover[x] < need) continue;
    const start = x;
    while (x + 1 <= W && cover[x + 1] >= need) x++;
    bands.push({ x0: start, x1: x + 1 });
  }
  const merged: Band[] = [];
  for (const b of bands) {
    const last = merged[merged.length - 1];
    if (last && b.x0 - last.x1 < 3) last.x1 = Math.max(last.x1, b.x1);
    else merged.push({ ...b });
  }
  bands = merged;
  for (let round = 0; round < 20; round++) {
    const users = bands.map(() => new Set<number>());
    multi.forEach((l, li) => {
      for (const c of l.cells) {
        const i = bandOf(c, bands);
        if (i >= 0) users[i].add(li);
      }
    });
    let changed = false;
    for (let i = 0; i < bands.length && !changed; i++) {
      if (users[i].size !== 1) continue;
      const only = [...users[i]][0];
      const options = [i - 1, i + 1].filter((j) => j >= 0 && j < bands.length && users[j].size >= 2 && !users[j].has(only));
      if (!options.length) continue;
      const gap = (j: number) => (j < i ? bands[i].x0 - bands[j].x1 : bands[j].x0 - bands[i].x1);
      const j = options.sort((p, q) => gap(p) - gap(q))[0];
      const lo = Math.min(i, j);
      bands.splice(lo, 2, { x0: Math.min(bands[i].x0, bands[j].x0), x1: Math.max(bands[i].x1, bands[j].x1) });
      changed = true;
    }
    if (!changed) break;
  }
  return bands;
}

const isNumber = (s: string) => /^-?[\d٠-٩][\d٠-٩,٬.٫\s]*%?$/.test(s.trim());
const isUnit = (s: string) => KNOWN_UNITS.has(normalizeUnit(s));

interface Placed {
  line: Line;
  cols: string[];
  used: number;
}

/** Lines of text pages to table rows; each row's page goes to `rowPages` when given. */
export function bitsToRows(pages: readonly PageBits[], rowPages?: number[]): string[][] {
  const byPage = pages.map((p) => linesOf(p));
  const all = byPage.flat();
  const width = Math.max(0, ...pages.map((p) => p.width));
  const bands = columnBands(all, width);
  if (bands.length < 2) return [];
  // Numbers carry no direction; the cells holding letters say which way the bill reads.
  const lettered = all.flatMap((l) => l.cells).filter((c) => /\p{L}/u.test(c.s));
  const rtl = lettered.filter((c) => c.rtl).length * 2 > lettered.length;
  const order = bands.map((_, i) => (rtl ? bands.length - 1 - i : i));

  const placedPages: Placed[][] = byPage.map((lines) =>
    lines.map((line) => {
      const cols: string[] = bands.map(() => '');
      for (const c of rtl ? [...line.cells].reverse() : line.cells) {
        const k = order[bandOf(c, bands)];
        cols[k] = cols[k] ? `${cols[k]} ${c.s}` : c.s;
      }
      return { line, cols, used: cols.filter((s) => s !== '').length };
    }),
  );

  // Page furniture: the same line once on most pages, never twice on one, standing in the
  // page's top or bottom band or holding no unit and number. Item rows repeated page after
  // page with other quantities (one villa a page) hold both and stay.
  const pageCount = placedPages.filter((p) => p.length).length;
  const key = (p: Placed) => p.cols.join('\u0001').replace(/\d/g, '#');
  const perPage = new Map<string, Map<number, number>>();
  const eligible = new Map<string, boolean>();
  placedPages.forEach((lines, pi) => {
    for (const p of lines) {
      const k = key(p);
      let m = perPage.get(k);
      if (!m) perPage.set(k, (m = new Map()));
      m.set(pi, (m.get(pi) ?? 0) + 1);
      const h = p.line.pageHeight;
      const edge = h > 0 && (p.line.y < 0.12 * h || p.line.y > 0.88 * h);
      const itemLike = p.cols.some(isUnit) && p.cols.some(isNumber);
      eligible.set(k, (eligible.get(k) ?? true) && (edge || !itemLike));
    }
  });
  const furniture = new Set<string>();
  for (const [k, m] of perPage) {
    if (m.size >= Math.max(2, pageCount / 2) && [...m.values()].every((n) => n === 1) && eligible.get(k)) furniture.add(k);
  }
  const keptOnce = new Set<string>();
  const pagesKept = placedPages.map((lines) =>
    lines.filter((p) => {
      const k = key(p);
      if (!furniture.has(k)) return true;
      if (/\d/.test(p.cols.join('')) || keptOnce.has(k)) return false;
      keptOnce.add(k);
      return true;
    }),
  );

  const rows: string[][] = [];
  for (const lines of pagesKept) {
    const target = (p: Placed) => p.used >= 2 && p.cols.some((s) => isNumber(s));
    const lone = (p: Placed) => p.used === 1 && !isNumber(p.cols.find((s) => s !== '') ?? '');
    const joined = new Set<Placed>();
    const walk = (i: number, step: -1 | 1): Placed | null => {
      let cur = lines[i];
      for (let j = i + step; j >= 0 && j < lines.length; j += step) {
        const next = lines[j];
        // The blank between the two lines, baseline distance less the text height.
        const h = Math.max(cur.line.h, next.line.h);
        if (Math.abs(next.line.y - cur.line.y) - h >= 0.9 * h) return null;
        if (target(next)) return next;
        if (!lone(next)) return null;
        cur = next;
      }
      return null;
    };
    const before = new Map<Placed, Placed[]>();
    const after = new Map<Placed, Placed[]>();
    lines.forEach((p, i) => {
      if (!lone(p)) return;
      const up = walk(i, -1);
      const down = walk(i, 1);
      let t: Placed | null = null;
      if (up && down) t = Math.abs(up.line.y - p.line.y) <= Math.abs(down.line.y - p.line.y) ? up : down;
      else t = up ?? down;
      if (!t) return;
      joined.add(p);
      const list = t === down ? before : after;
      if (!list.has(t)) list.set(t, []);
      list.get(t)!.push(p);
    });
    for (const p of lines) {
      if (joined.has(p)) continue;
      const cols = [...p.cols];
      for (const q of before.get(p) ?? []) {
        const k = q.cols.findIndex((s) => s !== '');
        cols[k] = cols[k] ? `${q.cols[k]} ${cols[k]}` : q.cols[k];
      }
      for (const q of after.get(p) ?? []) {
        const k = q.cols.findIndex((s) => s !== '');
        cols[k] = cols[k] ? `${cols[k]} ${q.cols[k]}` : q.cols[k];
      }
      rows.push(cols);
      rowPages?.push(p.line.page);
    }
  }
  return rows;
}

const yieldNow = () => new Promise<void>((r) => setTimeout(r, 0));

export async function readPdfTableDoc(doc: PdfDocLike, name: string, options: PdfTableOptions = {}): Promise<SheetTable[]> {
  const total = doc.numPages;
  if (total > PDF_TABLE_MAX_PAGES) throw tooManyPages(total);
  const pages: PageBits[] = [];
  for (let n = 1; n <= total; n++) {
    const page = await doc.getPage(n);
    try {
      const content = await page.getTextContent();
      const bits = pageBits(content.items, page.getViewport({ scale: 1 }), n);
      if (bits.bits.length) pages.push(bits);
      else options.emptyPages?.push(n);
    } finally {
      page.cleanup?.();
    }
    if (n % 10 === 0 || n === total) {
      options.onPage?.(n, total);
      await yieldNow();
    }
  }
  if (!pages.length) throw failure('pdf_no_text', 'لا يحتوي ملف PDF على نص يمكن قراءته؛ قد يكون صورًا ممسوحة ضوئيًا.');
  const rowPages: number[] = [];
  const rows = bitsToRows(pages, rowPages);
  if (rows.length < 3) throw failure('pdf_few_rows', 'لم يُعثر في ملف PDF على جدول كميات يمكن قراءته.');
  options.rowPages?.push(...rowPages);
  return [{ name: name.replace(/\.pdf$/i, ''), rows }];
}

export async function readPdfTable(bytes: Uint8Array, name: string, options: PdfTableOptions = {}): Promise<SheetTable[]> {
  const { openPdf } = await import('../plans/pdf/document');
  const doc = await openPdf(bytes);
  try {
    return await readPdfTableDoc(doc as unknown as PdfDocLike, name, options);
  } finally {
    void (doc as unknown as { destroy?: () => Promise<void> }).destroy?.();
  }
}

// ---- Telling a bill from drawings ----

const QTY = /كميه|qty|quantit/;
const UNIT = /وحده|unit|uom/;
const PRICE = /سعر|rate|price|amount|اجمالي|total/;
const ITEM = /بند|وصف|مواصفات|description|item/;

export type PageKind = 'bill' | 'drawing' | 'scan';

export function kindOfPage(text: string, largerSide: number): PageKind {
  const norm = normalise(cleanText(text)).replace(/ /g, '');
  if (!norm) return largerSide > 1300 ? 'drawing' : 'scan';
  if (largerSide > 1300) return 'drawing';
  const rev = [...norm].reverse().join('');
  const has = (re: RegExp) => re.test(norm) || re.test(rev);
  return has(QTY) && has(UNIT) && (has(PRICE) || has(ITEM)) ? 'bill' : 'drawing';
}

function textOf(items: readonly unknown[]): string {
  let s = '';
  for (const raw of items) {
    const it = raw as PdfTextItem;
    if (typeof it.str !== 'string') continue;
    s += it.str + (it.hasEOL ? '\n' : ' ');
  }
  return s.replace(/[ \t]+/g, ' ').trim().slice(0, 8000);
}

export async function pageTextsDoc(doc: PdfDocLike, count: number): Promise<Map<number, string>> {
  const out = new Map<number, string>();
  for (let n = 1; n <= Math.min(count, doc.numPages); n++) {
    const page = await doc.getPage(n);
    try {
      const t = textOf((await page.getTextContent()).items);
      if (t) out.set(n, t);
    } finally {
      page.cleanup?.();
    }
  }
  return out;
}

async function withDoc<T>(bytes: Uint8Array, fn: (d: PdfDocLike) => Promise<T>): Promise<T> {
  const { openPdf } = await import('../plans/pdf/document');
  const doc = await openPdf(bytes);
  try {
    return await fn(doc as unknown as PdfDocLike);
  } finally {
    void (doc as unknown as { destroy?: () => Promise<void> }).destroy?.();
  }
}

export function pageTexts(bytes: Uint8Array, count: number): Promise<Map<number, string>> {
  return withDoc(bytes, (d) => pageTextsDoc(d, count));
}

export async function pdfKindDoc(doc: PdfDocLike): Promise<PageKind> {
  const page = await doc.getPage(1);
  try {
    const vp = page.getViewport({ scale: 1 });
    return kindOfPage(textOf((await page.getTextContent()).items), Math.max(vp.width, vp.height));
  } finally {
    page.cleanup?.();
  }
}

export function pdfKind(bytes: Uint8Array): Promise<PageKind> {
  return withDoc(bytes, pdfKindDoc);
}
