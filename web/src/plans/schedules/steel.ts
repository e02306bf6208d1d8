// Steel section weights (kg/m) and painted surface (m² per metre) from a section's description.
export const STEEL_DENSITY = 7850;

export interface SteelSection { kgm: number; m2m: number; source: "table" | "computed" }

type Table = Record<number, [number, number]>;
const IPE: Table = {
  100: [8.1, 0.4], 120: [10.4, 0.475], 140: [12.9, 0.551], 160: [15.8, 0.623], 180: [18.8, 0.698], 200: [22.4, 0.768],
  220: [26.2, 0.848], 240: [30.7, 0.922], 270: [36.1, 1.04], 300: [42.2, 1.16], 330: [49.1, 1.25], 360: [57.1, 1.35],
  400: [66.3, 1.47], 450: [77.6, 1.61], 500: [90.7, 1.74], 550: [106, 1.88], 600: [122, 2.01],
};
const HEA: Table = {
  100: [16.7, 0.561], 120: [19.9, 0.677], 140: [24.7, 0.794], 160: [30.4, 0.906], 180: [35.5, 1.02], 200: [42.3, 1.14],
  220: [50.5, 1.26], 240: [60.3, 1.37], 260: [68.2, 1.48], 280: [76.4, 1.6], 300: [88.3, 1.72], 320: [97.6, 1.76],
  340: [105, 1.79], 360: [112, 1.83], 400: [125, 1.91], 450: [140, 2.01], 500: [155, 2.11],
};
const HEB: Table = {
  100: [20.4, 0.567], 120: [26.7, 0.686], 140: [33.7, 0.805], 160: [42.6, 0.918], 180: [51.2, 1.04], 200: [61.3, 1.15],
  220: [71.5, 1.27], 240: [83.2, 1.38], 260: [93, 1.5], 280: [103, 1.62], 300: [117, 1.73], 320: [127, 1.77],
  340: [134, 1.81], 360: [142, 1.85], 400: [155, 1.93], 450: [171, 2.03], 500: [187, 2.12],
};
const UPN: Table = {
  80: [8.64, 0.312], 100: [10.6, 0.372], 120: [13.4, 0.434], 140: [16, 0.489], 160: [18.8, 0.546], 180: [22, 0.611],
  200: [25.3, 0.661], 220: [29.4, 0.718], 240: [33.2, 0.775], 260: [37.9, 0.834], 280: [41.8, 0.89], 300: [46.2, 0.95],
};
const ANGLES: Record<string, number> = {
  "40X4": 2.42, "45X5": 3.38, "50X5": 3.77, "50X6": 4.47, "60X6": 5.42, "65X7": 6.83, "70X7": 7.38, "75X8": 8.99,
  "80X8": 9.63, "90X9": 12.2, "100X10": 15, "120X12": 21.6, "150X15": 33.8,
};
const TABLES: Record<string, Table> = { IPE, HEA, HEB, UPN };

export const COMMON_SECTIONS = {
  beamsAndColumns: ["HEB 200", "HEB 240", "HEB 300", "HEA 200", "HEA 300", "IPE 300", "IPE 400"],
  channelsAndSmallBeams: ["IPE 140", "IPE 160", "IPE 200", "UPN 120", "UPN 140", "UPN 160"],
  angles: ["L 50×5", "L 60×6", "L 75×8", "L 100×10"],
} as const;

const r2 = (v: number) => Math.round(v * 100) / 100;
const r3 = (v: number) => Math.round(v * 1000) / 1000;
const N = "(\\d+(?:\\.\\d+)?)";

export function steelSection(description: string): SteelSection | null {
  const d = String(description ?? "").toUpperCase().replace(/[×*]/g, "X").replace(/\s*X\s*/g, "X");
  let m = /\b(IPE|HEA|HEB|UPN)\s*-?\s*(\d{2,3})\b/.exec(d);
  if (m) {
    const row = TABLES[m[1]][Number(m[2])];
    return row ? { kgm: row[0], m2m: row[1], source: "table" } : null;
  }
  m = new RegExp(`\\bCHS\\s*${N}X${N}`).exec(d);
  if (m) {
    const dia = Number(m[1]), t = Number(m[2]);
    if (!(t > 0 && 2 * t < dia)) return null;
    return { kgm: r2(Math.PI * (t / 1000) * ((dia - t) / 1000) * STEEL_DENSITY), m2m: r3((Math.PI * dia) / 1000), source: "computed" };
  }
  m = new RegExp(`\\b(RHS|SHS)\\s*${N}X${N}(?:X${N})?`).exec(d);
  if (m) {
    const b = Number(m[2]);
    const h = m[4] !== undefined ? Number(m[3]) : b;
    const t = m[4] !== undefined ? Number(m[4]) : Number(m[3]);
    if (!(t > 0 && 2 * t < Math.min(b, h))) return null;
    const area = 2 * (b + h - 2 * t) * t - (4 - Math.PI) * 3 * t * t;
    return { kgm: r2((area / 1e6) * STEEL_DENSITY), m2m: r3((2 * (b + h) - (8 - 2 * Math.PI) * 2 * t) / 1000), source: "computed" };
  }
  m = new RegExp(`(?:^|[^A-Z])L\\s*${N}X${N}`).exec(d);
  if (m) {
    const a = Number(m[1]), t = Number(m[2]);
    const kgm = ANGLES[`${a}X${t}`];
    if (kgm === undefined) return null;
    return { kgm, m2m: r3((4 * a - 2 * t) / 1000), source: "table" };
  }
  return null;
}
