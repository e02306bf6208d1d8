// Pictures that belong to bill rows: in an XLSX by the anchor row of each drawing, in a PDF by
// pairing each picture with the text line of its row. Logos and stamps repeated page after
// page are never a row's picture.
import JSZip from 'jszip';
import { normalise } from '../data/text';
import { cleanText, type PdfDocLike, type PdfPageLike } from './pdfTable';
import { checkPackage } from './zipGuard';

export const PICTURE_SIDE = 160;
export const PICTURE_QUALITY = 0.78;
const MAX_PICTURE_BYTES = 20 * 1024 * 1024;

export function imgKey(sheet: string, row: number): string {
  return `${sheet}|${row}`;
}

type Canvas2D = OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;

function canvas(w: number, h: number): { ctx: Canvas2D; toUrl: () => Promise<string> } {
  if (typeof OffscreenCanvas !== 'undefined') {
    const c = new OffscreenCanvas(w, h);
    const ctx = c.getContext('2d')!;
    return {
      ctx,
      toUrl: async () => {
        const blob = await c.convertToBlob({ type: 'image/jpeg', quality: PICTURE_QUALITY });
        const b = new Uint8Array(await blob.arrayBuffer());
        let s = '';
        for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));
        return `data:image/jpeg;base64,${btoa(s)}`;
      },
    };
  }
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return { ctx: c.getContext('2d')!, toUrl: async () => c.toDataURL('image/jpeg', PICTURE_QUALITY) };
}

/** A picture: JPEG, at most 160 pixels on its longer side, on white. */
export async function reducePicture(
  src: CanvasImageSource,
  sw: number,
  sh: number,
  sx = 0,
  sy = 0,
): Promise<string> {
  const k = Math.min(1, PICTURE_SIDE / Math.max(sw, sh, 1));
  const w = Math.max(1, Math.round(sw * k));
  const h = Math.max(1, Math.round(sh * k));
  const { ctx, toUrl } = canvas(w, h);
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, w, h);
  ctx.drawImage(src, sx, sy, sw, sh, 0, 0, w, h);
  return toUrl();
}

export type DecodePicture = (bytes: Uint8Array, mime: string) => Promise<string | null>;

const decodeDefault: DecodePicture = async (bytes, mime) => {
  try {
    const bmp = await createImageBitmap(new Blob([bytes as BlobPart], { type: mime }));
    try {
      return await reducePicture(bmp, bmp.width, bmp.height);
    } finally {
      bmp.close();
    }
  } catch {
    return null;
  }
};

function mimeOf(name: string): string {
  const ext = name.toLowerCase().split('.').pop() ?? '';
  if (ext === 'png') return 'image/png';
  if (ext === 'gif') return 'image/gif';
  if (ext === 'webp') return 'image/webp';
  if (ext === 'bmp') return 'image/bmp';
  return 'image/jpeg';
}

const attr = (tag: string, name: string) => {
  const m = new RegExp(`(?:^|\\s)${name}\\s*=\\s*(["'])(.*?)\\1`).exec(tag);
  return m ? xmlText(m[2]) : null;
};
const attrEnding = (tag: string, local: string) => {
  const m = new RegExp(`\\s[\\w.-]+:${local}\\s*=\\s*(["'])(.*?)\\1`).exec(tag);
  return m ? xmlText(m[2]) : null;
};

function xmlText(s: string): string {
  return s.replace(/&(#x[0-9a-f]+|#\d+|amp|lt|gt|quot|apos);/gi, (_all, e: string) => {
    const l = e.toLowerCase();
    if (l === 'amp') return '&';
    if (l === 'lt') return '<';
    if (l === 'gt') return '>';
    if (l === 'quot') return '"';
    if (l === 'apos') return "'";
    const n = l.startsWith('#x') ? parseInt(l.slice(2), 16) : parseInt(l.slice(1), 10);
    return Number.isFinite(n) && n >= 0 && n <= 0x10ffff ? String.fromCodePoint(n) : '';
  });
}

function rels(xml: string | null): Map<string, { target: string; type: string }> {
  const out = new Map<string, { target: string; type: string }>();
  for (const m of (xml ?? '').matchAll(/<(?:\w+:)?Relationship\b[^>]*>/g)) {
    const id = attr(m[0], 'Id');
    const target = attr(m[0], 'Target');
    if (id && target) out.set(id, { target, type: attr(m[0], 'Type') ?? '' });
  }
  return out;
}

function resolvePart(ownerPart: string, target: string): string {
  if (target.startsWith('/')) return target.slice(1);
  const parts = ownerPart.split('/');
  parts.pop();
  for (const seg of target.split('/')) {
    if (seg === '..') parts.pop();
    else if (seg !== '.' && seg !== '') parts.push(seg);
  }
  return parts.join('/');
}

