import { describe, expect, it } from "vitest";
import { BUILT_IN_TYPES, itemQuantity, openingSize, roomTypeOf, type RoomType } from "./types";

describe("room types", () => {
  const custom: RoomType = { id: "c:1", name: "غرفة نوم رئيسية", h: 3.2, floor: "باركيه", items: [] };
  it.each([
    ["MASTER BEDROOM", BUILT_IN_TYPES, "bed"],
    ["غرفة نوم ١", BUILT_IN_TYPES, "bed"],
    ["W.C", BUILT_IN_TYPES, "bath"],
    ["دورة مياه", BUILT_IN_TYPES, "bath"],
    ["Family Hall", BUILT_IN_TYPES, "majlis"],
    ["ENTRANCE LOBBY", BUILT_IN_TYPES, "corridor"],
    ["Kitchenette", BUILT_IN_TYPES, "kitchen"],
    ["غرفة نوم رئيسية", [...BUILT_IN_TYPES, custom], "c:1"],
    ["BEDSIDE STORE", BUILT_IN_TYPES, null],
    ["STORE", BUILT_IN_TYPES, null],
  ])("%s is %s", (label, types, id) => {
    expect(roomTypeOf(label, types)?.id ?? null).toBe(id);
  });

  const room = { area: 12, perim: 14, h: 3, openings: [{ n: 1, w: 0.9, h: 2.1, sill: 0 }, { n: 2, w: 1.2, h: 1.2, sill: 1 }] };
  it.each([
    ["a 0-2.4 band takes the door and the part of the windows inside the band", { name: "سيراميك", basis: "walls", from: 0, to: 2.4 }, 14 * 2.4 - 1.89 - 2 * 1.2 * 1.2],
    ["a band from 2.4 runs to the room height, above the door and windows", { name: "دهان", basis: "walls", from: 2.4 }, 14 * 0.6],
    ["skirting named وزرة deducts the door", { name: "وزرة", basis: "perim" }, 14 - 0.9],
    ["an item named paint does not", { name: "paint", basis: "perim" }, 14],
    ["an area item with a factor", { name: "بلاط", basis: "area", factor: 1.15 }, 13.8],
    ["a factor of 0 counts as 1", { name: "بلاط", basis: "area", factor: 0 }, 12],
  ] as const)("%s", (_, item, want) => {
    expect(itemQuantity(item, room)).toBeCloseTo(want, 2);
  });

  it("deducts 1.89 m² for one 0.9 x 2.1 door from a 0-2.4 band", () => {
    const item = { name: "x", basis: "walls", from: 0, to: 2.4 } as const;
    expect(itemQuantity(item, { area: 9, perim: 12, h: 3 }) - itemQuantity(item, { area: 9, perim: 12, h: 3, openings: [{ n: 1, w: 0.9, h: 2.1, sill: 0 }] })).toBeCloseTo(1.89, 6);
  });

  it.each([
    ["باب 90×210", { w: 0.9, h: 2.1, known: true }],
    ["W2 1.5x1.2", { w: 1.5, h: 1.2, known: true }],
    ["نافذة", { w: 1.2, h: 1.2, known: false }],
    ["واجهة زجاج", { w: 1.2, h: 1.2, known: false }],
    ["D1", { w: 0.9, h: 2.1, known: false }],
    ["بوابة 2000x3000", { w: 0.9, h: 2.1, known: false }],
  ])("opening %s", (name, want) => {
    expect(openingSize(name)).toEqual(want);
  });
});
