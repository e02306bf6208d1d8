// A chosen set of drawing sheets cut into stages of at most four pages: by zone, else by floor, else the
// general group; unchosen door and window schedules go first as their own stage.
import { FLOOR_LABELS, FLOORS, type Floor, type Sheet } from "../model/sheets";

export const STAGE_PAGES = 4;
export const GENERAL = "عام";
export const SCHEDULE_STAGE = "جداول الأبواب والنوافذ";

export interface Stage {
  floor: Floor | null;
  zone: string | null;
  part: number;
  parts: number;
  pages: number[];
  schedule: boolean;
}

const PLAN_TYPES = new Set(["plan", "furniture", "ceiling", "flooring"]);

export function planStages(chosen: readonly Sheet[], unchosenSchedules: readonly Sheet[] = []): Stage[] {
  const sorted = [...chosen].sort((a, b) => a.page - b.page);
  const zones = new Map<string, number[]>();
  const floors = new Map<Floor | "general", number[]>();
  for (const s of sorted) {
    if (s.zone) zones.set(s.zone, [...(zones.get(s.zone) ?? []), s.page]);
    else {
      const key = PLAN_TYPES.has(s.type) && s.floor ? s.floor : "general";
      floors.set(key, [...(floors.get(key) ?? []), s.page]);
    }
  }
  const out: Stage[] = [];
  const chosenPages = new Set(sorted.map((s) => s.page));
  const schedules = unchosenSchedules.filter((s) => !chosenPages.has(s.page)).sort((a, b) => a.page - b.page).slice(0, STAGE_PAGES);
  if (schedules.length) out.push({ floor: null, zone: null, part: 1, parts: 1, pages: schedules.map((s) => s.page), schedule: true });
  const cut = (pages: number[], floor: Floor | null, zone: string | null) => {
    const parts = Math.ceil(pages.length / STAGE_PAGES);
    for (let i = 0; i < parts; i++) out.push({ floor, zone, part: i + 1, parts, pages: pages.slice(i * STAGE_PAGES, (i + 1) * STAGE_PAGES), schedule: false });
  };
  // Zones in the order of their first page (the map keeps insertion order over sorted pages).
  for (const [zone, pages] of zones) cut(pages, null, zone);
  for (const f of FLOORS) if (floors.has(f)) cut(floors.get(f)!, f, null);
  if (floors.has("general")) cut(floors.get("general")!, null, null);
  return out;
}

export function stageDescription(s: Stage): string {
  if (s.schedule) return SCHEDULE_STAGE;
  const base = s.zone ? `المنطقة «${s.zone}»` : s.floor ? `الدور ${FLOOR_LABELS[s.floor]}` : GENERAL;
  return s.parts > 1 ? `${base} ${s.part} من ${s.parts}` : base;
}

export const DESCRIPTION_LIMIT = 10_000;
export function clipDescription(text: string): string {
  return text.length > DESCRIPTION_LIMIT ? `${text.slice(0, DESCRIPTION_LIMIT)}…` : text;
}

export const FLOOR_ONLY = "استخرج بنود هذه اللوحات فقط، فبقية الأدوار تُحلَّل في مراحل منفصلة.";
export const SCHEDULES_SENT = " جداول الأبواب والنوافذ أُرسلت في المرحلة الأولى، فلا تكرر بنودها هنا.";
export const ZONE_INSTRUCTIONS =
  "هذه منطقة تصميم داخلي: احسب مساحة الأرضية، ومحيط الوزرة بعد طرح فتحات الأبواب، ومساحة الحوائط من المحيط × الارتفاع بعد طرح الفتحات، ومساحات الأسقف حسب مناسيبها، وأطوال الكرانيش والإنارة المخفية. " +
  "الأسقف المائلة أو المقببة أو القبوية بنود مستقلة بمساحتها الحقيقية. الحشوات والأبواب والنوافذ والتجهيزات بالعدد، والمواد من وسيلة الإيضاح. " +
  "اكتب zone_name كما كُتب على اللوحة مترجماً إلى العربية، وأعد room بالقياسات area وperimeter وheight وdoor_widths وopenings_area وpages وbasis من الأبعاد المطبوعة فقط، وnull لما لا يُعرف.";

// The description that opens each client-side stage's request.
export function stageLead(s: Stage, index: number, count: number, schedulesFirst: boolean): string {
  let text = `المرحلة ${index + 1} من ${count}: ${stageDescription(s)}`;
  if (s.zone) text += `\n${ZONE_INSTRUCTIONS}`;
  else if (!s.schedule) {
    text += `\n${FLOOR_ONLY}`;
    if (schedulesFirst && index > 0) text += SCHEDULES_SENT;
  }
  return text;
}
