// Splitting the technical text the service wrote into a short spec and a note.

const MAX = 90;
const CLAUSE_MAX = 60;

const DRAWING_TALK = /غير مقروء|غير واضح|اللوحة|المخطط|يظهر|يوجد|جدول|راجع|افتراض|قراءة|ربما|قد يكون|not legible|unclear|shown|drawing|sheet|assum/i;

function ascii(s: string): string {
  return s.replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660)).replace(/٫/g, ".");
}

const N = String.raw`(\d+(?:\.\d+)?)`;
const MPA = new RegExp(`${N}\\s*(?:mpa|n\\/mm2|n\\/mm²|ميجا\\s*باسكال|ميغا\\s*باسكال|ميجاباسكال|ميغاباسكال)`, "gi");
const YIELD = /yield|fy(?![a-z])|خضوع/i;
const KG_CM2 = new RegExp(`${N}\\s*(?:كجم|كغ|kg)\\s*\\/\\s*(?:سم|cm)\\s*(?:²|2)`, "gi");
const SULPHATE = /مقاوم[ةه]? للكبريتات|كبريتات|sulphate|sulfate|(?<![a-z])src(?![a-z])/i;
const SECTION = new RegExp(`${N}\\s*[x×*]\\s*${N}(?:\\s*(mm|cm|m|مم|ملم|سم|م)(?![\\p{L}]))?`, "giu");
const THICK = new RegExp(`(?:سماك[ةه]|سمك|thickness|thk\\.?)\\s*[:=]?\\s*${N}\\s*(mm|cm|مم|ملم|سم)?`, "gi");
const DIAMETER = new RegExp(`(?:قطر|ø|φ|(?<![a-z])dia\\.?|diameter)\\s*${N}\\s*(?:mm|مم|ملم)?|${N}\\s*(?:mm|مم|ملم)\\s*(?:قطر|dia)`, "gi");

function num(s: string): string {
  return String(Number(s));
}

/** The technical facts of a text, in a fixed order and without repeats. */
export function technicalFacts(text: string): string[] {
  const t = ascii(text);
  const out: string[] = [];
  const add = (f: string) => {
    if (!out.includes(f)) out.push(f);
  };
  for (const m of t.matchAll(MPA)) {
    const n = Number(m[1]);
    if (n >= 200 && YIELD.test(t)) add(`إجهاد خضوع ${num(m[1]!)} ميجا باسكال`);
    else if (n < 100) add(`مقاومة خرسانة ${num(m[1]!)} ميجا باسكال`);
    else add(`${num(m[1]!)} ميجا باسكال`);
  }
  for (const m of t.matchAll(KG_CM2)) add(`${num(m[1]!)} كجم/سم²`);
  if (SULPHATE.test(t)) add("مقاوم للكبريتات");
  for (const m of t.matchAll(SECTION)) add(`${num(m[1]!)}×${num(m[2]!)}${m[3] ? " " + m[3] : ""}`);
  for (const m of t.matchAll(THICK)) add(`سماكة ${num(m[1]!)}${m[2] ? " " + m[2] : ""}`);
  for (const m of t.matchAll(DIAMETER)) add(`قطر ${num((m[1] ?? m[2])!)} مم`);
  return out;
}

function cutToWord(s: string, max: number): string {
  if (s.length <= max) return s;
  const cut = s.slice(0, max);
  const space = cut.lastIndexOf(" ");
  return (space > 0 ? cut.slice(0, space) : cut).replace(/[\s،,]+$/, "");
}

export interface SplitSpec {
  spec: string;
  /** The original text when the spec was shortened, else "". */
  note: string;
}

/** A short spec for the line, and the service's long wording kept as a note. */
export function splitSpec(raw: unknown): SplitSpec {
  const original = typeof raw === "string" ? raw.trim() : "";
  const text = ascii(original);
  if (text.length <= MAX && !DRAWING_TALK.test(text)) return { spec: text, note: "" };
  let spec = technicalFacts(text).join("، ");
  if (!spec) {
    spec = text
      .split(/[.،,;؛:!?\n()]+|\s[-–]\s/)
      .map((c) => c.trim())
      .filter((c) => c && c.length <= CLAUSE_MAX && !DRAWING_TALK.test(c))
      .join("، ");
  }
  return { spec: cutToWord(spec, MAX), note: original };
}