const relsOf = (part: string) => {
  const i = part.lastIndexOf('/');
  return `${part.slice(0, i + 1)}_rels/${part.slice(i + 1)}.rels`;
};

/** Pictures of an XLSX by `imgKey`; any failure to open the package gives an empty map. */
export async function xlsxRowImages(bytes: Uint8Array, decode: DecodePicture = decodeDefault): Promise<Map<string, string>> {
  const out = new Map<string, string>();
  try {
    if (checkPackage(bytes)) return out;
    const zip = await JSZip.loadAsync(bytes);
    const text = async (p: string) => (zip.file(p) ? await zip.file(p)!.async('string') : null);
    const wbPart = 'xl/workbook.xml';
    const wb = await text(wbPart);
    if (!wb) return out;
    const wbRels = rels(await text(relsOf(wbPart)));
    for (const m of wb.matchAll(/<(?:\w+:)?sheet\b[^>]*>/g)) {
      const name = attr(m[0], 'name');
      const rid = attrEnding(m[0], 'id');
      const rel = rid ? wbRels.get(rid) : undefined;
      if (!name || !rel) continue;
      const sheetPart = resolvePart(wbPart, rel.target);
      const sheetRels = rels(await text(relsOf(sheetPart)));
      for (const r of sheetRels.values()) {
        if (!/\/drawing$/.test(r.type)) continue;
        const drawingPart = resolvePart(sheetPart, r.target);
        const drawing = await text(drawingPart);
        if (!drawing) continue;
        const drawingRels = rels(await text(relsOf(drawingPart)));
        for (const a of drawing.matchAll(/<(\w+:)?(twoCellAnchor|oneCellAnchor)\b[\s\S]*?<\/\1?\2>/g)) {
          const from = /<(?:\w+:)?from>([\s\S]*?)<\/(?:\w+:)?from>/.exec(a[0]);
          const row = from && /<(?:\w+:)?row>\s*(\d+)\s*<\/(?:\w+:)?row>/.exec(from[1]);
          const blip = /<(?:\w+:)?blip\b[^>]*>/.exec(a[0]);
          const embed = blip ? attrEnding(blip[0], 'embed') : null;
          if (!row || !embed) continue;
          const key = imgKey(name, Number(row[1]) + 1);
          if (out.has(key)) continue;
          const media = drawingRels.get(embed);
          if (!media) continue;
          const mediaPart = resolvePart(drawingPart, media.target);
          const file = zip.file(mediaPart);
          if (!file) continue;
          const data = await file.async('uint8array');
          if (data.length > MAX_PICTURE_BYTES) continue;
          const pic = await decode(data, mimeOf(mediaPart));
          if (pic) out.set(key, pic);
        }
      }
    }
  } catch {
    return new Map();
  }
  return out;
}

// ---- PDF ----

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
  /** The image's own pixel size, when the operator gives it. */
  iw?: number;
  ih?: number;
}
export interface PdfPageOps extends PdfPageLike {
  getOperatorList(): Promise<{ fnArray: number[]; argsArray: unknown[] }>;
}
export interface PdfImageDoc extends PdfDocLike {
  getPage(n: number): Promise<PdfPageOps>;
}
export interface ImageRow {
  id: string;
  code?: string;
  text: string;
}
export interface Anchor {
  id: string;
  page: number;
  y: number;
}
export type CutPicture = (page: PdfPageOps, pageNumber: number, rect: Rect) => Promise<string | null>;

interface Ops {
  save: number;
  restore: number;
  transform: number;
  images: Set<number>;
}

type M = [number, number, number, number, number, number];
const mul = (m: M, n: M): M => [
  m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
  m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
];
const apply = (m: M, x: number, y: number): [number, number] => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

