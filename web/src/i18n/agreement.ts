// Arabic number agreement for counted nouns and the English singular for a count of one.
// Texts are compiled once into segments, so a repeated text costs a cache hit and a join.

// One, two, 3-10, 11-99, other.
type Forms = readonly [string, string, string, string, string];

export const COUNTED_NOUNS: readonly Forms[] = [
  ["موضع واحد", "موضعان", "مواضع", "موضعاً", "موضع"],
  ["سعر واحد", "سعران", "أسعار", "سعراً", "سعر"],
  ["مشروع واحد", "مشروعان", "مشاريع", "مشروعاً", "مشروع"],
  ["مسار واحد", "مساران", "مسارات", "مساراً", "مسار"],
  ["جزء واحد", "جزءان", "أجزاء", "جزءاً", "جزء"],
  ["عنصر واحد", "عنصران", "عناصر", "عنصراً", "عنصر"],
  ["نوع واحد", "نوعان", "أنواع", "نوعاً", "نوع"],
  ["قطعة واحدة", "قطعتان", "قطع", "قطعة", "قطعة"],
  ["غرفة واحدة", "غرفتان", "غرف", "غرفة", "غرفة"],
  ["شكل واحد", "شكلان", "أشكال", "شكلاً", "شكل"],
  ["جدار واحد", "جداران", "جدران", "جداراً", "جدار"],
  ["بلاطة واحدة", "بلاطتان", "بلاطات", "بلاطة", "بلاطة"],
  ["عمود واحد", "عمودان", "أعمدة", "عموداً", "عمود"],
  ["كمرة واحدة", "كمرتان", "كمرات", "كمرة", "كمرة"],
  ["قاعدة واحدة", "قاعدتان", "قواعد", "قاعدة", "قاعدة"],
  ["خازوق واحد", "خازوقان", "خوازيق", "خازوقاً", "خازوق"],
  ["درج واحد", "درجان", "أدراج", "درجاً", "درج"],
  ["تغطية واحدة", "تغطيتان", "تغطيات", "تغطية", "تغطية"],
  ["لوح واحد", "لوحان", "ألواح", "لوحاً", "لوح"],
  ["حائط ستائري واحد", "حائطان ستائريان", "حوائط ستائرية", "حائطاً ستائرياً", "حائط ستائري"],
  ["جدار ستائري واحد", "جداران ستائريان", "جدران ستائرية", "جداراً ستائرياً", "جدار ستائري"],
  ["سعر جديد واحد", "سعران جديدان", "أسعار جديدة", "سعراً جديداً", "سعر جديد"],
  ["عنصر إنشائي واحد", "عنصران إنشائيان", "عناصر إنشائية", "عنصراً إنشائياً", "عنصر إنشائي"],
  ["عنصر آخر واحد", "عنصران آخران", "عناصر أخرى", "عنصراً آخر", "عنصر آخر"],
  ["شكل متكرر واحد", "شكلان متكرران", "أشكال متكررة", "شكلاً متكرراً", "شكل متكرر"],
  ["فتحة واحدة", "فتحتان", "فتحات", "فتحة", "فتحة"],
  ["فراغ واحد", "فراغان", "فراغات", "فراغاً", "فراغ"],
  ["باب واحد", "بابان", "أبواب", "باباً", "باب"],
  ["شباك واحد", "شباكان", "شبابيك", "شباكاً", "شباك"],
  ["نافذة واحدة", "نافذتان", "نوافذ", "نافذة", "نافذة"],
  ["علامة واحدة", "علامتان", "علامات", "علامة", "علامة"],
  ["صفحة واحدة", "صفحتان", "صفحات", "صفحة", "صفحة"],
  ["ضلع واحد", "ضلعان", "أضلاع", "ضلعاً", "ضلع"],
  ["سقف واحد", "سقفان", "أسقف", "سقفاً", "سقف"],
  ["قلبة واحدة", "قلبتان", "قلبات", "قلبة", "قلبة"],
  ["درابزين واحد", "درابزينان", "درابزينات", "درابزيناً", "درابزين"],
  ["منحدر واحد", "منحدران", "منحدرات", "منحدراً", "منحدر"],
  ["لوحة واحدة", "لوحتان", "لوحات", "لوحة", "لوحة"],
  ["يوم واحد", "يومان", "أيام", "يوماً", "يوم"],
  ["خط واحد", "خطان", "خطوط", "خطاً", "خط"],
  ["صف واحد", "صفان", "صفوف", "صفاً", "صف"],
  ["رمز واحد", "رمزان", "رموز", "رمزاً", "رمز"],
  ["ملف واحد", "ملفان", "ملفات", "ملفاً", "ملف"],
  ["سطر واحد", "سطران", "أسطر", "سطراً", "سطر"],
  ["مخطط واحد", "مخططان", "مخططات", "مخططاً", "مخطط"],
  ["نسخة واحدة", "نسختان", "نسخ", "نسخة", "نسخة"],
  ["صورة واحدة", "صورتان", "صور", "صورة", "صورة"],
  ["مرحلة واحدة", "مرحلتان", "مراحل", "مرحلة", "مرحلة"],
  ["مصدر واحد", "مصدران", "مصادر", "مصدراً", "مصدر"],
  ["ركن واحد", "ركنان", "أركان", "ركناً", "ركن"],
  ["رد واحد", "ردان", "ردود", "رداً", "رد"],
  ["مرة واحدة", "مرتان", "مرات", "مرة", "مرة"],
  ["ساعة واحدة", "ساعتان", "ساعات", "ساعة", "ساعة"],
  ["طبقة واحدة", "طبقتان", "طبقات", "طبقة", "طبقة"],
  ["نموذج واحد", "نموذجان", "نماذج", "نموذجاً", "نموذج"],
  ["منطقة واحدة", "منطقتان", "مناطق", "منطقة", "منطقة"],
  ["استفسار واحد", "استفساران", "استفسارات", "استفساراً", "استفسار"],
  ["إصدار واحد", "إصداران", "إصدارات", "إصداراً", "إصدار"],
  ["بند جديد واحد", "بندان جديدان", "بنود جديدة", "بنداً جديداً", "بند جديد"],
  ["بند مسعّر واحد", "بندان مسعّران", "بنود مسعّرة", "بنداً مسعّراً", "بند مسعّر"],
  ["موضع معدود واحد", "موضعان معدودان", "مواضع معدودة", "موضعاً معدوداً", "موضع معدود"],
  ["موضع مشابه واحد", "موضعان مشابهان", "مواضع مشابهة", "موضعاً مشابهاً", "موضع مشابه"],
  ["موضع مستبعد واحد", "موضعان مستبعدان", "مواضع مستبعدة", "موضعاً مستبعداً", "موضع مستبعد"],
  ["رد مستورد واحد", "ردان مستوردان", "ردود مستوردة", "رداً مستورداً", "رد مستورد"],
];

