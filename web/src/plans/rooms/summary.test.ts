import { describe, expect, it } from "vitest";
import { isReinforcementText, renumberRooms, roomsSummary, type PageRooms } from "./summary";
import type { Room } from "./auto";

const room = (id: string, x0: number, y0: number, x1: number, y1: number, area: number, labels: string[] = []): Room => ({
  id, area, perim: 10, labels, bbox: { x0, y0, x1, y1 }, poly: [{ x: x0, y: y0 }, { x: x1, y: y0 }, { x: x1, y: y1 }, { x: x0, y: y1 }],
});
const page = (n: number, rooms: Room[], over: Partial<PageRooms> = {}): PageRooms => ({
  page: n, auto: { page: n, scale: 50, rooms, roomAt: () => null }, text: "", confirmed: true, pw: 1000, ph: 500, ...over,
});

describe("rooms summary", () => {
  it("takes the facts' rooms and types first, then the other pages' rooms with page-qualified ids", () => {
    const facts = {
      scale: 100, units: "m" as const, pages: [1],
      rooms: [{ id: "A", area_m2: 12, perim_m: 14, bbox: [1.4, 2.6, 30.2, 40], labels: [" KITCHEN ", "KITCHEN", "12.5 m2"] }],
      types: [{ id: "D1", w: 0.9, h: 2.1, count: 4, tag: "D1" }],
    };
    const r = roomsSummary(facts, [page(1, [room("R1", 0, 0, 10, 10, 30)]), page(2, [room("R1", 100, 100, 200, 150, 20, ["BED", "A=21"])])])!;
    expect(r.summary.scale).toBe(100);
    expect(r.summary.types).toEqual([{ id: "D1", w_mm: 900, h_mm: 2100, count: 4, tag: "D1" }]);
    expect(r.summary.rooms).toEqual([
      { id: "A", area_m2: 12, perim_m: 14, bbox: [1, 3, 30, 40], labels: ["KITCHEN", "12.5 m2"], symbols: [], printed_area_m2: 12.5 },
      { id: "2-R1", area_m2: 20, perim_m: 10, bbox: [100, 100, 200, 150], labels: ["BED", "A=21"], symbols: [], printed_area_m2: 21 },
    ]);
    expect(r.polys.get("2-R1")![2]).toEqual({ x: 0.2, y: 0.3 });
    expect(renumberRooms(r.summary, [2]).rooms.map((x) => x.id)).toEqual(["A", "1-R1"]);
  });

  it("drops a room holding two smaller ones, keeps 20 a page, skips reinforcement sheets, and gives nothing for nothing", () => {
    const many = Array.from({ length: 25 }, (_, i) => room(`R${i + 1}`, i * 10, 0, i * 10 + 5, 5, 2 + i));
    const outer = room("R99", -1, -1, 300, 10, 500);
    const r = roomsSummary(null, [page(3, [...many, outer])])!;
    expect(r.summary.rooms).toHaveLength(20);
    expect(r.summary.rooms.some((x) => x.id === "3-R99")).toBe(false);
    expect(r.summary.rooms[0].id).toBe("3-R25");
    const steel = "T12@200 T10@150 STIRRUP";
    expect(isReinforcementText(steel)).toBe(true);
    expect(roomsSummary(null, [page(4, many, { text: steel })])).toBeNull();
    expect(roomsSummary(null, [])).toBeNull();
    expect(roomsSummary(null, [page(3, many.slice(0, 2), { confirmed: false })])!.summary.scale_confirmed).toBe(false);
  });
});
