// Element codes and numbers as drawings write them: Arabic-Indic digits, "٫" as the point, "F-01" for F1.

export interface SheetText {
  s: string;
  x: number;
  y: number;
  h: number;
  // rotation in degrees
  r?: number;
}

export function asciiDigits(s: string): string {
  return s.replace(/[\u0660-\u0669\u06f0-\u06f9\u066b]/g, (ch) => {
    const c = ch.charCodeAt(0);
    if (c === 0x066b) return ".";
    return String(c >= 0x06f0 ? c - 0x06f0 : c - 0x0660);
  });
}

const CODE = /^([A-Za-z]{1,3})[-_. ]?(\d{1,3})([A-Za-z]?)$/;

// The element code of a text, normalised (F-01 -> F1), or null.
export function elementCode(text: string): string | null {
  const m = CODE.exec(asciiDigits(text).trim());
  if (!m) return null;
  return (m[1] + String(Number(m[2])) + m[3]).toUpperCase();
}

export function median(xs: readonly number[]): number {
  if (!xs.length) return 0;
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

export const letterCount = (s: string) => (s.match(/\p{L}/gu) ?? []).length;