// After a preposition a count of two takes the genitive: "إلى لوحتين", "لـ بندين". "من" keeps its own rule.
const GENITIVE = ["إلى ", "في ", "على ", "عن ", "لـ ", "بـ "];
const genitiveDual = (two: string) => two.split(" ").map((w) => w.replace(/ان$/, "ين")).join(" ");

// The accusative ending is written both ways ("نوعاً", "نوعًا"); nouns are matched in the first.
const tanween = (text: string) => text.replace(/ًا/g, "اً");

const ITEM_FORM = "بنداً";

// Every recognisable written form of a noun, longest first so "حائط ستائري" wins over "حائط".
const NOUN_FORMS: ReadonlyArray<{ form: string; noun: Forms }> = (() => {
  const seen = new Map<string, Forms>();
  for (const noun of COUNTED_NOUNS) {
    // "بند" alone is the item rule's noun, never the first word of a longer one.
    const first = noun[0].split(" ")[0];
    for (const form of [noun[2], noun[3], noun[4], ...(first === "بند" ? [] : [first])]) if (!seen.has(form)) seen.set(form, noun);
  }
  return [...seen].map(([form, noun]) => ({ form, noun })).sort((a, b) => b.form.length - a.form.length);
})();

export const ENGLISH_PLURALS: ReadonlyMap<string, string> = (() => {
  const words = ("items points sheets days rooms prices pages shapes projects stages positions lines images analyses " +
    "steps parts columns areas windows types runs elements symbols sources places layers instances groups floors " +
    "edges duplicates drafts doors dimensions batches zones suggestions risers repeats renders queries quantities " +
    "pieces parties minutes methods messages footings codes changes rows files copies entries categories drawings " +
    "suppliers quotes hours months years cells walls openings counts components divisions units tools blocks slabs " +
    "beams piles stairs coverings plates").split(" ");
  const irregular: Record<string, string> = {
    analyses: "analysis", batches: "batch", parties: "party", queries: "query", quantities: "quantity",
    copies: "copy", entries: "entry", categories: "category",
  };
  return new Map(words.map((w) => [w, irregular[w] ?? w.slice(0, -1)]));
})();

export type Values = Readonly<Record<string, unknown>>;

type Segment =
  | string
  | { ph: string }
  | { ph: string; count: "item"; after: boolean; gen: boolean; written: string }
  | { ph: string; count: Forms; after: boolean; gen: boolean; written: string }
  | { ph: string; singular: string; written: string };

export type Compiled = readonly Segment[];

const PLACEHOLDER = /\{([^{}\s]+)\}/g;
const MIN = "من ";

function isArabicLetter(ch: string | undefined): boolean {
  if (ch === undefined) return false;
  const c = ch.charCodeAt(0);
  return c >= 0x0621 && c <= 0x064a;
}

// Cuts a text at its placeholders. `read` makes the segment of one placeholder and says where it starts and
// ends: a counted form next to it belongs to the segment.
type ReadPlaceholder = (name: string, at: number, end: number, last: number) => { seg: Segment; start: number; end: number };

