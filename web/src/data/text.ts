// The shared text tools: one Arabic-aware normaliser and the token, dimension
// and spec helpers built on it. Pricing, take-off, BOQ reading and
// analysis all compare texts through these, so they must agree everywhere.

const CACHE_LIMIT = 20_000;

function memo<T>(fn: (s: string) => T): (s: string) => T {
  let cache = new Map<string, T>();
  return (s: string) => {
    const hit = cache.get(s);
    if (hit !== undefined) return hit;
    const value = fn(s);
    if (cache.size >= CACHE_LIMIT) cache = new Map();
    cache.set(s, value);
    return value;
  };
}

const DIACRITICS = /[\u064B-\u0652\u0640]/g;
const ALEFS = /[إأآا]/g;
const NOT_WORD = /[^\p{L}\p{Nd}\s]/gu;

/** Arabic-Indic digits "٠"-"٩" to ASCII. */
export function asciiDigits(s: string): string {
  return s.replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660));
}

/** Letters folded the way every comparison in the program expects, punctuation kept. */
export function foldLetters(text: string): string {
  // Text from PDF drawings arrives in Arabic presentation forms; NFKC folds them.
  return asciiDigits(
    text
      .normalize('NFKC')
      .toLowerCase()
      .replace(DIACRITICS, '')
      .replace(ALEFS, 'ا')
      .replace(/ى/g, 'ي')
      .replace(/ة/g, 'ه'),
  );
}

function normaliseRaw(text: string): string {
  // A size typed "60×60" reads like "60x60".
  return foldLetters(text).replace(/(\d)\s*[×*]\s*(?=\d)/g, '$1x').replace(NOT_WORD, ' ').replace(/\s+/g, ' ').trim();
}

/** The shared normaliser: lower-case, Arabic letters folded, punctuation to blanks. */
export const normalise: (text: string) => string = memo(normaliseRaw);

// Made on first use: normalising compiles the Unicode pattern above, work the program's start does not need.
let stopWords: ReadonlySet<string> | null = null;
function isStopWord(word: string): boolean {
  stopWords ??= new Set(
    [
      'من', 'في', 'مع', 'و', 'او', 'الى', 'نوع', 'على', 'عن', 'ذلك', 'حسب', 'كل', 'جميع', 'مثل',
      'of', 'to', 'in', 'on', 'including', 'all', 'as', 'the', 'and', 'or', 'for', 'with', 'by', 'at', 'per',
    ].map(normaliseRaw),
  );
  return stopWords.has(word);
}

// Longest first, so "ements" wins over "s". "ies" becomes "y".
const SUFFIXES = ['ements', 'ement', 'ations', 'ation', 'ings', 'ing', 'ers', 'ies', 'ed', 'es', 's'];

function stem(word: string): string {
  if (word.length < 5 || !/^[a-z]+$/.test(word)) return word;
  for (const suffix of SUFFIXES) {
    if (!word.endsWith(suffix)) continue;
    const rest = word.slice(0, -suffix.length);
    if (rest.length < 4) continue;
    return suffix === 'ies' ? rest + 'y' : rest;
  }
  return word;
}

function tokensRaw(text: string): readonly string[] {
  const seen = new Set<string>();
  for (let word of normalise(text).split(' ')) {
    if (word.startsWith('ال') && word.length > 4) word = word.slice(2);
    if (word.length > 3 && word.endsWith('ه')) word = word.slice(0, -1);
    if (word.length <= 1 || isStopWord(word)) continue;
    seen.add(stem(word));
  }
  return [...seen];
}

/** Distinct words of a text, articles, stop words and English endings removed. */
export const tokens: (text: string) => readonly string[] = memo(tokensRaw);

/** |common tokens| / |all distinct tokens|. */
export function similarity(a: string, b: string): number {
  return tokenSimilarity(tokens(a), tokens(b));
}

export function tokenSimilarity(ta: readonly string[], tb: readonly string[]): number {
  if (ta.length === 0 || tb.length === 0) return 0;
  const setB = new Set(tb);
  let common = 0;
  for (const t of ta) if (setB.has(t)) common++;
  return common / (ta.length + tb.length - common);
}

/** Share of a's tokens found in b; 0 for a text of fewer than two tokens. */
export function containment(a: string, b: string): number {
  return tokenContainment(tokens(a), tokens(b));
}

export function tokenContainment(ta: readonly string[], tb: readonly string[]): number {
  if (ta.length < 2) return 0;
  const setB = new Set(tb);
  let found = 0;
  for (const t of ta) if (setB.has(t)) found++;
  return found / ta.length;
}

const NUM = String.raw`\d+(?:\.\d+)?`;
const SIZE = new RegExp(`(${NUM})\\s*[x×*]\\s*(${NUM})(?:\\s*[x×*]\\s*(${NUM}))?`, 'gi');
const UNIT_AFTER = new RegExp(`(${NUM})\\s*(سم|cm|ملم|مم|mm|انش|إنش|بوصه|بوصة|inch|")(?![\\p{L}\\d])`, 'giu');
const UNIT_NAMES: Record<string, string> = {
  سم: 'cm', cm: 'cm', مم: 'mm', ملم: 'mm', mm: 'mm',
  انش: 'in', إنش: 'in', بوصه: 'in', بوصة: 'in', inch: 'in', '"': 'in',
};

