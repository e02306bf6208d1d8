// Review notes on the IFC quantity engine's result: every estimated, corrected or missing number pointed out.
import type { ClassRecord, Cls, QuantityResult } from "./ifcQuantities";
import { arabicCounts } from "../../i18n/agreement";

// A count and its noun, the noun agreeing with the number.
const counted = (n: unknown, noun: string) => arabicCounts("{n} " + noun, { n: String(n) });

const COUNT: Partial<Record<Cls, string>> = {
  walls: "{n} جداراً", members: "{n} عنصراً إنشائياً", stairs: "{n} درجاً", stair_flights: "{n} قلبة درج", slabs: "{n} بلاطة", columns: "{n} عموداً",
  beams: "{n} كمرة", footings: "{n} قاعدة", piles: "{n} خازوقاً", roofs: "{n} سقفاً", curtain_walls: "{n} جداراً ستائرياً", coverings: "{n} تغطية",
  plates: "{n} لوحاً", railings: "{n} درابزيناً", ramps: "{n} منحدراً", ramp_flights: "{n} قلبة منحدر", generic: "{n} عنصراً آخر",
  roof_edges: "{n} حافة سقف", trusses: "{n} جملوناً", slab_finish: "{n} طبقة تشطيب على بلاطة", wall_finish: "{n} طبقة تشطيب على جدار",
};
export const TITLE: Partial<Record<Cls, string>> = {
  slabs: "البلاطات", walls: "الجدران", footings: "القواعد", piles: "الخوازيق", railings: "الدرابزين", stairs: "الأدراج", ramp_flights: "قلبات المنحدرات",
  trusses: "الجملونات", beams: "الكمرات", columns: "الأعمدة", members: "العناصر الإنشائية", plates: "الألواح", roofs: "الأسقف", stair_flights: "قلبات الدرج",
  coverings: "التغطيات", curtain_walls: "الجدران الستائرية",
};

const phrase = (cls: Cls, n: number) => (COUNT[cls] ?? "{n} " + cls).replace("{n}", String(n));
const list = (items: [Cls, number][]) => items.filter(([, n]) => n > 0).map(([c, n]) => phrase(c, n)).join("، ");
const num = (r: ClassRecord, k: string) => (typeof r[k] === "number" ? (r[k] as number) : 0);
const byFlag = (q: QuantityResult, k: string, only?: Cls[]) =>
  list(q.elements.filter((r) => !only || only.includes(r.cls)).map((r) => [r.cls, num(r, k)] as [Cls, number]));
const r1 = (v: number) => String(Math.round(v * 10) / 10);
const r2 = (v: number) => String(Math.round(v * 100) / 100);

export function countedOnly(q: QuantityResult): string {
  const l = list((q.unmeasured ?? []).filter((u) => !["stairs", "stair_flights"].includes(u.cls)).map((u) => [u.cls, u.count]));
  return l ? `${l} في الملف بلا أي كمية مخزّنة، فعُدّت بالعدد فقط.` : "";
}

export function measuredFromShape(q: QuantityResult): string {
  const l = byFlag(q, "fromShape");
  return l ? `${l}: كمياتها محسوبة من شكلها في الملف (لا كميات مخزّنة)، فهي تقديرية. راجعها.` : "";
}

export function partialMeasure(q: QuantityResult): string {
  const parts = q.elements
    .filter((r) => num(r, "noQty") > 0 && num(r, "noQty") < r.count)
    .map((r) => `${TITLE[r.cls] ?? r.cls}: قيس ${r.count - num(r, "noQty")} من ${r.count}`);
  return parts.length ? parts.join("؛ ") + "، والباقي بلا كميات في الملف." : "";
}

export function noAreaAndHollow(q: QuantityResult): string {
  const out: string[] = [];
  const noArea = byFlag(q, "noArea");
  if (noArea) out.push(`${noArea} بلا مساحة مخزّنة في الملف.`);
  const hollow = byFlag(q, "hollow");
  if (hollow) out.push(`${hollow} مفرّغة (Hollow-core) بلا مساحة مخزّنة: حجمها صافٍ بعد التجاويف فلا تُحسب مساحتها منه، فأدخل مساحتها بيدك.`);
  return out.join(" ");
}