/** Rectangles of painted images in viewport units; tiny ones and page-size ones left out. */
export function imageRects(ops: { fnArray: number[]; argsArray: unknown[] }, viewport: { width: number; height: number; transform: number[] }, codes: Ops): Rect[] {
  const stack: M[] = [];
  let ctm: M = viewport.transform.slice(0, 6) as M;
  const out: Rect[] = [];
  const area = viewport.width * viewport.height;
  for (let i = 0; i < ops.fnArray.length; i++) {
    const fn = ops.fnArray[i];
    if (fn === codes.save) stack.push(ctm);
    else if (fn === codes.restore) ctm = stack.pop() ?? ctm;
    else if (fn === codes.transform) ctm = mul(ctm, ops.argsArray[i] as M);
    else if (codes.images.has(fn)) {
      const pts = [apply(ctm, 0, 0), apply(ctm, 1, 0), apply(ctm, 0, 1), apply(ctm, 1, 1)];
      const xs = pts.map((p) => p[0]);
      const ys = pts.map((p) => p[1]);
      const args = ops.argsArray[i] as unknown[] | null;
      const r: Rect = { x: Math.min(...xs), y: Math.min(...ys), w: Math.max(...xs) - Math.min(...xs), h: Math.max(...ys) - Math.min(...ys) };
      if (Array.isArray(args) && typeof args[1] === 'number' && typeof args[2] === 'number') {
        r.iw = args[1];
        r.ih = args[2];
      }
      if (r.w <= 12 || r.h <= 12 || r.w * r.h >= area / 3) continue;
      out.push(r);
    }
  }
  return out;
}

interface TextLine {
  y: number;
  ltr: string;
  rtl: string;
  parts: string[];
}

const squeeze = (s: string) => normalise(cleanText(s)).replace(/ /g, '');
const reverse = (s: string) => [...s].reverse().join('');

function textLines(items: readonly unknown[], vp: { transform: number[] }): TextLine[] {
  const [m0, m1, m2, m3, m4, m5] = vp.transform;
  const bits: { x: number; y: number; s: string }[] = [];
  for (const raw of items) {
    const it = raw as { str?: string; transform?: number[] };
    if (!it.str || !it.transform) continue;
    const s = squeeze(it.str);
    if (!s) continue;
    const [, , , , e, f] = it.transform;
    bits.push({ x: m0 * e + m2 * f + m4, y: m1 * e + m3 * f + m5, s });
  }
  bits.sort((a, b) => a.y - b.y);
  const lines: { y: number; bits: typeof bits }[] = [];
  for (const b of bits) {
    const l = lines.find((x) => Math.abs(x.y - b.y) <= 2);
    if (l) l.bits.push(b);
    else lines.push({ y: b.y, bits: [b] });
  }
  return lines.map((l) => {
    const parts = [...l.bits].sort((a, b) => a.x - b.x).map((b) => b.s);
    return { y: l.y, ltr: parts.join(''), rtl: [...parts].reverse().join(''), parts };
  });
}

function lineMatches(row: ImageRow, line: TextLine): boolean {
  const t = squeeze(row.text);
  const head = t.slice(0, 14);
  const hay = [line.ltr, line.rtl, reverse(line.ltr), reverse(line.rtl)];
  if (head.length >= 6 && hay.some((h) => h.includes(head))) return true;
  const code = squeeze(row.code ?? '');
  if (code.length >= 2 && line.parts.some((p) => p === code || reverse(p) === code)) return true;
  const words = normalise(cleanText(row.text)).split(' ').filter((w) => w.length >= 2);
  if (words.length >= 2) {
    const found = words.filter((w) => hay.some((h) => h.includes(w) || h.includes(reverse(w)))).length;
    if (found >= 2 && found >= 0.6 * words.length) return true;
  }
  return false;
}

function medianOf(v: number[], fallback: number): number {
  if (!v.length) return fallback;
  const s = [...v].sort((a, b) => a - b);
  return s[s.length >> 1];
}

/** Pairs of picture index and anchor index on one page, by the best shared offset. */
export function pairPictures(pictures: Rect[], anchors: number[]): [number, number][] {
  const ys = [...anchors].sort((a, b) => a - b);
  const gaps = ys.slice(1).map((y, i) => y - ys[i]).filter((g) => g > 0);
  const med = medianOf(gaps, 60);
  const tol = Math.max(8, med / 3);
  const centres = pictures.map((r) => r.y + r.h / 2);
  const offsets = new Set<number>();
  for (const c of centres) for (const a of anchors) if (Math.abs(c - a) <= 1.5 * med) offsets.add(Math.round((c - a) * 10) / 10);
  let best: [number, number][] = [];
  let bestOff = Infinity;
  for (const off of offsets) {
    const free = new Set(anchors.map((_, i) => i));
    const pairs: [number, number][] = [];
    const order = centres.map((c, i) => [c, i] as const).sort((a, b) => a[0] - b[0]);
    for (const [c, pi] of order) {
      let pick = -1;
      let dist = Infinity;
      for (const ai of free) {
        const d = Math.abs(c - off - anchors[ai]);
        if (d <= tol && d < dist) {
          dist = d;
          pick = ai;
        }
      }
      if (pick >= 0) {
        free.delete(pick);
        pairs.push([pi, pick]);
      }
    }
    if (pairs.length > best.length || (pairs.length === best.length && pairs.length > 0 && Math.abs(off) < Math.abs(bestOff))) {
      best = pairs;
      bestOff = off;
    }
  }
  return best;
}

