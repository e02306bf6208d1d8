// The seven work divisions, their categories and the trade words that name them.

export interface Division {
  readonly id: string;
  readonly label: string;
  readonly short: string;
  readonly categories: readonly string[];
}

export const DIVISIONS: readonly Division[] = [
  {
    id: "structural",
    label: "الأعمال الإنشائية",
    short: "إنشائي",
    categories: ["أعمال الحفر والردم", "الخرسانة العادية", "الخرسانة المسلحة", "حديد التسليح", "العزل", "الأعمال المعدنية"],
  },
  {
    id: "architectural",
    label: "الأعمال المعمارية",
    short: "معماري",
    categories: ["المباني", "اللياسة", "الأسقف المعلقة", "الأبواب", "النوافذ والألمنيوم", "الدرج والدرابزين"],
  },
  {
    id: "finishes",
    label: "التشطيبات الداخلية والخارجية",
    short: "تشطيب",
    categories: ["الأرضيات", "الدهانات", "التكسيات الداخلية", "الواجهات والتكسيات الخارجية", "الأسقف والديكور", "النجارة والأثاث", "الإكسسوارات"],
  },
  {
    id: "electrical",
    label: "الأعمال الكهربائية",
    short: "كهرباء",
    categories: ["التمديدات", "اللوحات", "الإنارة", "الأفياش والمفاتيح", "التيار الخفيف", "أنظمة الإنذار", "التأريض والحماية"],
  },
  {
    id: "mechanical",
    label: "الأعمال الميكانيكية",
    short: "ميكانيكا",
    categories: ["التغذية بالمياه", "الصرف الصحي", "الأدوات الصحية", "التكييف والتهوية", "مكافحة الحريق", "المضخات والخزانات"],
  },
  {
    id: "site",
    label: "الأعمال الخارجية والموقع العام",
    short: "الموقع",
    categories: [
      "تسوية الموقع", "الطرق والممرات", "الأرصفة والبلدورات", "اللاندسكيب والزراعة", "الأسوار والبوابات",
      "شبكات المياه الخارجية", "شبكات الصرف الخارجية", "الإنارة الخارجية", "المظلات", "أعمال خارجية أخرى",
    ],
  },
  {
    id: "design",
    label: "التصميم والإشراف",
    short: "تصميم",
    categories: ["التصميم المعماري", "التصميم الإنشائي", "المناظير ثلاثية الأبعاد", "المخططات التنفيذية", "تصميم الأنظمة", "الإشراف"],
  },
];

export const DEFAULT_DIVISION = DIVISIONS[0]!.id;
export const DESIGN_DIVISION = "design";

const BY_ID = new Map(DIVISIONS.map((d) => [d.id, d]));

/** The divisions in the user's order: listed ids first, the others after in the fixed order. */
export function divisionsInOrder(order?: readonly string[] | null): Division[] {
  const out: Division[] = [];
  const seen = new Set<string>();
  for (const id of order ?? []) {
    const d = BY_ID.get(id);
    if (d && !seen.has(id)) {
      out.push(d);
      seen.add(id);
    }
  }
  for (const d of DIVISIONS) if (!seen.has(d.id)) out.push(d);
  return out;
}

/** A division by id; an unknown id gives the first division. */
export function divisionById(id: string | null | undefined): Division {
  return (id ? BY_ID.get(id) : undefined) ?? DIVISIONS[0]!;
}

export function isDesignDivision(id: string | null | undefined): boolean {
  return id === DESIGN_DIVISION;
}

const ALIASES = new Map<string, string>([
  ...["structural", "structure", "structures", "civil", "concrete", "إنشائي", "انشائي", "إنشائية", "انشائية", "الإنشائية", "خرسانة"].map((w) => [w, "structural"] as const),
  ...["architectural", "architecture", "arch", "معماري", "معمارية", "المعمارية"].map((w) => [w, "architectural"] as const),
  ...["finishes", "finishing", "finish", "interior", "exterior", "furniture", "fitout", "fit-out", "تشطيب", "تشطيبات", "التشطيبات", "ديكور", "أثاث", "اثاث"].map((w) => [w, "finishes"] as const),
  ...["electrical", "electric", "electricity", "elec", "كهرباء", "كهربائية", "الكهرباء", "الكهربائية"].map((w) => [w, "electrical"] as const),
  ...["mechanical", "mep", "plumbing", "hvac", "mech", "ميكانيكا", "ميكانيكية", "الميكانيكية", "سباكة", "تكييف"].map((w) => [w, "mechanical"] as const),
  ...["site", "external", "landscape", "sitework", "siteworks", "roads", "infrastructure", "موقع عام", "الموقع العام", "أعمال خارجية", "اعمال خارجية", "لاندسكيب", "طرق"].map((w) => [w, "site"] as const),
  ...["design", "consultancy", "consulting", "supervision", "تصميم", "التصميم", "إشراف", "اشراف"].map((w) => [w, "design"] as const),
]);

/** The division id a trade word names, or null. */
export function divisionAlias(word: string | null | undefined): string | null {
  if (typeof word !== "string") return null;
  const w = word.trim().toLowerCase();
  return BY_ID.has(w) ? w : ALIASES.get(w) ?? null;
}