export function openSurface(q: QuantityResult): string {
  const l = byFlag(q, "openSurface", ["walls"]);
  return l ? `${l}: مساحتها من سطح مفتوح في الملف (مجموع أوجهه)، فقد تكون مضخّمة. تحتاج مراجعة.` : "";
}

export function netGross(q: QuantityResult): string {
  const out: string[] = [];
  const l = byFlag(q, "netGross");
  if (l) out.push(`${l}: صافي المساحة في الملف أكبر من إجماليها، فاعتُمد الإجمالي أو الحجم على السماكة.`);
  const calc = byFlag(q, "areaCalc");
  if (calc) out.push(`${calc}: مساحتها محسوبة من الطول والارتفاع أو الحجم والسماكة (لا مساحة مخزّنة).`);
  return out.join(" ");
}

export function rooms(q: QuantityResult): string {
  const out: string[] = [];
  const spaces = q.spaces ?? [];
  const all = q.spacesAll;
  const count = all?.count ?? spaces.length;
  const roomList = spaces.filter((s) => !s.external && !/roof|site|^سطح|^الموقع/i.test(s.name));
  const roomsN = all?.rooms ?? roomList.length;
  const area = all?.roomsArea ?? roomList.reduce((a, s) => a + s.area, 0);
  if (count) out.push(`${counted(count, "فراغاً")} في الملف، منها ${counted(roomsN, "غرفة")} مجموع مساحتها ${Math.round(area)} م².`);
  const shaped = spaces.filter((s) => s.fromShape).length;
  if (shaped) out.push(`مساحة ${counted(shaped, "غرفة")} محسوبة تقديرياً من شكلها (لا مساحة مخزّنة في الملف).`);
  const na = q.spacesNoArea;
  if (na?.count) out.push(`${counted(na.count, "فراغاً")} بلا مساحة (لا مساحة مخزّنة ولا شكل مغلق يُقاس)، فلم يُعدّ: ${na.names.join("، ")}. راجعها في برنامجها.`);
  const v = q.voidSpaces;
  if (v?.count) out.push(`${counted(v.count, "فراغاً")} مفتوحاً (ارتفاع مزدوج أو شفت) مساحتها ${r2(v.area)} م² لم تُعدّ غرفاً: ${v.names.join("، ")}.`);
  return out.join(" ");
}

export function outdoor(q: QuantityResult): string {
  const o = q.outdoor;
  return o?.count ? `${counted(o.count, "فراغاً")} معلَّماً في الملف خارجياً (شرفات، صحون…) مجموعها ${Math.round(o.area)} م²، لم تُعدّ غرفاً تُشطَّب أرضيتها.` : "";
}

export function noSpaces(q: QuantityResult): string {
  const elements = q.elements.reduce((a, r) => a + r.count, 0);
  return !q.spaces?.length && !q.spacesNoArea?.count && elements ? "النموذج بلا فراغات (غرف)، فلا مساحات غرف منه؛ أضف الغرف في برنامج الرسم وصدّرها، أو قِسها من المسقط." : "";
}

export function stairsCounted(q: QuantityResult): string {
  const l = list((q.unmeasured ?? []).filter((u) => u.cls === "stairs" || u.cls === "stair_flights").map((u) => [u.cls, u.count]));
  return l ? `${l} في الملف بلا كميات مخزنة، فعُدّت بالعدد فقط. احسب كمياتها يدوياً.` : "";
}

export function volumeFixed(q: QuantityResult): string {
  const l = byFlag(q, "volFixed");
  return l ? `${l}: حجمها المخزن في الملف غير منطقي (سماكة أكبر من 3 م)، فصُحّح من شكلها. راجعه.` : "";
}

export function typesWithoutArea(q: QuantityResult): string {
  const c = q.elements.find((r) => r.noAreaTypes);
  if (!c) return "";
  const t = Object.entries(c.noAreaTypes as Record<string, number>).map(([n, k]) => `${n} ×${k}`).join("، ");
  return `${TITLE[c.cls] ?? c.cls} بلا مساحة في الملف حسب النوع: ${t}.`;
}

