// Drawing scales are plain numbers N of 1:N; paper lengths are in points.
export const COMMON_SCALES = [10, 20, 25, 30, 40, 50, 60, 75, 80, 100, 125, 150, 200, 250, 300, 400, 500] as const;
export const MM_PER_PT = 25.4 / 72;
export const round1 = (v: number) => Math.round(v * 10) / 10;
export const isCommonScale = (n: number) => (COMMON_SCALES as readonly number[]).includes(n);

// Arabic-Indic and Eastern Arabic-Indic digits as ASCII, the Arabic decimal mark as a point.
export function asciiDigits(s: string): string {
  return s
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[\u06F0-\u06F9]/g, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/٫/g, ".");
}
