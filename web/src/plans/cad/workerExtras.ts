// What the plan-reading worker adds to the scanner: sheet type, room tags, blocks drawn as pieces of a line.
import { dxfModel } from "./dxfModel";
import { insertDisplayNames } from "./blockNames";
import { scanUnit, type DxfExtras } from "./scan";
import { drawingTrade } from "./reconcile";
import { DOOR_NAME, WINDOW_NAME } from "./words";
import type { Room } from "./facts";

const RAILING = /rail|balust|handrail|درابزين|حاجز/i;
const AREA_VALUE = /^(?:area|المساحة|مساحة)?\s*[:=]?\s*(\d+(?:[.,]\d+)?)\s*(?:m2|m²|sqm|sq\.?\s*m|م²|م2|متر مربع)$/i;
const CORRIDOR = /corridor|passage|lobby|hall|ممر|موزع|طرقة/i;

export type SheetType = "plan" | "structural" | "electrical" | "plumbing" | "hvac" | "section" | "elevation" | "detail" | "schedule";

export function sheetType(extras: DxfExtras, texts: string[]): SheetType {
  const trade = drawingTrade(extras);
  const layers = (extras.layers ?? []).map((l) => l.name).join(" ");
  if (trade === "structural") return "structural";
  if (trade === "services") {
    if (extras.ducts?.length || /hvac|duct|تكييف/i.test(layers)) return "hvac";
    if (/elec|light|power|كهرباء|إنارة/i.test(layers)) return "electrical";
    return "plumbing";
  }
  const titles = texts.filter((t) => t.length <= 60).join(" | ");
  if (/\b(section|sections)\b|قطاع|مقطع/i.test(titles) && !/\bplan\b|مسقط/i.test(titles)) return "section";
  if (/\belevations?\b|واجهة/i.test(titles) && !/\bplan\b|مسقط/i.test(titles)) return "elevation";
  if (/\bdetails?\b|تفاصيل/i.test(titles) && !/\bplan\b|مسقط/i.test(titles)) return "detail";
  return "plan";
}

// Room names with a written area beside them ("Bedroom" over "14.5 m²").
export function roomTags(text: string): Room[] {
  const m = dxfModel(text);
  const areas = m.texts.map((t, i) => ({ i, v: AREA_VALUE.exec(t.text.trim()) })).filter((a) => a.v);
  const out: Room[] = [];
  const used = new Set<number>();
  for (const a of areas) {
    const t = m.texts[a.i];
    const reach = Math.max(t.h, 1e-9) * 4;
    let best = -1, bd = Infinity;
    m.texts.forEach((o, j) => {
      if (j === a.i || used.has(j) || AREA_VALUE.test(o.text.trim()) || !/\p{L}{2}/u.test(o.text) || o.text.length > 40) return;
      const d = Math.hypot(o.x - t.x, o.y - t.y);
      if (d <= reach && d < bd) { best = j; bd = d; }
    });
    if (best < 0) continue;
    used.add(best);
    const area = Number(a.v![1].replace(",", "."));
    if (area > 0) out.push({ name: m.texts[best].text, area, perimeter: Math.round((CORRIDOR.test(m.texts[best].text) ? 5.9 : 4.5) * Math.sqrt(area) * 100) / 100 });
  }
  return out.sort((x, y) => y.area - x.area);
}

export interface LinearBlock { name: string; length_m: number; pieces: number; layer: string }

export function linearBlocks(text: string, unitHint: number | undefined): { linear: LinearBlock[]; railing?: { length_m: number; pieces: number } } {
  const m = dxfModel(text);
  const unit = unitHint ?? scanUnit(m, []) ?? 1;
  const names = insertDisplayNames(m);
  const per = new Map<string, { n: number; ok: number; length: number; layers: Map<string, number> }>();
  for (const ins of m.inserts) {
    const name = names.get(ins.name);
    const b = m.blocks.get(ins.name);
    if (!name || !b || !Number.isFinite(b.maxX - b.minX)) continue;
    if (DOOR_NAME.test(name) || WINDOW_NAME.test(name)) continue;
    const w = (b.maxX - b.minX) * Math.abs(ins.sx) * unit, h = (b.maxY - b.minY) * Math.abs(ins.sy) * unit;
    const long = Math.max(w, h), thick = Math.min(w, h);
    const rec = per.get(name) ?? { n: 0, ok: 0, length: 0, layers: new Map() };
    rec.n++;
    if (long >= 0.05 && long <= 30 && thick <= long * 0.35) {
      rec.ok++;
      rec.length += long;
    }
    rec.layers.set(ins.layer, (rec.layers.get(ins.layer) ?? 0) + 1);
    per.set(name, rec);
  }
  const linear: LinearBlock[] = [];
  let railing: { length_m: number; pieces: number } | undefined;
  for (const [name, r] of per) {
    if (r.ok < r.n * 0.6 || r.length < 1) continue;
    const layer = [...r.layers].sort((a, b) => b[1] - a[1])[0][0];
    const lb = { name, length_m: Math.round(r.length * 100) / 100, pieces: r.ok, layer };
    if (RAILING.test(name) || RAILING.test(layer)) {
      railing = { length_m: Math.round(((railing?.length_m ?? 0) + lb.length_m) * 100) / 100, pieces: (railing?.pieces ?? 0) + lb.pieces };
    }
    linear.push(lb);
  }
  return { linear: linear.sort((a, b) => b.length_m - a.length_m), railing };
}

const CURTAIN = /curtain|mullion|system panel|ستائري|ستارة زجاجية/i;

// Curtain-wall pieces drawn as block inserts (or on a curtain-wall layer): their types and how many, so that
// they are priced as a curtain wall and not counted as windows.
export function curtainWall(text: string): { parts: number; types: string[] } | undefined {
  const m = dxfModel(text);
  const names = insertDisplayNames(m);
  const types = new Map<string, number>();
  for (const ins of m.inserts) {
    const name = names.get(ins.name) ?? ins.name;
    if (!name || !(CURTAIN.test(name) || CURTAIN.test(ins.layer))) continue;
    types.set(name, (types.get(name) ?? 0) + 1);
  }
  if (!types.size) return undefined;
  return { parts: [...types.values()].reduce((a, b) => a + b, 0), types: [...types.keys()].sort() };
}

export const isCurtainName = (name: string): boolean => CURTAIN.test(name);
