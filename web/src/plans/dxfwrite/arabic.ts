// Arabic for text entities of CAD files and for PDF text runs: contextual presentation forms and visual order,
// because CAD readers neither shape nor reorder what a TEXT entity holds.

// letter -> [isolated, final, initial, medial]; two forms only for letters that do not join the next one
const FORMS: Record<number, number[]> = {
  0x0621: [0xfe80], 0x0622: [0xfe81, 0xfe82], 0x0623: [0xfe83, 0xfe84], 0x0624: [0xfe85, 0xfe86],
  0x0625: [0xfe87, 0xfe88], 0x0626: [0xfe89, 0xfe8a, 0xfe8b, 0xfe8c], 0x0627: [0xfe8d, 0xfe8e],
  0x0628: [0xfe8f, 0xfe90, 0xfe91, 0xfe92], 0x0629: [0xfe93, 0xfe94], 0x062a: [0xfe95, 0xfe96, 0xfe97, 0xfe98],
  0x062b: [0xfe99, 0xfe9a, 0xfe9b, 0xfe9c], 0x062c: [0xfe9d, 0xfe9e, 0xfe9f, 0xfea0], 0x062d: [0xfea1, 0xfea2, 0xfea3, 0xfea4],
  0x062e: [0xfea5, 0xfea6, 0xfea7, 0xfea8], 0x062f: [0xfea9, 0xfeaa], 0x0630: [0xfeab, 0xfeac], 0x0631: [0xfead, 0xfeae],
  0x0632: [0xfeaf, 0xfeb0], 0x0633: [0xfeb1, 0xfeb2, 0xfeb3, 0xfeb4], 0x0634: [0xfeb5, 0xfeb6, 0xfeb7, 0xfeb8],
  0x0635: [0xfeb9, 0xfeba, 0xfebb, 0xfebc], 0x0636: [0xfebd, 0xfebe, 0xfebf, 0xfec0], 0x0637: [0xfec1, 0xfec2, 0xfec3, 0xfec4],
  0x0638: [0xfec5, 0xfec6, 0xfec7, 0xfec8], 0x0639: [0xfec9, 0xfeca, 0xfecb, 0xfecc], 0x063a: [0xfecd, 0xfece, 0xfecf, 0xfed0],
  0x0641: [0xfed1, 0xfed2, 0xfed3, 0xfed4], 0x0642: [0xfed5, 0xfed6, 0xfed7, 0xfed8], 0x0643: [0xfed9, 0xfeda, 0xfedb, 0xfedc],
  0x0644: [0xfedd, 0xfede, 0xfedf, 0xfee0], 0x0645: [0xfee1, 0xfee2, 0xfee3, 0xfee4], 0x0646: [0xfee5, 0xfee6, 0xfee7, 0xfee8],
  0x0647: [0xfee9, 0xfeea, 0xfeeb, 0xfeec], 0x0648: [0xfeed, 0xfeee], 0x0649: [0xfeef, 0xfef0],
  0x064a: [0xfef1, 0xfef2, 0xfef3, 0xfef4],
  0x067e: [0xfb56, 0xfb57, 0xfb58, 0xfb59], 0x0686: [0xfb7a, 0xfb7b, 0xfb7c, 0xfb7d], 0x0698: [0xfb8a, 0xfb8b],
  0x06a9: [0xfb8e, 0xfb8f, 0xfb90, 0xfb91], 0x06af: [0xfb92, 0xfb93, 0xfb94, 0xfb95], 0x06cc: [0xfbfc, 0xfbfd, 0xfbfe, 0xfbff],
};
// lam followed by alef madda, hamza above, hamza below, plain alef: [isolated, final]
const LAM_ALEF: Record<number, number[]> = { 0x0622: [0xfef5, 0xfef6], 0x0623: [0xfef7, 0xfef8], 0x0625: [0xfef9, 0xfefa], 0x0627: [0xfefb, 0xfefc] };
const TATWEEL = 0x0640;

const isMark = (c: number) => (c >= 0x064b && c <= 0x065f) || c === 0x0670 || (c >= 0x06d6 && c <= 0x06ed);
const joinsNext = (c: number) => c === TATWEEL || (FORMS[c]?.length ?? 0) === 4;
const joinsPrev = (c: number) => c === TATWEEL || (FORMS[c]?.length ?? 0) >= 2;

