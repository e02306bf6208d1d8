import { describe, expect, it } from "vitest";
import { readBack } from "../../quote/xlsx/readback.testing";
import { emptyState } from "../document";
import { ruleRoomRows } from "./hooks";
import { exportItems, storedMultiplier } from "./items";
import { itemsWorkbook, openingRows, openingsWorkbook, roomSheets, roomSheetsHtml, roomsWorkbook, writtenSize, type ScheduleContext } from "./schedules";
import { SAMPLE, SCALE } from "./testItems";

const ctx: ScheduleContext = {
  lang: "ar", company: "شركة البناء", project: "فيلا الرياض", drawing: "مسقط أرضي", date: "2026-12-31",
  divisionName: (id) => (id === "arch" ? "معماري" : id), sheetTitle: (p) => `لوحة ${p}`,
};
const items = () =>
  exportItems(SAMPLE, {
    scaleOf: () => SCALE,
    multiplierOf: storedMultiplier({ places: { bldgs: [], cur: null, folded: [], mult: { "فيلا|الأول": 3 } } }),
  });

// Values of a sheet row by row, as openpyxl sees them.
function rows(cells: Record<string, { v: unknown }>): Map<number, Map<string, unknown>> {
  const out = new Map<number, Map<string, unknown>>();
  for (const [ref, c] of Object.entries(cells)) {
    const [, col, row] = /^([A-Z]+)(\d+)$/.exec(ref)!;
    if (!out.has(Number(row))) out.set(Number(row), new Map());
    out.get(Number(row))!.set(col!, c.v);
  }
  return out;
}
const findRow = (r: Map<number, Map<string, unknown>>, col: string, v: unknown) => [...r].find(([, m]) => m.get(col) === v)?.[1];

// openpyxl and LibreOffice start as processes: slow when the whole suite runs at once
describe("take-off schedules read back with openpyxl", { timeout: 120_000 }, () => {
  it("items by place: quantities, multiplier, totals per unit, frozen header, right to left", async () => {
    const book = readBack(await itemsWorkbook(items(), ctx), true);
    const s = book.sheets[0]!;
    // LibreOffice opens it as the users would and sees the same rows
    const lo = book.recomputed!.find((r) => r[0] === "D1")!;
    expect([lo[1], lo[4], lo[7]]).toEqual(["باب خشب", "3", "3"]);
    expect(s.title).toBe("بنود الحصر");
    expect(s.rtl).toBe(true);
    expect(s.frozen).toMatch(/^A\d+$/);
    expect(s.widths.A).toBeCloseTo(12, 0);
    expect(s.widths.C).toBeCloseTo(48, 0);
    const r = rows(s.cells);
    const door = findRow(r, "A", "D1")!;
    // the excluded fourth position is not counted
    expect([door.get("E"), door.get("F"), door.get("G"), door.get("H"), door.get("I")]).toEqual([3, "عدد", null, 3, "لوحة 1"].map((x) => x ?? undefined));
    const lamp = findRow(r, "B", 'سبوت, "LED"')!;
    expect([lamp.get("E"), lamp.get("G"), lamp.get("H")]).toEqual([1, 3, 3]);
    const room = findRow(r, "B", "غرفة النوم")!;
    expect([room.get("D"), room.get("E"), room.get("F")]).toEqual(["معماري", 25, "م²"]);
    const wall = findRow(r, "B", "جدار بلوك")!;
    expect(wall.get("E")).toBe(12);
    expect(findRow(r, "A", "بلا مبنى ولا دور")).toBeDefined();
    const totals = [...r.values()].filter((m) => m.get("B") === "المجموع").map((m) => [m.get("F"), m.get("H")]);
    expect(totals).toEqual([["م²", 25], ["عدد", 3], ["عدد", 3], ["م.ط", 12]]);
  });

  it("doors and windows: doors first, sizes from the description, area and rooms", async () => {
    const all = items();
    const { doors, others } = openingRows(all);
    expect(doors.map((d) => d.item.code)).toEqual(["D1"]);
    expect(others.map((d) => d.item.code)).toEqual(["إنارة"]);
    const { bytes, types } = await openingsWorkbook(all, ctx);
    expect(types).toBe(2);
    const s = readBack(bytes).sheets[0]!;
    expect(s.title).toBe("الأبواب والنوافذ");
    const door = findRow(rows(s.cells), "A", "D1")!;
    // two of the three doors lie inside the room
    expect([door.get("D"), door.get("E"), door.get("F"), door.get("G"), door.get("H")]).toEqual([3, 0.9, 2.1, 5.67, "غرفة النوم ×2"]);
  });

  it.each([
    ["باب 90×210", { w: 0.9, h: 2.1 }],
    ["نافذة 1.2 x 1.5", { w: 1.2, h: 1.5 }],
    ["1,2*1,5", { w: 1.2, h: 1.5 }],
    ["بلاطة 2000×300", null],
    ["باب", null],
  ])("written size %s", (text, size) => {
    expect(writtenSize(text)).toEqual(size);
  });

  it("rooms: a bold room row, its derived rows and its counted items; the same in the printable sheets", async () => {
    const derived = () => [{ name: "سقف", unit: "م²", qty: 25, formula: "مساحة الغرفة نفسها." }, { name: "وزرة", unit: "م.ط", qty: 19.1 }];
    const all = items();
    const s = readBack(await roomsWorkbook(all, derived, ctx)).sheets[0]!;
    const r = [...rows(s.cells).values()];
    const head = r.findIndex((m) => m.get("B") === "غرفة النوم");
    expect([r[head]!.get("A"), r[head]!.get("C"), r[head]!.get("D"), r[head]!.get("E"), r[head]!.get("F")]).toEqual([1, "فيلا › الأرضي", "م²", 25, "الارتفاع 3 م"]);
    expect(s.cells[Object.keys(s.cells).find((k) => s.cells[k]!.v === "غرفة النوم")!]!.bold).toBe(true);
    expect(r.slice(head + 1).map((m) => [m.get("B"), m.get("E")])).toEqual([["سقف", 25], ["وزرة", 19.1], ["باب خشب", 2]]);
    const html = roomSheetsHtml(roomSheets(all, derived, "ar"), { ...ctx, project: "<b>x</b>" });
    expect(html).toContain("size:A4;margin:12mm");
    expect(html).toContain("&lt;b&gt;x&lt;/b&gt;");
    expect(html.match(/<section>/g)).toHaveLength(1);
  });

  it("rooms with the item quantity rules: ceiling, skirting and walls under the room, with their formulas", async () => {
    const state = { ...emptyState(), meas: SAMPLE, scales: new Map([[1, SCALE]]) };
    const s = readBack(await roomsWorkbook(items(), ruleRoomRows(state), ctx)).sheets[0]!;
    const r = [...rows(s.cells).values()];
    const head = r.findIndex((m) => m.get("B") === "غرفة النوم");
    expect(r.slice(head + 1, head + 4).map((m) => [m.get("B"), m.get("D"), m.get("E"), m.get("F")])).toEqual([
      ["غرفة النوم - سقف", "م²", 25, "مساحة الغرفة نفسها."],
      ["غرفة النوم - وزرة", "م.ط", 20, "المحيط 20 م − الأبواب 0 م"],
      ["غرفة النوم - جدران", "م²", 60, "المحيط 20 م × الارتفاع 3 م − فتحات 0 م²."],
    ]);
  });
});
