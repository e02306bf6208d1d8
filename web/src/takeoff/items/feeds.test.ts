import { beforeAll, describe, expect, it } from "vitest";
import { openPdf } from "../../plans/pdf/document";
import { makePdf, text } from "../../plans/testing/pdfFixtures";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { steelSection } from "../../plans/schedules";
import type { Meas } from "../document";
import { drawingSchedules, sectionOf } from "./feeds";
import { openingSizeOf } from "./quantity";
import { itemRows } from "./rows";

beforeAll(usePackagePdfjs);

describe("section facts for the item rows", () => {
  const ipe = steelSection("IPE 200")!;
  it.each([
    [{ id: "a", kind: "length", name: "جسور حديد IPE 200" }, { steel: { kgm: ipe.kgm, paint: ipe.m2m } }],
    [{ id: "b", kind: "length", name: "مجرى هواء", desc: "مجرى 600×400 مم" }, { duct: 2 }],
    [{ id: "c", kind: "length", name: "كمرة 30×60" }, { beam: { w: 0.3, h: 0.6, form: 1.5 } }],
    [{ id: "d", kind: "area", name: "بلاطة سقف خرساني 20 سم" }, { slab: 0.2, slabForm: true }],
    [{ id: "e", kind: "area", name: "بلاط أرضيات" }, null],
    [{ id: "f", kind: "count", name: "IPE 200" }, null],
  ] as const)("%j", (m, want) => {
    expect(sectionOf(m as unknown as Meas)).toEqual(want);
  });

  it("reach the rows: a steel beam gets the paint of its section", () => {
    // a centimetre a point: a 10 m beam
    const m: Meas = { id: "s", kind: "length", name: "جسور حديد IPE 200", lines: [{ page: 1, pts: [[0, 0], [1000, 0]] }] };
    const rows = itemRows(m, { scaleOf: () => 0.01, all: [m], mult: () => 1, section: sectionOf });
    expect(rows.map((r) => r.unit)).toEqual(expect.arrayContaining(["م²"]));
    expect(rows.find((r) => r.unit === "م²")!.qty).toBeCloseTo(10 * ipe.m2m, 2);
  });
});

describe("the schedules a drawing offers when it opens", () => {
  const Y = 800;
  const up = (s: string, x: number, y: number, size = 3) => `BT /F1 ${size} Tf 0 1 -1 0 ${x} ${Y - y} Tm (${s}) Tj ET\n`;
  const at = (s: string, x: number, y: number, size = 3) => text(s, x, Y - y, size);
  const doors = (codes: [string, string, string][]) => codes.map(([c, w, h], i) => at(c, 100 + 100 * i, 10, 5) + at(w, 100 + 100 * i, 60) + up(h, 80 + 100 * i, 50)).join("");
  // A footing schedule: marks in a column, length, width and depth in millimetres beside them.
  const footings = (rows: [string, string, string, string][], x = 100, y = 100) =>
    [at("MARK", x, y, 6), at("L (mm)", x + 60, y, 6), at("B (mm)", x + 120, y, 6), at("D (mm)", x + 180, y, 6),
      ...rows.map(([c, l, b, d], i) => at(c, x, y + 20 * (i + 1), 6) + at(l, x + 60, y + 20 * (i + 1), 6) + at(b, x + 120, y + 20 * (i + 1), 6) + at(d, x + 180, y + 20 * (i + 1), 6))].join("");

  it("reads the door and window schedule drawn on a sheet, and a door tagged with its code takes its size", async () => {
    const content = doors([["D1", "900", "2100"], ["D2", "800", "2100"], ["W1", "1500", "1200"]]);
    const doc = await openPdf(await makePdf([{ content: "1 w 10 10 m 500 10 l S" }, { content }]));
    const schedule = await drawingSchedules(doc, [1, 2]);
    expect(schedule.map((r) => [r.code, r.w, r.h])).toEqual([["D1", 0.9, 2.1], ["D2", 0.8, 2.1], ["W1", 1.5, 1.2]]);
    const cm = schedule.map((r) => ({ code: r.code, w: r.w * 100, h: r.h * 100 }));
    const door = { id: "x", kind: "count", name: "باب", qt: "dw", code: "D2" } as Meas;
    expect(openingSizeOf(door, cm)).toEqual({ w: 0.8, h: 2.1, dflt: false });
    expect(openingSizeOf(door, [])).toMatchObject({ dflt: true });
  });

  it("keeps the first sheet's row of a code and leaves rows without a size out", async () => {
    const doc = await openPdf(await makePdf([
      { content: doors([["D1", "900", "2100"], ["D2", "800", "2100"], ["W1", "1500", "1200"]]) },
      { content: doors([["d1", "1200", "2400"], ["W2", "1500", "1200"], ["W3", "1500", "1200"]]) },
    ]));
    expect((await drawingSchedules(doc, [1, 2])).map((r) => r.code)).toEqual(["D1", "D2", "W1", "W2", "W3"]);
  });

  it("reads a footing schedule from its table region when the sheet has no door schedule", async () => {
    const content = footings([["F1", "1500", "1500", "600"], ["F2", "1800", "1800", "600"], ["F-03", "2000", "2200", "700"]])
      + at("FOUNDATION PLAN", 400, 700, 10) + at("C1", 600, 300, 6);
    const doc = await openPdf(await makePdf([{ content }]));
    const rows = await drawingSchedules(doc, [1]);
    expect(rows.map((r) => [r.code, r.w, r.h, r.d])).toEqual([["F1", 1.5, 1.5, 0.6], ["F2", 1.8, 1.8, 0.6], ["F3", 2, 2.2, 0.7]]);
  });

  it("a table of two rows is not offered", async () => {
    const doc = await openPdf(await makePdf([{ content: footings([["F1", "1500", "1500", "600"], ["F2", "1800", "1800", "600"]]) }]));
    expect(await drawingSchedules(doc, [1])).toEqual([]);
  });
});
