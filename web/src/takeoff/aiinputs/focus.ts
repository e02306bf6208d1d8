// The focus the user sets before an AI take-off: which trades matter, a free note, a free text per
// group, and the project city. The payload is what the analysis job receives.
export interface Category { id: string; label: string }
export interface Group { id: string; label: string; example: string; categories: Category[] }

export const GROUPS: readonly Group[] = [
  {
    id: "finishes", label: "التشطيبات", example: "مثلاً: كرانيش جبس، أرضيات خشب، زجاج سيكوريت",
    categories: [
      { id: "paint", label: "الدهانات" }, { id: "flooring", label: "الأرضيات" }, { id: "tiles", label: "البلاط والسيراميك" },
      { id: "ceilings", label: "الأسقف" }, { id: "cladding", label: "التكسيات" }, { id: "doors", label: "الأبواب والنوافذ وإكسسواراتها" },
      { id: "facades", label: "الواجهات والحجر" }, { id: "stairs", label: "الدرج" }, { id: "plaster", label: "اللياسة" }, { id: "furniture", label: "أثاث" },
    ],
  },
  {
    id: "structure", label: "الإنشائي", example: "مثلاً: خزان أرضي، جدران استنادية، منشآت معدنية",
    categories: [
      { id: "excavation", label: "الحفر والردم" }, { id: "concrete", label: "الخرسانة" }, { id: "rebar", label: "حديد التسليح" },
      { id: "masonry", label: "المباني (البلوك)" }, { id: "insulation", label: "عزل" },
    ],
  },
  {
    id: "electrical", label: "الكهرباء", example: "مثلاً: أنظمة الصوت، شواحن السيارات، طاقة شمسية",
    categories: [
      { id: "lighting", label: "الإنارة" }, { id: "power", label: "مفاتيح ومآخذ" }, { id: "panels", label: "لوحات وكابلات" }, { id: "lowcurrent", label: "التيار الخفيف" },
    ],
  },
  {
    id: "mep", label: "الميكانيكا والسباكة", example: "مثلاً: مضخات، سخانات مركزية، تصريف أمطار",
    categories: [
      { id: "sanitary", label: "أدوات صحية" }, { id: "plumbing", label: "التغذية والصرف" }, { id: "hvac", label: "التكييف" }, { id: "fire", label: "مكافحة الحريق" },
    ],
  },
  { id: "other", label: "أخرى", example: "مثلاً: مظلات، ألعاب أطفال، مسبح", categories: [{ id: "site", label: "أعمال الموقع" }] },
];

export const NOTE_LIMIT = 1500;
export const NOTE_PLACEHOLDER = "مثلاً: سبوتات الإنارة بالعدد، والإنارة المخفية بالمتر الطولي، والسقف المشدود بالمتر المربع لكل غرفة";
export const CITY_LABEL = "مدينة المشروع (لتقدير سعر السوق المحلي الاسترشادي)";
export const CITIES = ["الرياض", "جدة", "مكة المكرمة", "المدينة المنورة", "الدمام", "الخبر", "الظهران", "الأحساء", "الطائف", "تبوك", "بريدة", "خميس مشيط", "أبها", "حائل", "جازان", "نجران", "ينبع", "الجبيل"];

export interface Focus { categories: string[]; note: string; others: Record<string, string> }

const KNOWN = new Set(GROUPS.flatMap((g) => g.categories.map((c) => c.id)));

/** Control characters become spaces, runs of spaces one space, both ends trimmed. */
export function cleanText(s: unknown): string {
  return typeof s === "string" ? s.replace(/[\u0000-\u001f\u007f-\u009f]/g, " ").replace(/\s+/g, " ").trim() : "";
}

export interface FocusPayload { categories: string[]; note: string }

/** What is sent: the chosen categories (and those of groups with a free text) and the joined note; null when empty. */
export function focusPayload(f: Focus, translate: (s: string) => string = (s) => s): FocusPayload | null {
  const parts: string[] = [];
  const note = cleanText(f.note);
  if (note) parts.push(note);
  const cats = new Set((Array.isArray(f.categories) ? f.categories : []).filter((c) => KNOWN.has(c)));
  for (const g of GROUPS) {
    const own = Object.prototype.hasOwnProperty.call(f.others ?? {}, g.id) ? cleanText(f.others[g.id]) : "";
    if (!own) continue;
    parts.push(`${translate(g.label)}: ${own}`);
    for (const c of g.categories) cats.add(c.id);
  }
  const text = [...parts.join("\n")].slice(0, NOTE_LIMIT).join("");
  if (cats.size === 0 && !text) return null;
  return { categories: [...cats], note: text };
}

/** The city if it is one of the known ones. */
export function knownCity(city: unknown): string | null {
  return typeof city === "string" && CITIES.includes(city.trim()) ? city.trim() : null;
}
