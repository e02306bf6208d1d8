// What the item rows take from the drawing itself: the door and window schedules drawn on its sheets
// (sizes of tagged openings) and the section facts of steel, beams, slabs and ducts read from an
// item's name and description by the plans module's readers.
import type { PdfDoc } from "../../plans/pdf";
import { pageTextData } from "../../plans/pdf";
import { runOf, type TextItem } from "../../plans/pdf/text";
import { beamForm, ductPerimeter, readDimensionSchedule, readOpeningSchedule, slabThickness, steelSection, type SheetText } from "../../plans/schedules";
import { tagScheduleRegions } from "../../plans/vectors";
import type { Meas } from "../document";
import { kindOf, str } from "./quantity";
import { usableRows, type ReadRow } from "./schedule";
import type { Section } from "./structural";

/** The section facts of an item; null leaves the name reading of the rows in force. */
export function sectionOf(m: Meas): Section | null {
  const text = [str(m.name), str(m.desc)].filter(Boolean).join(" ");
  if (!text) return null;
  const kind = kindOf(m);
  const out: Section = {};
  if (kind === "length") {
    const steel = steelSection(text);
    if (steel) out.steel = { kgm: steel.kgm, paint: steel.m2m };
    const duct = ductPerimeter(text);
    if (duct !== null && duct > 0) out.duct = duct;
    const beam = beamForm(text);
    if (beam && beam.w > 0 && beam.h > 0) out.beam = beam;
  } else if (kind === "area") {
    const slab = slabThickness(text);
    if (slab && slab.t > 0) {
      out.slab = slab.t;
      out.slabForm = slab.form;
    }
  }
  return Object.keys(out).length ? out : null;
}

const MAX_TEXTS = 20000;

const sheetText = (it: TextItem): SheetText => {
  const r = (Math.atan2(it.t[1] ?? 0, it.t[0] ?? 1) * 180) / Math.PI;
  return { s: it.s, x: it.x, y: -it.y, h: it.h, r: Math.round(((r % 360) + 360) % 360) };
};

/** The texts of a sheet as the schedule readers take them: y down, rotation in degrees. */
export async function sheetTexts(doc: PdfDoc, page: number): Promise<SheetText[]> {
  const { items } = await pageTextData(doc, page);
  return items.slice(0, MAX_TEXTS).filter((it) => it.s.trim()).map(sheetText);
}

const ENOUGH_ROWS = 3;

/**
 * The schedule a sheet offers when it opens: its door and window schedule, or, when that gives fewer
 * than three rows, the first table region read as a dimension schedule (footings, columns) with three
 * rows or more. Sizes in metres; a dimension row's length and width are the row's two sizes.
 */
export async function sheetSchedule(doc: PdfDoc, page: number): Promise<ReadRow[]> {
  const { items, viewport } = await pageTextData(doc, page);
  const kept = items.slice(0, MAX_TEXTS).filter((it) => it.s.trim());
  const texts = kept.map(sheetText);
  const openings = usableRows(readOpeningSchedule(texts));
  if (openings.length >= ENOUGH_ROWS) return openings;
  const runs = kept.map((it) => runOf(it, viewport));
  for (const r of tagScheduleRegions(runs)) {
    const inside = texts.filter((_, i) => {
      const b = runs[i]!.box, cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
      return cx >= r.x0 && cx <= r.x1 && cy >= r.y0 && cy <= r.y1;
    });
    const dims = usableRows(readDimensionSchedule(inside).rows.map((d) => ({ code: d.code, w: d.l, h: d.w, d: d.d, desc: d.desc })));
    if (dims.length >= ENOUGH_ROWS) return dims;
  }
  return openings;
}

/** The schedules the given sheets offer; the first sheet naming a code wins, an unreadable sheet is passed over. */
export async function drawingSchedules(doc: PdfDoc, pages: readonly number[]): Promise<ReadRow[]> {
  const seen = new Set<string>();
  const out: ReadRow[] = [];
  for (const p of pages) {
    let rows: ReadRow[];
    try {
      rows = await sheetSchedule(doc, p);
    } catch {
      continue;
    }
    for (const r of rows) {
      const key = r.code.toLowerCase();
      if (seen.has(key)) continue;
      seen.add(key);
      out.push(r);
    }
  }
  return out;
}
