// Deciding a sheet's scale from its witnesses (renderer marker, notes, dimensions, doors) and the
// user's own confirmation, with how sure the answer is.
import type { PdfDoc } from "../pdf/document";
import { docCache, docPromiseCache } from "../pdf/cache";
import { pageTextData } from "../pdf/text";
import { pageSegments, pageVectors, visibleSegments } from "../vectors/page";
import { fill } from "../formula/messages";
import { textKey, translate } from "../../i18n";
import { areaRatioCheck, printedAreasOf, type AreaCheck, type MeasuredRoom, type PrintedArea } from "./areas";
import { confirmedScale, storeConfirmed } from "./confirmed";
import { dimTexts, pairDims, scaleFromPairs, type DimEstimate, type DimPair } from "./dims";
import { doorCheckOf, doorRadiiOf, type DoorCheck } from "./doors";
import { scaleFromText } from "./fromText";
import { signatureOf } from "./signature";

export type ScaleLevel = "fixed" | "dims" | "unconfirmed" | "weak" | "none" | "unknown";
export type ScaleSource = "fixed" | "text" | "dims" | null;

export interface ScaleResult {
  scale: number | null;
  text: number | null;
  dims: DimEstimate | null;
  source: ScaleSource;
  conflict: boolean;
  odd: boolean;
  level: ScaleLevel;
  doors: DoorCheck | null;
}

const UNKNOWN: ScaleResult = { scale: null, text: null, dims: null, source: null, conflict: false, odd: false, level: "unknown", doors: null };

export function scaleConfirmed(r: ScaleResult): boolean {
  return r.level === "fixed" || r.level === "dims";
}

const pairsCache = docPromiseCache<number, DimPair[]>();
const radiiCache = docPromiseCache<number, number[]>();
const detectCache = docPromiseCache<number, ScaleResult>();
const sigCache = docPromiseCache<number, string>();
const areasCache = docPromiseCache<number, PrintedArea[]>();
const areaCheckCache = docPromiseCache<string, AreaCheck | null>();
const overrides = docCache<number, { scale: number }>();

export function dimPairs(doc: PdfDoc, page: number): Promise<DimPair[]> {
  return pairsCache.get(doc, page, async () => {
    const [{ items, viewport }, segs] = await Promise.all([pageTextData(doc, page), pageSegments(doc, page)]);
    return pairDims(dimTexts(items, viewport), segs);
  }).catch(() => []);
}

export async function scaleFromDims(doc: PdfDoc, page: number): Promise<DimEstimate | null> {
  return scaleFromPairs(await dimPairs(doc, page));
}

export function doorRadii(doc: PdfDoc, page: number): Promise<number[]> {
  return radiiCache.get(doc, page, async () => doorRadiiOf(await pageSegments(doc, page))).catch(() => []);
}

export async function doorCheck(doc: PdfDoc, page: number, scale: number): Promise<DoorCheck | null> {
  return doorCheckOf(await doorRadii(doc, page), scale);
}

async function signature(doc: PdfDoc, page: number, refresh: boolean): Promise<string> {
  const [{ items }, v] = await Promise.all([pageTextData(doc, page), pageVectors(doc, page)]);
  const segs = refresh ? await visibleSegments(doc, page) : v.segments;
  return signatureOf(v.width, v.height, items.map((i) => i.s), segs);
}

// The refreshed form follows the user's hidden layers and removals and is never cached.
export function pageSig(doc: PdfDoc, page: number, refresh = false): Promise<string> {
  return refresh ? signature(doc, page, true) : sigCache.get(doc, page, () => signature(doc, page, false));
}

// The marker the DXF-to-PDF renderer leaves in Keywords: one scale per page, unsure pages listed.
export function markerScale(keywords: string, page: number): number | null {
  const unsure = /brs-cad-unsure=([\d,]+)/.exec(keywords);
  if (unsure && unsure[1].split(",").some((p) => p !== "" && Number(p) === page)) return null;
  const m = /brs-cad-scale=([\d.,]+)/.exec(keywords);
  if (!m) return null;
  const v = Number(m[1].split(",")[page - 1]);
  return Number.isFinite(v) && v > 0 ? v : null;
}

async function keywordsOf(doc: PdfDoc): Promise<string> {
  try {
    const info = (await doc.getMetadata()).info as { Keywords?: unknown };
    return typeof info?.Keywords === "string" ? info.Keywords : "";
  } catch {
    return "";
  }
}

// The decision once the witnesses are read.
export function decideScale(text: number | null, dims: DimEstimate | null): ScaleResult {
  const conflict = text !== null && dims !== null && Math.abs(text - dims.scale) / dims.scale > 0.05;
  const sure = (d: DimEstimate | null) => !!d && (d.common || !!d.exact);
  if (text !== null && !(conflict && dims!.votes >= 5)) {
    return { scale: text, text, dims, source: "text", conflict, odd: false, level: sure(dims) && !conflict ? "dims" : "unconfirmed", doors: null };
  }
  if (dims) {
    return { scale: dims.scale, text, dims, source: "dims", conflict, odd: !dims.common, level: sure(dims) ? "dims" : "weak", doors: null };
  }
  return { scale: null, text, dims, source: null, conflict, odd: false, level: "none", doors: null };
}

