import { describe, expect, it } from "vitest";
import { BUILT_IN_TYPES } from "../../plans/rooms";
import { rectPoly } from "../measure/shapes";
import { ceilingHeight, ceilingOf, isRoomLabel, joinRuns, placeName, roomNames, type NameText } from "./naming";

const T = (s: string, x: number, y: number, h = 10, w = s.length * h * 0.6): NameText => ({ s, x, y, w, h });

describe("room labels", () => {
  it.each([
    ["BR-12", true], ["FFL +0.15", false], ["KITCHEN", true], ["غرفة نوم", true], ["12.5 m²", false], ["م² 14", false],
    ["+3.20", false], ["350 cm", false], ["2400", false], ["A", false], ["LVL 2", false], ["FLAT", true], ["WC", false],
    ["MASTER BEDROOM WITH A VERY LONG NAME OVER FORTY", false], ["- LIVING -", true], ["SSL", false], ["منسوب +3.00", false],
  ])("%s qualifies: %s", (s, want) => {
    expect(isRoomLabel(s)).toBe(want);
  });

  it("joins runs of one line and keeps lines apart", () => {
    const runs = joinRuns([T("MASTER", 0, 100), T("BEDROOM", 40, 101), T("4.2 m²", 0, 130)]);
    expect(runs.map((r) => r.s)).toEqual(["MASTER BEDROOM", "4.2 m²"]);
    // A gap of more than 3 text heights keeps two runs apart.
    expect(joinRuns([T("LIVING", 0, 100), T("DINING", 200, 100)]).map((r) => r.s)).toEqual(["LIVING", "DINING"]);
  });

  it("counts one name per group of nearby labels and each spelling once", () => {
    const room = rectPoly([0, 0], [400, 300]);
    const texts = [T("BEDROOM", 20, 50, 14), T("BR-1", 20, 70, 8), T("KITCHEN", 250, 250), T("12 m²", 30, 90), T("OUTSIDE", 600, 50)];
    expect(roomNames(texts, room, 60)).toEqual(["BEDROOM", "KITCHEN"]);
    expect(roomNames([T("W.C", 20, 50), T("WC.", 300, 250)], room, 60)).toEqual([]);
    expect(roomNames([T("BATH-1", 20, 50), T("BATH 1", 300, 250)], room, 60)).toEqual(["BATH-1"]);
  });

  it("names a room with a default name, else its shape, and takes the type the name points to", () => {
    expect(placeName("MASTER BEDROOM", "مساحة 3", undefined, BUILT_IN_TYPES)).toMatchObject({ itemName: "MASTER BEDROOM", type: { id: "bed" } });
    expect(placeName("KITCHEN", "Room 2", "مطبخ", BUILT_IN_TYPES)).toEqual({ itemName: "KITCHEN" });
    expect(placeName("STORE", "تشطيب الدور الأول", undefined, BUILT_IN_TYPES)).toEqual({ shapeName: "STORE" });
  });
});

describe("ceiling heights", () => {
  it.each([
    ["CEILING HT: 2700", 2.7], ["ارتفاع السقف 3.20 م", 3.2], ["C.H = +300", null], ["C.H = +3.00", 3], ["C.H 2800", 2.8], ["clg ht 3.5m", 3.5], ["F.C.L 280cm", 2.8],
    ["ارتفاع الدور: ٣٫٠٠", 3], ["CEILING HEIGHT 15000", null], ["CEILING HT 1.2", null], ["LIVING 3.20", null],
  ])("%s gives %s", (s, want) => {
    expect(ceilingOf(s)).toBe(want);
  });

  it("reads the room's own text first, else the one value on the sheet", () => {
    const room = rectPoly([0, 0], [100, 100]);
    expect(ceilingHeight([T("C.H 2.8", 10, 50, 5), T("C.H 3.0", 300, 50, 5)], room)).toBe(2.8);
    expect(ceilingHeight([T("C.H 3.0", 300, 50, 5)], room)).toBe(3);
    expect(ceilingHeight([T("C.H 3.0", 300, 50, 5), T("C.H 2.6", 500, 50, 5)], room)).toBeNull();
  });
});
