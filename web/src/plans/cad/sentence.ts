// The Arabic texts the AI take-off receives: the facts sentence, the extras sentence and the short description.
import type { DxfExtras } from "./scan";
import type { PlanFacts, Shape } from "./facts";
import { arabicCounts } from "../../i18n/agreement";

// A count and its noun, the noun agreeing with the number.
const counted = (n: unknown, noun: string) => arabicCounts("{n} " + noun, { n: String(n) });

export function shapeName(s: Shape): string {
  return s.d_cm !== undefined ? `دائرة قطرها ${s.d_cm} سم` : `مستطيل ${s.w_cm}×${s.h_cm} سم`;
}

const pairs = (m: Record<string, number> | undefined, limit = Infinity) =>
  Object.entries(m ?? {})
    .sort((a, b) => b[1] - a[1])
    .slice(0, limit)
    .map(([k, v]) => `${k}×${v}`)
    .join("، ");

export function extrasSentence(x: DxfExtras): string {
  const parts: string[] = [];
  if (x.doorTags && Object.keys(x.doorTags).length) parts.push("علامات أبواب مكتوبة: " + pairs(x.doorTags));
  if (x.windowTags && Object.keys(x.windowTags).length) parts.push("علامات شبابيك مكتوبة: " + pairs(x.windowTags));
  if (x.shapes?.length)
    parts.push("أشكال متكررة مرسومة دون كتل (رموز): " + x.shapes.slice(0, 10).map((s) => `${s.count} ${shapeName(s)} في طبقة ${s.layer}`).join("، "));
  const colour = (c?: number) => (c !== undefined ? ` لون ${c}` : "");
  if (x.ducts?.length)
    parts.push("مجاري هواء (الطول، والعرض المرسوم، والطبقة): " + x.ducts.map((d) => `${d.length_m} م${d.width_mm ? ` ${d.width_mm} مم` : ""} ${d.layer}${colour(d.color)}`).join("، "));
  if (x.pipes?.length)
    parts.push("مواسير (الطول، والقطر الخارجي المرسوم، والطبقة ولون الشبكة): " + x.pipes.map((p) => `${p.length_m} م${p.size_mm ? ` ${p.size_mm} مم` : ""} ${p.layer}${colour(p.color)}`).join("، "));
  if (x.structTags) {
    const st = x.structTags;
    const groups = [["أعمدة", st.columns], ["قواعد", st.footings], ["كمرات", st.beams]] as const;
    const text = groups.filter(([, m]) => m && Object.keys(m).length).map(([w, m]) => `${w}: ${pairs(m, 15)}`).join("؛ ");
    if (text) parts.push("وسوم إنشائية (كل وسم عنصر واحد من نوعه، والوسم في جدول المقاطع يُضاف مرة): " + text);
  }
  if (x.sheetBlocks?.length)
    parts.push(
      "الرموز في كل لوحة (العدد الكلي يجمع اللوحات؛ اللوحة المكررة نسخة لا تُضاف): " +
        x.sheetBlocks
          .slice(0, 8)
          .map((s) => (s.same ? `لوحة ${s.sheet} مثل لوحة ${s.same}` : `لوحة ${s.sheet}: ${s.blocks.slice(0, 5).map((b) => `${b.name}×${b.count}`).join("، ")}`))
          .join("؛ "),
    );
  if (x.labels?.length) parts.push("نصوص معدات وعلامات: " + x.labels.slice(0, 20).map((l) => (l.count > 1 ? `${l.name} ×${l.count}` : l.name)).join("، "));
  for (const extra of (x.extraLines as string[] | undefined) ?? []) parts.push(extra);
  return parts.join(". ");
}

export function description(f: PlanFacts): string {
  const parts: string[] = [];
  const tagged = (from: unknown) => (from === "tags" ? " من العلامات" : "");
  if (f.doors) parts.push(`${counted(f.doors, "باب")}${tagged(f.doorsFrom)}`);
  if (f.windows) parts.push(`${counted(f.windows, "شباك")}${tagged(f.windowsFrom)}`);
  if (f.roomsCount) parts.push(`${counted(f.roomsCount, "غرفة")}`);
  const shapes = (f.shapes as unknown[] | undefined)?.length;
  if (shapes) parts.push(`${counted(shapes, "شكلًا متكررًا")}`);
  const labels = (f.labels as unknown[] | undefined)?.length;
  if (labels) parts.push(`${counted(labels, "علامة")}`);
  if (f.stairs) parts.push(`${counted(f.stairs, "درج")}`);
  return parts.join("، ");
}

const fmt = (v: number) => String(Math.round(v * 100) / 100);

export function sentence(f: PlanFacts): string {
  const w = f.kind === "ifc" ? "IFC" : "DXF";
  const schedule = f.schedule as { types: string[] } | undefined;
  if (schedule)
    return `من وصف العميل: ملف ${w} لوحة جدول أبواب ونوافذ لا مسقط (${counted(schedule.types.length, "نوعًا")}: ${schedule.types.join("، ")})؛ لا تُستنتج منه أعداد الأبواب والنوافذ.`;
  const lines: string[] = [];
  const fromTags = f.doorsFrom === "tags" || f.windowsFrom === "tags";
  lines.push(`من وصف العميل: عدد الأبواب ${f.doors} وعدد النوافذ ${f.windows} بحسب ملف ${w}${fromTags ? " (من العلامات المكتوبة على المخطط)" : ""}.`);
  if (f.rooms?.length) {
    const count = f.roomsCount || f.rooms.length;
    const shown = f.rooms.length;
    const sum = f.rooms.reduce((a, r) => a + r.area, 0);
    let line = `مساحات الغرف بحسب ملف ${w}${shown < count ? arabicCounts(" (يُعرض {s} من {n} غرفة)", { s: String(shown), n: String(count) }) : ""}: `;
    line += f.rooms.map((r) => `${r.name || "غرفة"} ${fmt(r.area)} م²`).join("، ") + ". ";
    line += shown < count ? `مجموع الغرف المذكورة ${fmt(sum)} م²، ومجموع غرف الملف كلها ${fmt(f.roomsTotal)} م² (اعتمده).` : `المجموع ${fmt(sum)} م².`;
    lines.push(line);
  }
  const extras = f.extrasSentence as string | undefined;
  if (extras) lines.push(extras + ".");
  if (f.stairs) lines.push(`عدد الأدراج في الملف: ${f.stairs}.`);
  const wall = f.wall_length_m as number | undefined;
  if (wall) lines.push(`طول الجدران المرسومة نحو ${fmt(wall)} م.`);
  return lines.join("\n");
}
