// The discipline of a drawing set from its file names and sheet titles (and, failing that, its item codes).
export type Discipline = "architecture" | "structure" | "steel" | "mechanical" | "plumbing" | "fire" | "electrical" | "site" | "roads";

const P = (s: string) => new RegExp(s, "i");
// [strong, weak]
const PATTERNS: [Discipline, RegExp, RegExp][] = [
  ["architecture", P("\\barch|architect|معماري|(^|\\s)A-?\\d{2,3}\\b"), P("\\bplan\\b|floor|elevation|section|واجهة|مسقط|قطاع|finish|تشطيب")],
  ["structure", P("\\bstruct|إنشائي|انشائي|(^|\\s)S-?\\d{2,3}\\b"), P("foundation|footing|column|slab|beam|rebar|قواعد|أعمدة|اعمدة|أساسات|اساسات|تسليح|بلاطة")],
  ["steel", P("steel struct|هيكل معدني|منشأ معدني|(^|\\s)SS-?\\d{2,3}\\b"), P("\\bsteel\\b|truss|purlin|حديد|معدني|جمالون")],
  ["mechanical", P("\\bhvac\\b|\\bmech|ميكانيك|تكييف|(^|\\s)(ME|M)-?\\d{2,3}\\b"), P("duct|ventilat|\\bac\\b|air|مجاري الهواء|تهوية")],
  ["plumbing", P("plumb|sanitary|سباكة|صحي|(^|\\s)P-?\\d{2,3}\\b"), P("drain|water|sewer|صرف|تغذية|مياه")],
  ["fire", P("fire fight|firefight|\\bff\\b|حريق|(^|\\s)FF-?\\d{2,3}\\b"), P("sprinkler|fire|hydrant|رشاش|إطفاء|اطفاء")],
  // Low current (data, cameras, alarms) is drawn and priced with the electrical works.
  ["electrical", P("electric|كهرباء|low current|تيار خفيف|(^|\\s)(E|LC)-?\\d{2,3}\\b"), P("lighting|power|socket|إنارة|انارة|قوى|لوحة توزيع|cctv|data|network|fire alarm|كاميرات|شبكات|إنذار")],
  ["site", P("landscape|site plan|موقع عام|تنسيق|(^|\\s)(L|LS)-?\\d{2,3}\\b"), P("site|paving|irrigation|زراعة|رصف|(^|\\s)ري($|\\s)")],
  ["roads", P("\\broads?\\b|highway|infrastructure|طرق|بنية تحتية|(^|\\s)(C|CV|R)-?\\d{2,3}\\b"), P("asphalt|pavement|kerb|curb|manhole|storm|اسفلت|أسفلت|رصيف|مناهل|تصريف")],
];
const HVAC = /\bhvac\b|تكييف|duct|air condition|مجاري الهواء/i;

function count(re: RegExp, s: string): number {
  return (s.match(new RegExp(re.source, "gi")) ?? []).length;
}

const clean = (n: string) => String(n ?? "").replace(/\.[A-Za-z0-9]{2,5}$/, "").replace(/[_.]/g, " ");

export function disciplineScores(names: readonly string[]): Map<Discipline, number> {
  const text = names.map(clean);
  const scores = new Map<Discipline, number>();
  for (const [d, strong, weak] of PATTERNS) {
    let s = 0;
    for (const t of text) s += 3 * count(strong, t) + count(weak, t);
    scores.set(d, s);
  }
  const g = (d: Discipline) => scores.get(d) ?? 0;
  if ((g("plumbing") >= 3 || g("fire") >= 3) && !text.some((t) => HVAC.test(t))) scores.set("mechanical", Math.min(1, g("mechanical")));
  if (g("site") >= 3) scores.set("architecture", Math.min(1, g("architecture")));
  if (g("steel") >= 3) scores.set("structure", Math.min(2, g("structure")));
  return scores;
}

function top(scores: Map<Discipline, number>): [Discipline | null, number, number] {
  const list = [...scores].sort((a, b) => b[1] - a[1]);
  return [list[0]?.[0] ?? null, list[0]?.[1] ?? 0, list[1]?.[1] ?? 0];
}

// Item codes such as "E-101" scored by the pattern of each discipline.
export function discipline(names: readonly string[], itemCodes: readonly string[] = [], codePatterns?: ReadonlyMap<Discipline, RegExp>): Discipline | null {
  const [d, a, b] = top(disciplineScores(names));
  if (d && a >= 3 && a > 1.5 * b) return d;
  if (itemCodes.length >= 4) {
    const pats = codePatterns ?? new Map(PATTERNS.map(([k, strong]) => [k, strong] as [Discipline, RegExp]));
    const scores = new Map<Discipline, number>();
    for (const [k, re] of pats) scores.set(k, itemCodes.filter((c) => re.test(String(c))).length);
    const [cd, ca, cb] = top(scores);
    if (cd && ca >= 3 && ca > 2 * cb) return cd;
  }
  return null;
}
