// Sizes from a door and window or dimension schedule read on a sheet: the rows the user ticked give
// their sizes to the count items that name their code, and are kept in the project's openings
// schedule for its other drawings. Reading the schedule from the sheet is the plans module's.
import { translate } from "../../i18n";
import type { Meas } from "../document";
import { isObj, kindOf, openingKind, pos, str, type ScheduleRow } from "./quantity";
import { DOOR_WINDOW_TYPE } from "./quantity";

/** One row read from a sheet: sizes in metres, `d` 0 when the row has no third number. */
export interface ReadRow { code: string; w: number; h: number; d?: number; desc?: string; qty?: number }

export interface KeptRow extends ScheduleRow { qty?: number; source?: string }

const oneDecimal = (x: number) => Math.round(x * 10) / 10;
const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const names = (m: Meas, code: string) => {
  const re = new RegExp(`(?<![\\p{L}\\p{N}])${escape(code)}(?![\\p{L}\\p{N}])`, "iu");
  return [str(m.code), str(m.name), str(m.desc)].some((t) => re.test(t));
};

const MAX_ROWS = 500;

/** Rows well formed enough to use: a code of 1-20 characters and sizes above 0 and at most 100 m. */
export function usableRows(rows: readonly unknown[]): ReadRow[] {
  const out: ReadRow[] = [];
  for (const r of rows.slice(0, MAX_ROWS)) {
    if (!isObj(r)) continue;
    const code = str(r.code).trim();
    const w = pos(r.w), h = pos(r.h);
    if (!code || code.length > 20 || w === null || h === null || w > 100 || h > 100) continue;
    const row: ReadRow = { code, w, h };
    const d = pos(r.d);
    if (d !== null && d <= 100) row.d = d;
    if (str(r.desc).trim()) row.desc = str(r.desc).trim().slice(0, 200);
    const q = pos(r.qty);
    if (q !== null) row.qty = q;
    out.push(row);
  }
  return out;
}

export interface Applied { meas: Meas[]; matched: string[]; unmatched: string[]; notice: string }

/** Fills the sizes of the count items that name each ticked row's code. */
export function applyRows(meas: readonly Meas[], rows: readonly ReadRow[]): Applied {
  const matched = new Set<string>();
  const out = meas.map((m) => {
    if (kindOf(m) !== "count") return m;
    const row = rows.find((r) => names(m, r.code));
    if (!row) return m;
    matched.add(row.code);
    if (m.qt === DOOR_WINDOW_TYPE || openingKind(m)) {
      const tv = isObj(m.tv) ? m.tv : {};
      return { ...m, tv: { ...tv, w: oneDecimal(row.w * 100), h: oneDecimal(row.h * 100) } };
    }
    const size = isObj(m.size) ? m.size : {};
    const items = Array.isArray(size.items) && size.items.length ? size.items : [{ name: "خرسانة", basis: "vol" }];
    const next: Record<string, unknown> = { ...size, l: row.w, w: row.h, items };
    if (row.d) next.d = row.d;
    return { ...m, size: next };
  });
  const unmatched = rows.map((r) => r.code).filter((c) => !matched.has(c));
  const notice = unmatched.length
    ? translate("لا بند بهذا الرمز في هذا المخطط: يُحفظ للمشروع وتأخذه بنوده في المخططات الأخرى") + ` (${unmatched.join("، ")})`
    : "";
  return { meas: out, matched: [...matched], unmatched, notice };
}

/** Merges read rows into the project's openings schedule by code (sizes in cm with one decimal). */
export function mergeSchedule(kept: readonly KeptRow[], rows: readonly ReadRow[], source: string): KeptRow[] {
  const out = kept.filter((k) => !rows.some((r) => r.code.toLowerCase() === k.code.toLowerCase()));
  for (const r of rows) {
    const row: KeptRow = { code: r.code, w: oneDecimal(r.w * 100), h: oneDecimal(r.h * 100), source };
    if (r.desc) row.desc = r.desc;
    if (r.qty !== undefined) row.qty = r.qty;
    out.push(row);
  }
  return out;
}

/** True when every row is already in the schedule (same code, width and height within 0.005 m). */
export function nothingNew(kept: readonly KeptRow[], rows: readonly ReadRow[]): boolean {
  return rows.every((r) => kept.some((k) => k.code.toLowerCase() === r.code.toLowerCase() && Math.abs(k.w / 100 - r.w) <= 0.005 && Math.abs(k.h / 100 - r.h) <= 0.005));
}
