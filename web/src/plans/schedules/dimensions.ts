// Dimension schedules (footings, columns): a code per row and its length, width and depth.
import { asciiDigits, elementCode, letterCount, median, type SheetText } from "./codes";

export type ScheduleUnit = "mm" | "cm" | "m";
export interface DimensionRow { code: string; raw: string; l: number; w: number; d: number; desc: string }
export interface DimensionSchedule { unit: ScheduleUnit; unitFrom: "header" | "guess"; rows: DimensionRow[] }

type HeaderKind = "l" | "w" | "d" | "q" | "code";
interface Header { kind: HeaderKind; x: number }

const HEADER_WORDS: [HeaderKind, string[]][] = [
  ["code", ["mark", "type", "ref", "الرمز", "رمز", "النوع"]],
  ["q", ["qty", "quantity", "no.", "no", "nos", "count", "number", "عدد", "العدد", "الكمية", "كمية"]],
  ["l", ["طول", "الطول", "length", "l", "a", "len"]],
  ["w", ["عرض", "العرض", "width", "w", "b"]],
  ["d", ["عمق", "العمق", "سمك", "السمك", "سماكة", "السماكة", "ارتفاع", "الارتفاع", "depth", "thick", "thickness", "thk", "height", "d", "h", "t"]],
];

function unitIn(text: string): ScheduleUnit | null {
  const t = text.toLowerCase();
  if (/(^|[^a-z])mm([^a-z]|$)|مم|ملم/.test(t)) return "mm";
  if (/(^|[^a-z])cm([^a-z]|$)|سم/.test(t)) return "cm";
  if (/\(\s*m\s*\)|(^|[^a-z])m([^a-z²2]|$)|متر|(^|\s|\()م(\s|\)|$)/.test(t)) return "m";
  return null;
}

function headerOf(text: string): { kind: HeaderKind | null; unit: ScheduleUnit | null } {
  const t = text.trim().toLowerCase();
  const bracket = /[([{]([^)\]}]*)[)\]}]/.exec(t);
  // "(L)" stands for L; "L (mm)" is L with its unit in brackets
  let word = /^[([{][^)\]}]*[)\]}]$/.test(t) ? t.slice(1, -1).trim() : t.replace(/[([{][^)\]}]*[)\]}]/g, " ").trim();
  word = word.replace(/[:：]$/, "").trim();
  let kind: HeaderKind | null = null;
  for (const [k, words] of HEADER_WORDS) if (words.includes(word)) { kind = k; break; }
  const unit = bracket ? unitIn(bracket[1]) : kind ? null : unitIn(t);
  return { kind, unit };
}