function compileWith(text: string, read: ReadPlaceholder): Compiled {
  const out: Segment[] = [];
  let last = 0;
  for (const m of text.matchAll(PLACEHOLDER)) {
    const r = read(m[1], m.index, m.index + m[0].length, last);
    if (r.start > last) out.push(text.slice(last, r.start));
    out.push(r.seg);
    last = r.end;
  }
  if (last < text.length) out.push(text.slice(last));
  return out;
}

// Arabic: placeholders, and the counted forms that follow them.
export function compileArabic(text: string): Compiled {
  return compileWith(text, (name, at, end, last) => {
    let start = at;
    let seg: Segment = { ph: name };
    if (text.startsWith(" ", end)) {
      const rest = end + 1;
      // A preposition is a word of its own: "ضمن {n}" does not end in "من".
      const before = (p: string) => at >= last + p.length && text.startsWith(p, at - p.length) && !isArabicLetter(text[at - p.length - 1]);
      const after = before(MIN);
      const gen = !after && GENITIVE.some(before);
      const from = after ? at - MIN.length : at;
      const hit = NOUN_FORMS.find(({ form }) => {
        const written = text.slice(rest, rest + form.length);
        return tanween(written) === form && !isArabicLetter(text[rest + form.length]);
      });
      // A noun with its adjective ("بنداً جديداً") is longer than the item form and wins over it.
      if (text.startsWith(ITEM_FORM, rest) && !(hit && hit.form.length > ITEM_FORM.length)) {
        seg = { ph: name, count: "item", after, gen, written: text.slice(from, rest + ITEM_FORM.length) };
        end = rest + ITEM_FORM.length;
      } else if (hit) {
        seg = { ph: name, count: hit.noun, after, gen, written: text.slice(from, rest + hit.form.length) };
        end = rest + hit.form.length;
      }
      if ("written" in seg && seg.after) start = from;
    }
    return { seg, start, end };
  });
}

// English: placeholders, and "{n} items" that becomes "{n} item" for exactly 1.
export function compileEnglish(text: string): Compiled {
  return compileWith(text, (name, at, end) => {
    let seg: Segment = { ph: name };
    const word = /^ ([a-z]+)(?![A-Za-z])/.exec(text.slice(end, end + 24));
    const singular = word && ENGLISH_PLURALS.get(word[1]);
    if (word && singular) {
      seg = { ph: name, singular, written: text.slice(at, end + word[0].length) };
      end += word[0].length;
    }
    return { seg, start: at, end };
  });
}

function wholeNumber(value: string): number | null {
  const plain = value.replace(/,/g, "");
  return /^\d+$/.test(plain) ? Number(plain) : null;
}

function itemCount(n: number, shown: string, after: boolean, gen: boolean): string {
  if (after && n <= 2) return `${MIN}${shown} بند`;
  const d = n % 100;
  const prefix = after ? MIN : "";
  if (n === 1) return prefix + "بند واحد";
  if (n === 2) return prefix + (gen ? "بندين" : "بندان");
  if (d >= 3 && d <= 10) return `${prefix}${shown} بنود`;
  if (d >= 11 && d <= 99) return `${prefix}${shown} بنداً`;
  return `${prefix}${shown} بند`;
}

function nounCount(noun: Forms, n: number, shown: string, after: boolean, gen: boolean): string {
  if (after && n <= 2) return `${MIN}${shown} ${noun[4]}`;
  const d = n % 100;
  const prefix = after ? MIN : "";
  if (n === 1) return prefix + noun[0];
  if (n === 2) return prefix + (gen ? genitiveDual(noun[1]) : noun[1]);
  if (d >= 3 && d <= 10) return `${prefix}${shown} ${noun[2]}`;
  if (d >= 11 && d <= 99) return `${prefix}${shown} ${noun[3]}`;
  return `${prefix}${shown} ${noun[4]}`;
}

const own = Object.prototype.hasOwnProperty;

export function fill(compiled: Compiled, values: Values): string {
  let s = "";
  for (const seg of compiled) {
    if (typeof seg === "string") {
      s += seg;
      continue;
    }
    if (!own.call(values, seg.ph)) {
      s += "written" in seg ? seg.written : `{${seg.ph}}`;
      continue;
    }
    const shown = String(values[seg.ph]);
    if ("singular" in seg) {
      s += shown.replace(/,/g, "") === "1" ? `${shown} ${seg.singular}` : seg.written.replace(`{${seg.ph}}`, shown);
    } else if ("count" in seg) {
      const n = wholeNumber(shown);
      if (n === null) s += seg.written.replace(`{${seg.ph}}`, shown);
      else s += seg.count === "item" ? itemCount(n, shown, seg.after, seg.gen) : nounCount(seg.count, n, shown, seg.after, seg.gen);
    } else {
      s += shown;
    }
  }
  return s;
}

const arabicCache = new Map<string, Compiled>();

// An Arabic text with its counted nouns agreeing with their numbers, for texts that stay Arabic in either
// interface language (what the service is told about a drawing).
export function arabicCounts(text: string, values: Values): string {
  let c = arabicCache.get(text);
  if (!c) arabicCache.set(text, (c = compileArabic(text)));
  return fill(c, values);
}
