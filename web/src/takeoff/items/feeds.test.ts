import { beforeAll, describe, expect, it } from "vitest";
import { openPdf } from "../../plans/pdf/document";
import { makePdf, text } from "../../plans/testing/pdfFixtures";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { steelSection } from "../../plans/schedules";
import type { Meas } from "../document";
import { drawingSchedule, scheduleRows, sectionOf } from "./feeds";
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

describe("the opening schedules of a drawing", () => {
  it("keeps the first sheet's row of a code, in cm, and leaves rows without a size out", () => {
    expect(scheduleRows([
      { code: "D1", w: 0.9, h: 2.1, desc: "باب خشب", qty: 4 },
      { code: "d1", w: 1.2, h: 2.4, desc: "", qty: 1 },
      { code: "W1", w: 0, h: 1.2, desc: "", qty: 0 },
      { code: "W2", w: 1.5, h: 1.2, desc: " ", qty: 0 },
    ])).toEqual([{ code: "D1", w: 90, h: 210, desc: "باب خشب" }, { code: "W2", w: 150, h: 120 }]);
  });

  it("reads the schedule drawn on a sheet, and a door tagged with its code takes its size", async () => {
    const Y = 800;
    const up = (s: string, x: number, y: number, size = 3) => `BT /F1 ${size} Tf 0 1 -1 0 ${x} ${Y - y} Tm (${s}) Tj ET\n`;
    const at = (s: string, x: number, y: number, size = 3) => text(s, x, Y - y, size);
    const content = [
      at("D1", 100, 10, 5), at("D2", 200, 10, 5), at("W1", 300, 10, 5),
      at("900", 100, 60), up("2100", 80, 50), at("800", 200, 60), up("2100", 180, 50), at("1500", 300, 60), up("1200", 280, 50),
    ].join("");
    const doc = await openPdf(await makePdf([{ content: "1 w 10 10 m 500 10 l S" }, { content }]));
    const schedule = await drawingSchedule(doc, [1, 2]);
    expect(schedule).toEqual([{ code: "D1", w: 90, h: 210 }, { code: "D2", w: 80, h: 210 }, { code: "W1", w: 150, h: 120 }]);
    const door = { id: "x", kind: "count", name: "باب", qt: "dw", code: "D2" } as Meas;
    expect(openingSizeOf(door, schedule)).toEqual({ w: 0.8, h: 2.1, dflt: false });
    expect(openingSizeOf(door, [])).toMatchObject({ dflt: true });
  });
});
