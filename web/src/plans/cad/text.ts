// DXF text clean-up and Arabic typed through keyboard-mapped SHX fonts.

const SHX_FONT = /^x-?ara?b(?!1)\w*(\.shx)?$/i;

export function isArabicShx(font: string | undefined): boolean {
  return !!font && SHX_FONT.test(font.trim());
}

const KEYS: Record<string, string> = {
  q: "ض", w: "ص", e: "ث", r: "ق", t: "ف", y: "غ", u: "ع", i: "ه", o: "خ", p: "ح", "[": "ج", "{": "ج", "]": "د", "}": "د",
  a: "ش", s: "س", d: "ي", f: "ب", g: "ل", h: "ا", j: "ت", k: "ن", l: "م", ";": "ك", ":": "ك", "'": "ط", '"': "ط",
  z: "ئ", x: "أ", c: "ؤ", v: "ر", b: "لا", n: "آ", m: "ة", ",": "و", ">": "ز", "/": "ظ", "`": "ذ",
};
const DROPPED = new Set(["?", "!", "@", "#", "$", "&", "^", "|", "~", "<"]);

export function shxToArabic(text: string): string {
  let out = "";
  for (const ch of text) {
    if (DROPPED.has(ch)) continue;
    out += KEYS[ch.toLowerCase()] ?? ch;
  }
  return out;
}

const PLAIN = /^\S(?:\S| (?=\S))*$/;

export function cleanText(raw: string): string {
  if (raw.indexOf("\\") < 0 && raw.indexOf("{") < 0 && raw.indexOf("}") < 0) return PLAIN.test(raw) ? raw : raw.replace(/\s+/g, " ").trim();
  return raw
    .replace(/\\P/g, " ")
    .replace(/\\[A-Za-z][^;\\]*;/g, " ")
    .replace(/\\[LlOoKk]/g, "")
    .replace(/[{}]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

// Text typed in an SHX font: codes and paragraph breaks go without spaces, a text wrapped whole in braces is unwrapped.
export function cleanShxText(raw: string): string {
  let s = raw.replace(/\\P/g, "").replace(/\\[A-Za-z][^;\\]*;/g, "").replace(/\\[LlOoKk]/g, "");
  if (s.startsWith("{") && s.endsWith("}")) s = s.slice(1, -1);
  return s.trim();
}

// The font named inline in an MTEXT ("\F" up to ";" or "|").
export function inlineFont(raw: string): string | undefined {
  const m = /\\[Ff]([^;|]*)[;|]/.exec(raw);
  return m ? m[1] : undefined;
}

export function readText(raw: string, styleFont: string | undefined): string {
  const font = inlineFont(raw) ?? styleFont;
  return isArabicShx(font) ? shxToArabic(cleanShxText(raw)) : cleanText(raw);
}