/** Shortest decimal form of a number written in the text ("060" -> "60", "1.50" -> "1.5"). */
export function shortNumber(s: string): string {
  return String(Number(s));
}

function dimensionsRaw(text: string): readonly string[] {
  const t = asciiDigits(text.normalize('NFKC')).replace(/٫/g, '.');
  const out = new Set<string>();
  for (const m of t.matchAll(SIZE)) {
    const nums = [m[1], m[2], m[3]].filter((x): x is string => x !== undefined).map(Number);
    nums.sort((a, b) => a - b);
    out.add(nums.map((n) => String(n)).join('x'));
  }
  for (const m of t.matchAll(UNIT_AFTER)) {
    out.add(shortNumber(m[1]!) + UNIT_NAMES[m[2]!.toLowerCase()]!);
  }
  return [...out];
}

/** Size tokens: "60x60" for 60×60, "20cm" for 20 سم. */
export const dimensions: (text: string) => readonly string[] = memo(dimensionsRaw);

/** Spec facts: key -> set of values. */
export type Specs = ReadonlyMap<string, ReadonlySet<string>>;

const AL = '(?:ال)?';
const VALUE = String.raw`\s*[:=]?\s*(\d+(?:\.\d+)?)`;
const SPEC_NUMBERS: readonly [string, RegExp][] = [
  ['fc', new RegExp(`(?:${AL}جهد|${AL}مقاومه\\s+${AL}ضغط|${AL}قوه\\s+${AL}كسر)${VALUE}`, 'g')],
  ['t', new RegExp(`(?:سماكه|سمك)${VALUE}`, 'g')],
  ['d', new RegExp(`قطر${VALUE}`, 'g')],
  ['g', new RegExp(`(?:درجه|(?<![a-z])grade|(?<![a-z])gr\\.?)${VALUE}`, 'g')],
  ['p', new RegExp(`(?:(?<!مقاومه\\s+${AL})ضغط|(?<![a-z])pn)${VALUE}`, 'g')],
];
const CLS = /(?<![a-z])c(\d{2})(?:\/\d{2})?(?!\d)/g;

// Order matters: the longer phrase is taken before the word it contains.
const ELEMENTS: readonly [string, RegExp][] = [
  ['footing', /قواعد|footing/],
  ['raft', /لبشه|raft/],
  ['neck', /رقاب/],
  ['column', /اعمده|عمود|column/],
  ['tie_beam', /ميده|ميدات|سملات|tie beam/],
  ['beam', /كمره|كمرات|جسور|beam/],
  ['ground_slab', /ارضيات|slab on grade/],
  ['slab', /سقف|بلاطه|slab/],
  ['wall', /حوائط|retaining wall|shear wall/],
  ['stair', /سلالم|stair/],
];

function add(map: Map<string, Set<string>>, key: string, value: string): void {
  let set = map.get(key);
  if (!set) map.set(key, (set = new Set()));
  set.add(value);
}

function specsRaw(text: string): Specs {
  const t = foldLetters(text).replace(/٫/g, '.');
  const out = new Map<string, Set<string>>();
  for (const [key, re] of SPEC_NUMBERS) for (const m of t.matchAll(re)) add(out, key, shortNumber(m[1]!));
  for (const m of t.matchAll(CLS)) add(out, 'cls', m[1]!);
  if (/خرسان|concrete/.test(t)) {
    if (/نظافه|blinding|lean concrete/.test(t)) add(out, 'el', 'blinding');
    else {
      let rest = t;
      for (const [name, re] of ELEMENTS) {
        const g = new RegExp(re.source, 'g');
        if (g.test(rest)) {
          add(out, 'el', name);
          rest = rest.replace(g, ' ');
        }
      }
    }
    if (/خرسانه\s+(?:عاديه|غير\s+مسلحه)|plain concrete|unreinforced/.test(t)) add(out, 'rf', 'pc');
    else if (/(?<!غير\s+)مسلحه|(?<!un)reinforced/.test(t)) add(out, 'rf', 'rc');
    if (/كبريتات|sulfate|sulphate|(?<![a-z])src(?![a-z])/.test(t)) add(out, 'sr', 'y');
  }
  return out;
}

/** Technical facts of a text (strength, class, thickness, diameter, grade, pressure, concrete element). */
export const specs: (text: string) => Specs = memo(specsRaw);

/** -1 when a shared key has no shared value, 1 when some key agreed, else 0. */
export function specAgreement(a: Specs, b: Specs): -1 | 0 | 1 {
  let compared = false;
  for (const [key, values] of a) {
    const other = b.get(key);
    if (!other) continue;
    compared = true;
    let shared = false;
    for (const v of values) if (other.has(v)) { shared = true; break; }
    if (!shared) return -1;
  }
  return compared ? 1 : 0;
}

const PRODUCT_CODE = /(?<![\p{L}\p{N}])[a-z]{1,4}\d{1,3}(?![\d.])/gu;

/** The normalised text without product-code-like tokens such as "D02" or "ab123". */
export const stripCodes: (text: string) => string = memo((text) =>
  normalise(asciiDigits(text.normalize('NFKC').toLowerCase()).replace(PRODUCT_CODE, ' ')),
);