// Doors of an unlikely width at the found scale take away the dimensions' confirmation.
export function withDoors(r: ScaleResult, doors: DoorCheck | null): ScaleResult {
  if (r.scale === null) return r;
  if (doors && !doors.ok && doors.count >= 3 && r.level === "dims") return { ...r, level: "unconfirmed", conflict: true, doors };
  return { ...r, doors };
}

function detect(doc: PdfDoc, page: number): Promise<ScaleResult> {
  return detectCache.get(doc, page, async () => {
    const marker = markerScale(await keywordsOf(doc), page);
    if (marker !== null) {
      return { scale: marker, text: marker, dims: null, source: "fixed", conflict: false, odd: false, level: "fixed", doors: null };
    }
    const { items } = await pageTextData(doc, page);
    const text = scaleFromText(items.map((i) => i.s));
    const dims = await scaleFromDims(doc, page).catch(() => null);
    const r = decideScale(text, dims);
    return r.scale === null ? r : withDoors(r, await doorCheck(doc, page, r.scale));
  });
}

export function setScaleOverride(doc: PdfDoc, page: number, scale: number | null): Promise<void> {
  const s = scale !== null && Number.isFinite(scale) && scale >= 5 && scale <= 500 ? scale : null;
  const o = overrides.get(doc, page, () => ({ scale: 0 }));
  o.scale = s ?? 0;
  return pageSig(doc, page).then(
    (sig) => storeConfirmed(sig, s),
    () => undefined,
  );
}

async function userScale(doc: PdfDoc, page: number): Promise<number | null> {
  const o = overrides.peek(doc, page);
  if (o) return o.scale || null;
  try {
    const sig = await pageSig(doc, page);
    const stored = confirmedScale(sig);
    if (stored !== null) return stored;
    const refreshed = confirmedScale(await pageSig(doc, page, true));
    if (refreshed !== null) storeConfirmed(sig, refreshed);
    return refreshed;
  } catch {
    return null;
  }
}

export async function resolveScale(doc: PdfDoc, page: number): Promise<ScaleResult> {
  const detected = await detect(doc, page).catch(() => UNKNOWN);
  const user = await userScale(doc, page);
  if (user === null) return detected;
  return { ...detected, scale: user, source: "fixed", level: "fixed", odd: false, conflict: false, doors: await doorCheck(doc, page, user) };
}

export interface ScaleNote {
  text: string;
  params: Record<string, number>;
}

export const NOTE_DIMS = textKey("تقول {n} من الأبعاد المكتوبة إن المقياس 1:{d}.");
export const NOTE_TEXT = textKey("مكتوب على اللوحة أن المقياس 1:{v}.");
export const NOTE_DOORS = textKey("عرض الأبواب ({n}) بهذا المقياس {w} سم، وهو غير معتاد.");

export const noteText = (n: ScaleNote) => fill(n.text, n.params);
// The note in the interface language.
export const shownNote = (n: ScaleNote) => translate(n.text, n.params);

export async function scaleConflicts(doc: PdfDoc, page: number, scale: number): Promise<{ notes: ScaleNote[]; dims: number | null }> {
  const r = await detect(doc, page).catch(() => UNKNOWN);
  const differs = (v: number) => Math.abs(v - scale) / scale > 0.03;
  const notes: ScaleNote[] = [];
  let dims: number | null = null;
  if (r.dims && r.dims.votes >= 3 && differs(r.dims.scale)) {
    dims = r.dims.scale;
    notes.push({ text: NOTE_DIMS, params: { n: r.dims.votes, d: r.dims.scale } });
  }
  if (r.text !== null && r.source !== "fixed" && differs(r.text)) notes.push({ text: NOTE_TEXT, params: { v: r.text } });
  const doors = await doorCheck(doc, page, scale);
  if (doors && !doors.ok) notes.push({ text: NOTE_DOORS, params: { n: doors.count, w: doors.widthCm } });
  return { notes, dims };
}

export function printedAreas(doc: PdfDoc, page: number): Promise<PrintedArea[]> {
  return areasCache.get(doc, page, async () => {
    const { items, viewport } = await pageTextData(doc, page);
    return printedAreasOf(items, viewport);
  }).catch(() => []);
}

// The rooms come from the room reader, which measures them at the given scale.
export type RoomsAtScale = (doc: PdfDoc, page: number, scale: number) => Promise<readonly MeasuredRoom[]>;

export function areaScaleCheck(doc: PdfDoc, page: number, scale: number, rooms: RoomsAtScale): Promise<AreaCheck | null> {
  return areaCheckCache.get(doc, `${page}|${scale}`, async () => areaRatioCheck(await rooms(doc, page, scale), scale)).catch(() => null);
}