export function parts(q: QuantityResult): string {
  const p = q.parts;
  if (!p?.count) return "";
  const vol = p.lines.reduce((a, l) => a + l.volume_m3, 0);
  let s = `${counted(p.count, "جزءاً")} من عناصر البناء حجمها ${r1(vol)} م³: ` + p.lines.slice(0, 4).map((l) => `${l.name} ${r1(l.volume_m3)} م³`).join("، ") + ".";
  if (p.countOnly) s += ` ${counted(p.countOnly, "جزءاً")} عُدّت فقط لأن لعناصرها حجماً.`;
  return s;
}

export function voids(q: QuantityResult): string {
  const v = q.voids;
  if (!v?.count) return "";
  const kinds = Object.entries(v.kinds).sort((a, b) => b[1] - a[1]).slice(0, 4).map(([k, n]) => `${k} ×${n}`).join("، ");
  return `${counted(v.count, "فتحة")} في العناصر بلا باب أو شباك: ${kinds}.`;
}

export function roofs(q: QuantityResult): string {
  const r = q.elements.find((e) => e.cls === "roofs");
  if (!r) return "";
  const out: string[] = [];
  const noPlan = num(r, "roofSurfPlan");
  if (noPlan) out.push(`${noPlan} سقفاً بلا مسقط في الملف ولا شكل يُقاس، فمسقطه مساحة سطحه تقديراً.`);
  const slope = num(r, "slope_m2");
  if (slope > r.area_m2 * 1.02 && r.area_m2 > 0) out.push(`مساحة الأسقف المائلة (السطح) ${r1(slope)} م² بجانب مسقطها ${r1(r.area_m2)} م²: الأولى لبنود التغطية والعزل والقرميد.`);
  return out.join(" ");
}

export function fileLevel(q: QuantityResult): string {
  const out: string[] = [];
  const fixed = byFlag(q, "unitFix");
  if (fixed) out.push(`كميات الملف بوحدة أصغر من المعلنة، صُحّحت: ${fixed}.`);
  const zd = q.zoneDoubt;
  if (zd?.count) out.push(`${counted(zd.count, "فراغاً")} يحوي غرفاً أخرى من الملف واسمه لا يتكرر (مثل ${zd.names.slice(0, 3).join("، ")}): بقي ضمن الفراغات؛ راجع هل هو قاعة أم منطقة تجميعية تُعدّ مساحتها مرتين.`);
  const d = q.defaultRooms;
  if (d?.count) out.push(`${counted(d.count, "فراغاً")} باسم افتراضي أو بلا اسم (مثل ${d.names.slice(0, 3).join("، ")}): سمِّها في برنامج الرسم قبل الحصر.`);
  return out.join(" ");
}

export function generic(q: QuantityResult): string {
  const out: string[] = [];
  const u = q.unclassified;
  if (u?.count) out.push(`${u.count} عنصراً غير مصنّف (Proxy أو تجميع): ` + Object.entries(u.kinds).sort((a, b) => b[1] - a[1]).slice(0, 5).map(([k, n]) => `${k} ×${n}`).join("، ") + ".");
  const g = q.elements.find((e) => e.cls === "generic");
  if (g) {
    const types = g.byType.map((t) => `${t.name} ×${t.count}`).join("، ");
    const sized = g.byType.filter((t) => t.volume_m3 > 0).slice(0, 4)
      .map((t) => `${t.name}: ${t.count}، ${r2(t.volume_m3)} م³` + (t.area_m2 > 0 ? `، ${r2(t.area_m2)} م²` : ""));
    out.push(`${counted(g.count, "عنصراً")} من أصناف أخرى (${types})` + (sized.length ? `؛ أحجامها: ${sized.join("؛ ")}` : "") + ".");
  }
  return out.join(" ");
}

export function modelFlags(q: QuantityResult): string {
  const out: string[] = [];
  if (q.extUniform) out.push("كل الجدران معلّمة خارجية في الملف، فلم يُفصل الداخلي عن الخارجي.");
  if (q.massAssumed) out.push("وحدة الوزن غير معلنة في الملف، فافتُرضت بالكيلوغرام.");
  return out.join(" ");
}

export function weights(q: QuantityResult): string {
  const out: string[] = [];
  const w = q.elements.filter((r) => typeof r.weight_t === "number" && (r.weight_t as number) > 0);
  if (w.length) out.push("أوزان من النموذج: " + w.map((r) => `${TITLE[r.cls] ?? r.cls} ${r2(r.weight_t as number)} طن`).join("، ") + ".");
  const noVol = q.elements.reduce((a, r) => a + num(r, "weightNoVol"), 0);
  if (noVol) out.push(`${noVol} عنصراً له وزن بلا حجم يُتحقق به، فدخل وزنه كما هو.`);
  return out.join(" ");
}

