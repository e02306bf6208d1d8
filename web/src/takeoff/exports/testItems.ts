// A small drawing's take-off used by the export tests: two floors, a room, doors, a wall run.
import type { Meas } from "../document";

export const SCALE = 100;
// 1 point at 1:100 is 0.0352778 m; 283.4646 points are 10 m.
export const TEN_M = 283.4646;

export const ROOM: Meas = {
  id: "mroom", name: "غرفة النوم", kind: "area", color: "#2563eb", bldg: "فيلا", floor: "الأرضي", division: "arch",
  derive: { ceil: true, skirt: true, walls: true, h: 3 },
  areas: [{ page: 1, poly: [[100, 100], [100 + TEN_M / 2, 100], [100 + TEN_M / 2, 100 + TEN_M / 2], [100, 100 + TEN_M / 2]] }],
};

export const DOORS: Meas = {
  id: "mdoor", name: "باب خشب", code: "D1", desc: "باب خشب 90×210", kind: "count", color: "#dc2626", bldg: "فيلا", floor: "الأرضي", mk: "ci",
  hits: [
    { page: 1, cx: 120, cy: 120, box: [115, 115, 125, 125] },
    { page: 1, cx: 130, cy: 130, box: [125, 125, 135, 135], quad: [[125, 130], [130, 125], [135, 130], [130, 135]] },
    { page: 1, cx: 500, cy: 500, box: [495, 495, 505, 505] },
    { page: 2, cx: 50, cy: 60, box: [45, 55, 55, 65] },
  ],
  off: [3],
};

export const LAMPS: Meas = {
  id: "mlamp", name: "سبوت, \"LED\"", code: "إنارة", kind: "count", color: "tomato", bldg: "فيلا", floor: "الأول",
  hits: [{ page: 2, cx: 200, cy: 220, box: [195, 215, 205, 225] }],
};

export const WALL: Meas = {
  id: "mwall", name: "جدار بلوك", code: "w-20 ext", kind: "length", color: "#16a34a",
  lines: [{ page: 1, pts: [[0, 0], [TEN_M, 0], [TEN_M, TEN_M / 5]] }],
};

export const SAMPLE: Meas[] = [ROOM, DOORS, LAMPS, WALL];
