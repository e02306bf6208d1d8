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

// MTEXT codes ("\\" a letter and up to ";"), "\\P" and braces become spaces, runs of white space one space; one pass.
export function cleanText(raw: string): string {
  let out = "";
  let from = 0;
  let space = true; // at the start, or after a space already written
  const n = raw.length;
  const flush = (to: number) => {
    if (to > from) {
      out += raw.slice(from, to);
      space = false;
    }
  };
  const blank = () => {
    if (!space) {
      out += " ";
      space = true;
    }
  };
  for (let i = 0; i < n; i++) {
    const c = raw.charCodeAt(i);
    if (c <= 32) {
      flush(i);
      blank();
      from = i + 1;
    } else if (c === 123 || c === 125) {
      flush(i);
      blank();
      from = i + 1;
    } else if (c === 92 && i + 1 < n) {
      const d = raw.charCodeAt(i + 1);
      const letter = (d >= 65 && d <= 90) || (d >= 97 && d <= 122);
      if (!letter) continue;
      flush(i);
      if (d === 80) {
        blank();
        i++;
      } else if (d === 76 || d === 108 || d === 79 || d === 111 || d === 75 || d === 107) {
        i++;
      } else {
        let j = i + 2;
        while (j < n && raw.charCodeAt(j) !== 59 && raw.charCodeAt(j) !== 92) j++;
        if (j < n && raw.charCodeAt(j) === 59) {
          blank();
          i = j;
        } else {
          from = i;
          continue;
        }
      }
      from = i + 1;
    }
  }
  flush(n);
  return space && out.endsWith(" ") ? out.slice(0, -1) : out;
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
