// What the item rows take from the drawing itself: the door and window schedules drawn on its sheets
// (sizes of tagged openings) and the section facts of steel, beams, slabs and ducts read from an
// item's name and description by the plans module's readers.
import type { PdfDoc } from "../../plans/pdf";
import { pageTextData } from "../../plans/pdf";
import { beamForm, ductPerimeter, readOpeningSchedule, slabThickness, steelSection, type OpeningRow, type SheetText } from "../../plans/schedules";
import type { Meas } from "../document";
import { kindOf, str, type ScheduleRow } from "./quantity";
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

/** Schedule rows (sizes in cm) from the openings read on the sheets; the first sheet naming a code wins. */
export function scheduleRows(found: readonly OpeningRow[]): ScheduleRow[] {
  const seen = new Set<string>();
  const out: ScheduleRow[] = [];
  for (const r of found) {
    const code = r.code.trim();
    const key = code.toLowerCase();
    if (!code || seen.has(key) || !(r.w > 0) || !(r.h > 0)) continue;
    seen.add(key);
    const row: ScheduleRow = { code, w: Math.round(r.w * 1000) / 10, h: Math.round(r.h * 1000) / 10 };
    if (r.desc.trim()) row.desc = r.desc.trim();
    out.push(row);
  }
  return out;
}

const MAX_TEXTS = 20000;

/** The texts of a sheet as the schedule readers take them: y down, rotation in degrees. */
export async function sheetTexts(doc: PdfDoc, page: number): Promise<SheetText[]> {
  const { items } = await pageTextData(doc, page);
  return items.slice(0, MAX_TEXTS).filter((it) => it.s.trim()).map((it) => {
    const r = (Math.atan2(it.t[1] ?? 0, it.t[0] ?? 1) * 180) / Math.PI;
    return { s: it.s, x: it.x, y: -it.y, h: it.h, r: Math.round(((r % 360) + 360) % 360) };
  });
}

/** The opening schedules drawn on the given sheets; a sheet that cannot be read is passed over. */
export async function drawingSchedule(doc: PdfDoc, pages: readonly number[]): Promise<ScheduleRow[]> {
  const found: OpeningRow[] = [];
  for (const p of pages) {
    try {
      found.push(...readOpeningSchedule(await sheetTexts(doc, p)));
    } catch {
      // an unreadable sheet has no schedule
    }
  }
  return scheduleRows(found);
}