export interface PdfImageOptions {
  onFound?: (anchors: number, pictures: number) => void;
  cut?: CutPicture;
}

const cutDefault: CutPicture = async (page, _n, rect) => {
  const scale = 2;
  const vp = page.getViewport({ scale }) as { width: number; height: number; transform: number[] };
  const full = canvas(Math.ceil(vp.width), Math.ceil(vp.height));
  const p = page as unknown as { render(o: unknown): { promise: Promise<void> } };
  await p.render({ canvasContext: full.ctx, viewport: vp }).promise;
  const src = (full.ctx as { canvas: CanvasImageSource }).canvas;
  return reducePicture(src, rect.w * scale, rect.h * scale, rect.x * scale, rect.y * scale);
};

async function opsCodes(): Promise<Ops> {
  const { OPS } = await import('pdfjs-dist');
  return {
    save: OPS.save,
    restore: OPS.restore,
    transform: OPS.transform,
    images: new Set([OPS.paintImageXObject, OPS.paintInlineImageXObject, OPS.paintImageXObjectRepeat, OPS.paintImageMaskXObject]),
  };
}

/** Row pictures of an open PDF, keyed by row id. */
export async function pdfRowImagesDoc(doc: PdfImageDoc, rows: readonly ImageRow[], options: PdfImageOptions = {}): Promise<Map<string, string>> {
  const codes = await opsCodes();
  const cut = options.cut ?? cutDefault;
  const pages: { rects: Rect[]; lines: TextLine[] }[] = [];
  for (let n = 1; n <= doc.numPages; n++) {
    const page = await doc.getPage(n);
    try {
      const vp = page.getViewport({ scale: 1 });
      pages.push({ rects: imageRects(await page.getOperatorList(), vp, codes), lines: textLines((await page.getTextContent()).items, vp) });
    } finally {
      page.cleanup?.();
    }
  }
  // The same picture at the same place on two pages or more: a logo or a stamp. The picture's
  // own size is part of the test, so a bill laid out row for row on every page keeps its
  // product pictures, which stand at the same places but are different pictures.
  if (pages.length > 1) {
    const seen = new Map<string, number>();
    const k = (r: Rect) => `${Math.round(r.x)},${Math.round(r.y)},${Math.round(r.w)},${Math.round(r.h)},${r.iw ?? ''}x${r.ih ?? ''}`;
    pages.forEach((p) => new Set(p.rects.map(k)).forEach((key) => seen.set(key, (seen.get(key) ?? 0) + 1)));
    for (const p of pages) p.rects = p.rects.filter((r) => (seen.get(k(r)) ?? 0) < 2);
  }
  // Anchors in row order, moving forward only.
  const anchors: Anchor[] = [];
  let pi = 0;
  let li = 0;
  for (const row of rows) {
    let found = false;
    for (let p = pi; p < pages.length && !found; p++) {
      const lines = pages[p].lines;
      for (let l = p === pi ? li : 0; l < lines.length; l++) {
        if (lineMatches(row, lines[l])) {
          anchors.push({ id: row.id, page: p + 1, y: lines[l].y });
          pi = p;
          li = l + 1;
          found = true;
          break;
        }
      }
    }
  }
  options.onFound?.(anchors.length, pages.reduce((s, p) => s + p.rects.length, 0));
  const out = new Map<string, string>();
  for (let p = 0; p < pages.length; p++) {
    const pageAnchors = anchors.filter((a) => a.page === p + 1);
    if (!pageAnchors.length || !pages[p].rects.length) continue;
    const pairs = pairPictures(pages[p].rects, pageAnchors.map((a) => a.y));
    if (!pairs.length) continue;
    const page = await doc.getPage(p + 1);
    try {
      for (const [ri, ai] of pairs) {
        const id = pageAnchors[ai].id;
        if (out.has(id)) continue;
        const pic = await cut(page, p + 1, pages[p].rects[ri]);
        if (pic) out.set(id, pic);
      }
    } finally {
      page.cleanup?.();
    }
  }
  return out;
}

export async function pdfRowImages(
  bytes: Uint8Array,
  rows: readonly ImageRow[],
  onFound?: (anchors: number, pictures: number) => void,
): Promise<Map<string, string>> {
  const { openPdf } = await import('../plans/pdf/document');
  const doc = await openPdf(bytes);
  try {
    return await pdfRowImagesDoc(doc as unknown as PdfImageDoc, rows, { onFound });
  } finally {
    void (doc as unknown as { destroy?: () => Promise<void> }).destroy?.();
  }
}