export function copied(q: QuantityResult): string {
  const l = byFlag(q, "shared");
  return l ? `${l}: كمياتها في الملف منسوخة من عنصر واحد على البقية، فقيس ما أمكن من شكلها وبقي الباقي تقديرياً. راجعها.` : "";
}

export function duplicates(q: QuantityResult): string {
  const l = byFlag(q, "dup");
  return l ? `${l} مكررة في الملف بالكميات نفسها وفي المكان نفسه: عُدّ كل منها مرة واحدة.` : "";
}

export function twoFaces(q: QuantityResult): string {
  const l = byFlag(q, "twoFace", ["walls"]);
  return l ? `${l}: مساحة وجهها المخزنة في الملف للوجهين معاً (ضعف الطول × الارتفاع)، فنُصّفت. راجعها.` : "";
}

export function wallFinish(q: QuantityResult): string {
  const r = q.elements.find((e) => e.cls === "wall_finish");
  if (!r) return "";
  return `${counted(r.count, "طبقة")} رقيقة ملاصقة لجدران أو أعمدة (${r1(r.area_m2)} م²) فُصلت عن الجدران: تُسعّر لياسة أو تكسية لا بناءً.`;
}

export function roofEdges(q: QuantityResult): string {
  const r = q.elements.find((e) => e.cls === "roof_edges");
  if (!r) return "";
  const types = r.byType.slice(0, 8).map((t) => `${t.name} ${Math.round(t.length_m)} م.ط` + (t.width_m ? ` بعرض ${r2(t.width_m)} م` : ""));
  return `حواف الأسقف (${counted(r.count, "عنصراً")}، تُسعّر بالمتر الطولي): ${types.join("، ")}.`;
}

export function slabGroups(q: QuantityResult): string {
  const out: string[] = [];
  const s = q.elements.find((e) => e.cls === "slabs");
  const fin = q.elements.find((e) => e.cls === "slab_finish");
  if (fin) out.push(`${counted(fin.count, "طبقة")} رقيقة على بلاطات أثخن منها (${r1(fin.area_m2)} م²) فُصلت عن البلاطات: تشطيب أو خرسانة نظافة، لا تُضاف إلى خرسانة البلاطات.`);
  const group = (k: string) => (s && typeof s[k] === "object" ? (s[k] as { count: number; area: number }) : null);
  const thin = group("thinAlone");
  if (thin?.count) out.push(`${counted(thin.count, "بلاطة")} رقيقة (3 سم أو أقل) لا تقع على بلاطة (${r1(thin.area)} م²): راجع هل هي تشطيب.`);
  const finAlone = group("finAlone");
  if (finAlone?.count) out.push(`${counted(finAlone.count, "بلاطة")} باسم تشطيب لا تقع على بلاطة (${r1(finAlone.area)} م²): تُسعّر تشطيباً.`);
  const roofed = s ? num(s, "inRoof") : 0;
  if (roofed) out.push(`${counted(roofed, "بلاطة")} من مكوّنات سقف له مساحته في الملف: عُدّت ضمن الأسقف لا البلاطات.`);
  const base = s?.split?.BASESLAB;
  if (base?.count) out.push(`${counted(base.count, "بلاطة")} أرضية أو أساس (${r1(base.area_m2)} م²).`);
  return out.join(" ");
}

export function closing(q: QuantityResult): string {
  const l = list(q.elements.map((r) => [r.cls, r.count]));
  return l ? `عناصر النموذج: ${l}.` : "";
}

export const NOTE_ORDER = [
  countedOnly, measuredFromShape, partialMeasure, noAreaAndHollow, openSurface, netGross, rooms, outdoor, noSpaces, stairsCounted, volumeFixed, typesWithoutArea,
  parts, voids, roofs, wallFinish, fileLevel, generic, modelFlags, weights, roofEdges, slabGroups, copied, duplicates, twoFaces,
];

// The notes of a fully measured model: only those that apply, in the screen's order.
export function reviewNotes(q: QuantityResult): string[] {
  return NOTE_ORDER.map((f) => f(q)).filter(Boolean);
}
