// Sheet titles: which text of a sheet names it, whether the sheet is worth a take-off, and the
// display title of a drawing exported from CAD. Pure rules over text items.

export interface TitleItem {
  s: string;
  x: number;
  y: number;
  h: number;
}

export interface SheetTitle {
  title: string;
  list: boolean;
  suggested: boolean;
}

const DRAWING_LIST = /drawings?\s*list|drawing\s*index|list\s+of\s+drawings|فهرس|قائمة اللوحات/i;
const SHEET_KIND = new RegExp(
  [
    "reflected ceiling", "ceiling plan", "floor pattern", "flooring", "floor plan", "ground floor", "first floor",
    "second floor", "basement", "roof", "plan\\b", "layout", "schedule", "detail", "details", "elevation", "section",
    "site", "fence", "lighting", "power", "electrical", "plumbing", "drainage", "water supply", "hvac", "mechanical",
    "structural", "foundation", "furniture", "مسقط", "مخطط", "الدور", "السطح", "جدول", "تفاصيل", "واجهة", "قطاع",
    "الموقع", "السور", "إنارة", "انارة", "كهرباء", "صحي", "سباكة", "تغذية", "صرف", "تكييف", "إنشائي", "انشائي",
    "قواعد", "أعمدة", "تسليح", "أثاث", "اثاث", "فرش",
  ].join("|"),
  "i",
);
export const TITLE_BLOCK_LABEL =
  /key\s+plan|approved|construction|sheet no|drawing title|project|file name|scale|architect(?!ural)|engineer(?!ing)|date|legend|membership|name|draftsman|competence|electro|civil|drawing no/i;
const DRAWING_TITLE_LABEL = /drawing title|عنوان اللوحة|اسم اللوحة/i;
const SHEET_CODE = /(?<![\p{L}\p{N}_])[A-Z]{1,3}[-_ ]?\d{2,4}(?![\p{L}\p{N}_])/u;
const DIMENSION_OR_PAREN = /\(\s*\d[\d.,]*\s*\)|\d+(?:\.\d+)?\s*[x×]\s*\d/i;
const FLOOR_PATTERN = /floor pattern|flooring/i;
const CEILING = /ceiling plan|ceiling layout/i;
const TAKEOFF = /floor plan|ground floor|first floor|second floor|schedule|door|window|مسقط|الدور|جدول|أبواب|ابواب|نوافذ|شبابيك/i;
const DRAWING_KIND =
  /\bplans?\b|layout(?!\s*\d)|schedule|\bdetails?\b|elevation|section|diagram|riser|مسقط|مخطط|جدول|تفاصيل|تفصيل|واجه|قطاع/i;

// The joint between a floor-pattern title and the ceiling title on the same sheet.
const FLOOR_CEILING_JOINT = " / ";

export function suggestScore(title: string): number {
  const t = title.toLowerCase();
  if (/door|window|أبواب|ابواب|نوافذ|شبابيك/.test(t) && /schedule|detail|جدول|تفاصيل/.test(t) &&
    !/treatment|curtain|blind|ستار|معالجة/.test(t)) return 3;
  if (/ground floor|الدور الأرضي|الارضي/.test(t)) return 2.5;
  if (/floor plan|مسقط|الدور/.test(t) && !/roof|السطح/.test(t)) return 2;
  if (/roof|السطح/.test(t)) return 1;
  return 0;
}

function suggestedTitle(title: string): boolean {
  return suggestScore(title) > 0 && TAKEOFF.test(title);
}

// One sheet's title from its text items; width and height are the page size at scale 1 and
// the items' origins are in PDF user space (y up).
export function sheetTitle(items: readonly TitleItem[], width: number, height: number): SheetTitle {
  const texts = items.filter((i) => i.s.trim() !== "");
  const list = texts.find((i) => DRAWING_LIST.test(i.s));
  if (list) return { title: list.s, list: true, suggested: false };
  const candidates = texts.filter((i) => i.s.length <= 60 && SHEET_KIND.test(i.s) && !TITLE_BLOCK_LABEL.test(i.s));
  const label = texts.find((i) => DRAWING_TITLE_LABEL.test(i.s));
  let title = "";
  if (label && candidates.length) {
    let best = candidates[0];
    let bestD = Infinity;
    for (const c of candidates) {
      const d = Math.hypot(c.x - label.x, c.y - label.y);
      if (d < bestD) { bestD = d; best = c; }
    }
    title = best.s;
  } else if (candidates.length) {
    const H = Math.max(...candidates.map((c) => c.h)) || 1;
    let bestScore = -Infinity;
    for (const c of candidates) {
      let score = (c.h / H) * 10;
      if (SHEET_CODE.test(c.s)) score += 6;
      if (c.x > 0.55 * width && c.y < 0.35 * height) score += 3;
      if (/[=:]/.test(c.s)) score -= 8;
      if (DIMENSION_OR_PAREN.test(c.s)) score -= 6;
      if (c.s.trim().split(/\s+/).length > 7) score -= 3;
      score += Math.min(c.s.length, 30) / 15;
      if (score > bestScore) { bestScore = score; title = c.s; }
    }
  }
  const floor = candidates.find((c) => FLOOR_PATTERN.test(c.s));
  const ceiling = candidates.find((c) => c !== floor && CEILING.test(c.s));
  if (floor && ceiling) title = floor.s + FLOOR_CEILING_JOINT + ceiling.s;
  return { title, list: false, suggested: suggestedTitle(title) };
}

// Pages of a CAD export whose own title says nothing take the drawing's file title, numbered
// when more than one page does.
export function applyCadTitles<T extends { title: string; suggested: boolean }>(pages: T[], cadName: string): T[] {
  const concerned = pages.filter((p) => p.title.trim() === "" || /^\s*(layout\s*\d|model)/i.test(p.title) ||
    !DRAWING_KIND.test(p.title));
  const base = cadFileTitle(cadName);
  concerned.forEach((p, k) => {
    p.title = concerned.length > 1 ? `${base} (${k + 1})` : base;
    p.suggested = suggestedTitle(p.title);
  });
  return pages;
}

function letterCount(s: string): number {
  return (s.match(/\p{L}/gu) ?? []).length;
}

export function cadFileTitle(fileName: string): string {
  const stripped = fileName.slice(fileName.lastIndexOf("/") + 1).replace(/\.(dwg|dxf|pdf|ifc)$/i, "");
  const pieces = stripped
    .split(/(?<!_)__(?!_)|\s+-\s+/)
    .map((p) => p.replace(/_/g, " ").replace(/\s+/g, " ").trim())
    .filter((p) => p !== "");
  if (!pieces.length) return stripped;
  const last = pieces[pieces.length - 1];
  if (pieces.length > 1) {
    const prev = pieces[pieces.length - 2];
    if ((/^\d/.test(last) || letterCount(last) < 4) && !last.toLowerCase().includes(prev.toLowerCase())) {
      return `${prev} ${last}`;
    }
  }
  return last;
}