export const hasArabic = (s: string) => /[\u0600-\u06ff\u0750-\u077f\ufb50-\ufdff\ufe70-\ufeff]/.test(s);

// Logical text -> the same text in presentation forms (still logical order); diacritics are dropped.
export function shapeArabic(text: string): string {
  const cs = [...text].map((ch) => ch.codePointAt(0)!).filter((c) => !isMark(c));
  let out = "";
  for (let i = 0; i < cs.length; i++) {
    const c = cs[i];
    const prev = i > 0 ? cs[i - 1] : 0;
    const joinedBefore = i > 0 && joinsNext(prev);
    if (c === 0x0644 && LAM_ALEF[cs[i + 1]]) {
      out += String.fromCodePoint(LAM_ALEF[cs[i + 1]][joinedBefore ? 1 : 0]);
      i++;
      continue;
    }
    const f = FORMS[c];
    if (!f) {
      out += String.fromCodePoint(c);
      continue;
    }
    const next = i + 1 < cs.length ? cs[i + 1] : 0;
    const joinedAfter = f.length === 4 && joinsPrev(next);
    const before = joinedBefore && f.length >= 2;
    const form = before ? (joinedAfter ? 3 : 1) : joinedAfter ? 2 : 0;
    out += String.fromCodePoint(f[form] ?? f[0]);
  }
  return out;
}

export interface Run { text: string; rtl: boolean }

const MIRROR: Record<string, string> = { "(": ")", ")": "(", "[": "]", "]": "[", "{": "}", "}": "{", "<": ">", ">": "<", "«": "»", "»": "«" };
const isRtlChar = (c: number) => (c >= 0x0590 && c <= 0x08ff) || (c >= 0xfb1d && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfeff);
const isDigit = (c: number) => (c >= 48 && c <= 57) || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06f0 && c <= 0x06f9);
const isLtrChar = (ch: string) => /\p{L}/u.test(ch);

// Text split into direction runs in display order (left to right on the page). The base direction is that of the first
// strong character; digits with ".", ",", ":" or "/" between them stay one left-to-right run; a neutral character takes
// its neighbours' direction when they agree, else the base direction.
export function visualRuns(text: string): Run[] {
  const chars = [...text];
  const n = chars.length;
  // 1 rtl, 2 ltr, 0 neutral
  const d = new Int8Array(n);
  for (let i = 0; i < n; i++) {
    const c = chars[i].codePointAt(0)!;
    d[i] = isRtlChar(c) && !isDigit(c) ? 1 : isDigit(c) || isLtrChar(chars[i]) ? 2 : 0;
  }
  for (let i = 1; i + 1 < n; i++) {
    if (d[i] === 0 && ".,:/".includes(chars[i]) && isDigit(chars[i - 1].codePointAt(0)!) && isDigit(chars[i + 1].codePointAt(0)!)) d[i] = 2;
  }
  let base = 0;
  for (let i = 0; i < n && !base; i++) if (d[i]) base = d[i];
  if (!base) base = 2;
  const r = Int8Array.from(d);
  for (let i = 0; i < n; i++) {
    if (d[i]) continue;
    let j = i;
    while (j < n && d[j] === 0) j++;
    const before = i > 0 ? d[i - 1] : 0;
    const after = j < n ? d[j] : 0;
    const v = before && before === after ? before : base;
    for (let k = i; k < j; k++) r[k] = v;
    i = j - 1;
  }
  const runs: Run[] = [];
  for (let i = 0; i < n; ) {
    let j = i;
    while (j < n && r[j] === r[i]) j++;
    const rtl = r[i] === 1;
    const part = chars.slice(i, j);
    runs.push({ text: rtl ? part.reverse().map((ch) => MIRROR[ch] ?? ch).join("") : part.join(""), rtl });
    i = j;
  }
  return base === 1 ? runs.reverse() : runs;
}

// What a CAD program without shaping or bidirectional support must be given to show the text right.
export function cadVisual(text: string): string {
  if (!hasArabic(text)) return text;
  return visualRuns(shapeArabic(text)).map((r) => r.text).join("");
}
