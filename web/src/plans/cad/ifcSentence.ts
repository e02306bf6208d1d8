// The quantity engine's lines for the AI take-off: what each class measured and how to price it.
import { CLASS_LABEL, type ClassRecord, type QuantityResult } from "./ifcQuantities";

const n2 = (v: number) => String(Math.round(v * 100) / 100);

function measures(r: { count: number; length_m: number; area_m2: number; volume_m3: number }): string {
  const parts = [`${r.count}`];
  if (r.length_m) parts.push(`${n2(r.length_m)} م.ط`);
  if (r.area_m2) parts.push(`${n2(r.area_m2)} م²`);
  if (r.volume_m3) parts.push(`${n2(r.volume_m3)} م³`);
  return parts.join("، ");
}

// Placements and slab kinds by their keys in the record; readings saved before the keys were English carry
// the Arabic labels themselves, which are shown as they are.
const PLACE_LABEL: Record<string, string> = {
  external: "خارجي", internal: "داخلي", unknown: "غير محدد في الملف",
  FLOOR: "بلاطة دور", ROOF: "بلاطة سطح", BASESLAB: "بلاطة أرضية/أساس", LANDING: "بسطة درج",
};
const placeLabel = (k: string) => (Object.hasOwn(PLACE_LABEL, k) ? PLACE_LABEL[k]! : k);

function classLine(r: ClassRecord): string {
  let line = `${CLASS_LABEL[r.cls]}: ${measures(r)}` + (r.fromShape ? ` (منها ${r.fromShape} مقيسة من شكلها تقديراً)` : "");
  if (r.cls === "railings" && r.length_m) line += " (يُسعّر بالمتر الطولي لا بالعدد)";
  if (r.split) line += " — " + Object.entries(r.split).map(([k, s]) => `${placeLabel(k)}: ${measures(s)}`).join("؛ ");
  if (r.byType.length > 1) {
    const shown = r.byType.slice(0, 8).map((t) => `${t.name} (${measures(t)})`).join("؛ ");
    line += ` — حسب النوع: ${shown}` + (r.byType.length > 8 || r.types ? `؛ المجموع لكل الأنواع ${measures(r)}` : "");
  }
  return line;
}

export function quantitySentence(q: QuantityResult): string {
  const parts: string[] = ["كميات مقيسة من نموذج IFC (من كميات الملف المخزنة، وإلا من أشكال العناصر)"];
  for (const r of q.elements) if (r.count) parts.push(classLine(r));
  const fixed = q.elements.filter((r) => r.unitFix).map((r) => `${CLASS_LABEL[r.cls]} ${r.unitFix}`);
  if (fixed.length) parts.push("كميات صُحّحت في ملف IFC: " + fixed.join("، "));
  const cover = q.elements.find((r) => r.cls === "coverings" && r.noAreaCount);
  if (cover) parts.push("تغطيات بلا مساحة في الملف: " + Object.entries((cover.noAreaTypes as Record<string, number>) ?? {}).map(([t, c]) => `${t} ×${c}`).join("، "));
  const netGross = q.elements.filter((r) => r.netGross).map((r) => `${CLASS_LABEL[r.cls]} ${r.netGross}`);
  if (netGross.length) parts.push("صافٍ أكبر من الإجمالي: " + netGross.join("، "));
  const volFixed = q.elements.filter((r) => r.volFixed).map((r) => `${CLASS_LABEL[r.cls]} ${r.volFixed}`);
  if (volFixed.length) parts.push("حجم مصحَّح: " + volFixed.join("، "));
  const shared = q.elements.filter((r) => r.shared).map((r) => `${CLASS_LABEL[r.cls]} ${r.shared}`);
  if (shared.length) parts.push("مجموعات كميات مشتركة بين عناصر (أُخذت لمن لا كمية له): " + shared.join("، "));
  if (q.openings?.length)
    parts.push("الأبواب والشبابيك حسب المقاس (سم) والموقع: " + q.openings.slice(0, 20).map((o) => `${o.cls === "door" ? "باب" : "شباك"} ${o.size} ${placeLabel(o.ext)} ×${o.count}`).join("، "));
  if (q.unmeasured?.length) parts.push("عناصر بلا كميات في الملف (تُعدّ بالعدد): " + q.unmeasured.map((u) => `${CLASS_LABEL[u.cls]} ${u.count}`).join("، "));
  if (q.zones?.count) parts.push("فراغات تجميعية (مخطط مساحات) استُبعدت لأنها تحوي غرفاً: " + q.zones.names.join("، "));
  if (q.extUniform) parts.push("علامات الخارجي في الملف غير مميزة (كل الجدران خارجية)، فلم يُفصل الداخلي عن الخارجي");
  return parts.join(". ");
}
