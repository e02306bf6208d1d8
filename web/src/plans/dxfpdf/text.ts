// Text of CAD entities as it is drawn on the PDF page: codes, keyboard-mapped Arabic SHX fonts, direction runs,
// and the display kinds of inserted blocks.
import { shxToArabic } from "../cad/text";
import { visualRuns, type Run } from "../dxfwrite/arabic";
export { visualRuns, type Run };

export const AR_SHX_FONT = /(arab|naskh|nask|kufi|farsi|thuluth|ruq|diwan|(^|[^a-z])ar([^a-z]|$)|_ar\.shx$|arb)/i;

// A style whose font is keyboard-mapped Arabic: a matching name that is an SHX file or has no extension.
export function isArShxFont(font: string): boolean {
  const f = font.trim();
  if (!AR_SHX_FONT.test(f)) return false;
  const ext = /\.([a-z0-9]+)$/i.exec(f);
  return !ext || ext[1].toLowerCase() === "shx";
}

// Text typed on a Latin keyboard for an Arabic SHX font looks like this: "hg" opening a word, or letter-punctuation-letter.
export function looksArShx(s: string): boolean {
  return /(^|\s)hg[a-z;'\[\],.`]/i.test(s) || /[a-z][;'\[\],.`][a-z]/i.test(s);
}

const SHX_DIFF: Record<string, string> = { x: "ء", X: "ء", n: "ى", N: "ى", ".": "ز", "~": "ذ", "?": "؟" };

export function shxArabic(s: string): string {
  let out = "";
  const chars = [...s];
  for (let i = 0; i < chars.length; i++) {
    const ch = chars[i];
    if ((ch === "." || ch === ",") && (i === 0 || chars[i - 1] === " ") && (i + 1 === chars.length || chars[i + 1] === " ")) {
      out += ch === "." ? "." : "و";
    } else out += SHX_DIFF[ch] ?? shxToArabic(ch);
  }
  return out;
}

function unicodeEscapes(s: string): string {
  return s.replace(/\\U\+([0-9a-fA-F]{4})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
}

function percentCodes(s: string): string {
  return s.replace(/%%(%|[cdpuo])/gi, (_, c: string) => {
    switch (c.toLowerCase()) {
      case "%": return "%";
      case "c": return "Ø";
      case "d": return "°";
      case "p": return "±";
      default: return "";
    }
  });
}

// MTEXT formatting: "\P" line breaks, "\~" spaces, stacked fractions, codes and braces removed.
function mtextPlain(s: string): string {
  let t = s.replace(/\\P/g, "\n").replace(/\\~/g, " ");
  t = t.replace(/\\S([^;]*?)[\^/#]([^;]*?);/g, (_, a, b) => `${a.trim()}/${b.trim()}`);
  t = t.replace(/\\[ACcFfHhQqTtWw][^;\\]*;/g, "").replace(/\\[LlOoKkNX]/g, "");
  t = t.replace(/\\([\\{}])/g, "\u0000$1").replace(/[{}]/g, "").replace(/\u0000/g, "");
  return t;
}

export function cadText(s: string, mtext: boolean): string[] {
  let t = percentCodes(unicodeEscapes(String(s ?? "")));
  if (mtext) t = mtextPlain(t);
  const lines = t.split("\n").map((l) => l.trim());
  while (lines.length && !lines[0]) lines.shift();
  while (lines.length && !lines[lines.length - 1]) lines.pop();
  return lines;
}

const ARROWS = /^_?(ArchTick|Oblique|Dot|DotSmall|DotBlank|Open|Open30|Open90|Closed|ClosedBlank|ClosedFilled|Small|None|Integral|Origin\d*|BoxFilled|BoxBlank|DatumFilled|DatumBlank)$/i;
const COPY = /^A\$C[0-9A-F]+$/i;

// Eight or more letters that no one would type as a name: too few vowels, or few vowels and a repeated three-letter group.
export function randomName(name: string): boolean {
  const letters = name.replace(/[^a-z]/gi, "");
  if (letters.length < 8 || letters.length < name.replace(/[\s_-]/g, "").length * 0.8) return false;
  const vowels = (letters.match(/[aeiou]/gi) ?? []).length / letters.length;
  if (vowels <= 0.2) return true;
  return vowels <= 0.3 && /(.{3}).*\1/i.test(letters);
}

export function blockKind(name: string): string | null {
  let n = String(name ?? "");
  const bound = /^.+?\$\d+\$(.+)$/.exec(n) ?? /^[^|]+\|(.+)$/.exec(n);
  if (bound) n = bound[1];
  n = n.trim();
  if (!n || n.startsWith("*") || COPY.test(n) || ARROWS.test(n) || /^(_?origin|base ?point|insbase)/i.test(n)) return null;
  n = n.replace(/-V\d+.*$/i, "").replace(/-\d{4,}-.*$/, "").trim();
  return n || null;
}

// A line's direction runs in display order; a line without right-to-left letters is one left-to-right run, as the
// full split would find.
export function displayRuns(line: string): Run[] {
  for (let i = 0; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if ((c >= 0x0590 && c <= 0x08ff) || (c >= 0xfb1d && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfeff)) return visualRuns(line);
  }
  return line ? [{ text: line, rtl: false }] : [];
}