const NOT_DIMENSION = /[Ø⌀φ@#%/]|T\d|mm²|mm2|م²/i;
const NUMS = /^\d+(?:\.\d+)?(?:\s*[x×*]\s*\d+(?:\.\d+)?)*$/i;

function numbersOf(text: string): number[] | null {
  const t = asciiDigits(text).trim();
  if (!t || NOT_DIMENSION.test(t) || !NUMS.test(t)) return null;
  return t.split(/[x×*]/i).map((p) => Number(p.trim()));
}

function rowsOf(texts: readonly SheetText[], tol: number): SheetText[][] {
  const sorted = texts.filter((t) => t.s.trim()).slice().sort((a, b) => a.y - b.y);
  const rows: SheetText[][] = [];
  let cur: SheetText[] = [];
  let y = -Infinity;
  for (const t of sorted) {
    if (cur.length && Math.abs(t.y - y) <= tol) cur.push(t);
    else {
      if (cur.length) rows.push(cur);
      cur = [t];
      y = t.y;
    }
  }
  if (cur.length) rows.push(cur);
  return rows.map((r) => r.sort((a, b) => a.x - b.x));
}

export function guessUnit(values: readonly number[]): ScheduleUnit {
  const max = Math.max(0, ...values);
  if (max >= 1000) return "mm";
  if (max < 10) return "m";
  if (max >= 100 && values.every((v) => v % 50 === 0)) return "mm";
  return "cm";
}

export const UNIT_METRES: Record<ScheduleUnit, number> = { mm: 0.001, cm: 0.01, m: 1 };
const toM = (v: number, u: ScheduleUnit) => Math.round(v * UNIT_METRES[u] * 1e6) / 1e6;

export function readDimensionSchedule(texts: readonly SheetText[]): DimensionSchedule {
  const heights = texts.map((t) => t.h).filter((h) => h > 0);
  const mh = heights.length ? median(heights) : 3;
  const rows = rowsOf(texts, 0.6 * mh);
  const headers: Header[] = [];
  let headerUnit: ScheduleUnit | null = null;
  for (const row of rows) {
    if (row.some((t) => elementCode(t.s))) continue;
    for (const t of row) {
      const h = headerOf(t.s);
      if (h.kind) headers.push({ kind: h.kind, x: t.x });
      if (h.unit && !headerUnit) headerUnit = h.unit;
    }
  }
  const dimHeaders = headers.filter((h) => h.kind === "l" || h.kind === "w" || h.kind === "d");
  const qty = headers.find((h) => h.kind === "q");
  const xs = headers.map((h) => h.x).sort((a, b) => a - b);
  const gaps = xs.slice(1).map((x, i) => x - xs[i]).filter((g) => g > 0);
  const spacing = gaps.length ? Math.min(...gaps) : Infinity;

  const codeCells = rows.flatMap((r) => r.filter((t) => elementCode(t.s)));
  let codeX = headers.find((h) => h.kind === "code")?.x;
  if (codeX === undefined) {
    let best = 0;
    for (const c of codeCells) {
      const n = codeCells.filter((o) => Math.abs(o.x - c.x) <= 3 * mh).length;
      if (n > best) { best = n; codeX = c.x; }
    }
  }
  const found: { code: string; raw: string; nums: number[]; desc: string }[] = [];
  const seen = new Set<string>();
  if (codeX !== undefined) {
    for (const row of rows) {
      const codeCell = row.filter((t) => elementCode(t.s) && Math.abs(t.x - codeX!) <= 6 * mh).sort((a, b) => Math.abs(a.x - codeX!) - Math.abs(b.x - codeX!))[0];
      if (!codeCell) continue;
      const code = elementCode(codeCell.s)!;
      if (seen.has(code)) continue;
      const isQty = (t: SheetText) => !!qty && Math.abs(t.x - qty.x) <= 0.6 * spacing;
      const cells: { t: SheetText; nums: number[] }[] = [];
      const rest: SheetText[] = [];
      for (const t of row) {
        if (t === codeCell) continue;
        const nums = numbersOf(t.s);
        if (nums && !isQty(t)) cells.push({ t, nums });
        else if (!nums) rest.push(t);
      }
      let nums: number[] = [];
      let raw = "";
      const multi = cells.find((c) => c.nums.length >= 2);
      if (multi) {
        nums = multi.nums.slice(0, 3);
        raw = multi.t.s.trim();
      } else if (dimHeaders.length >= 2) {
        const picked: SheetText[] = [];
        for (const h of dimHeaders.slice().sort((a, b) => a.x - b.x)) {
          const near = cells.filter((c) => !picked.includes(c.t) && Math.abs(c.t.x - h.x) <= 0.6 * spacing).sort((a, b) => Math.abs(a.t.x - h.x) - Math.abs(b.t.x - h.x))[0];
          if (near) { picked.push(near.t); nums.push(near.nums[0]); }
        }
        raw = picked.map((t) => t.s.trim()).join(" ");
      } else {
        const near = cells.slice().sort((a, b) => Math.abs(a.t.x - codeCell.x) - Math.abs(b.t.x - codeCell.x)).slice(0, 3).sort((a, b) => a.t.x - b.t.x);
        nums = near.map((c) => c.nums[0]);
        raw = near.map((c) => c.t.s.trim()).join(" ");
      }
      if (nums.length < 2) continue;
      seen.add(code);
      const desc = rest.filter((t) => letterCount(t.s) >= 2).map((t) => t.s.trim()).join(" ").slice(0, 160);
      found.push({ code, raw, nums, desc });
    }
  }
  const unit = headerUnit ?? guessUnit(found.flatMap((f) => f.nums));
  return {
    unit,
    unitFrom: headerUnit ? "header" : "guess",
    rows: found.map((f) => ({ code: f.code, raw: f.raw, l: toM(f.nums[0], unit), w: toM(f.nums[1], unit), d: f.nums[2] !== undefined ? toM(f.nums[2], unit) : 0, desc: f.desc })),
  };
}
