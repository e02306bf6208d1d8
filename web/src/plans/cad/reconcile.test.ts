import { describe, expect, it } from "vitest";
import { reconcilePlan } from "./reconcile";
import { sentence } from "./sentence";
import type { PlanFacts } from "./facts";

const facts = (rooms: { name: string; area: number }[], more: Partial<PlanFacts> = {}): PlanFacts =>
  ({ kind: "dxf", doors: 4, windows: 2, rooms, roomsCount: rooms.length, roomsTotal: 0, notes: [], doorTags: { D1: 4 }, ...more }) as PlanFacts;

describe("reconcilePlan", () => {
  it("drops rooms outside 0.5 to 600 m², short codes and areas that repeat three times", () => {
    const { facts: f, dropped } = reconcilePlan(
      facts([
        { name: "Tiny", area: 0.4 }, { name: "Hangar", area: 700 }, { name: "C12", area: 20 },
        { name: "A", area: 12.5 }, { name: "B", area: 12.5 }, { name: "C", area: 12.5 }, { name: "Office", area: 16 },
      ]),
      {},
    );
    expect(f.rooms.map((r) => r.name)).toEqual(["Office"]);
    expect(dropped.sort()).toEqual(["A", "B", "C", "C12", "Hangar", "Tiny"]);
  });

  it("clears doors, windows and tags of a structural drawing, and its rooms", () => {
    const { facts: f, trade } = reconcilePlan(facts([{ name: "Office", area: 16 }]), {
      layers: [{ name: "S-COLUMN", count: 80 }, { name: "S-BEAM", count: 60 }, { name: "A-WALL", count: 20 }],
    });
    expect(trade).toBe("structural");
    expect([f.doors, f.windows, f.rooms.length, f.doorTags]).toEqual([0, 0, 0, {}]);
  });

  it("keeps IFC spaces of one area and with short names: they are the model's rooms", () => {
    const rooms = [{ name: "R1", area: 12.5 }, { name: "R2", area: 12.5 }, { name: "R3", area: 12.5 }];
    expect(reconcilePlan(facts(rooms, { kind: "ifc" }), {}).facts.rooms).toEqual(rooms);
  });

  it("keeps an architectural drawing's doors", () => {
    const { facts: f, trade } = reconcilePlan(facts([]), { layers: [{ name: "A-WALL", count: 80 }, { name: "S-COLUMN", count: 10 }] });
    expect(trade).toBeNull();
    expect(f.doors).toBe(4);
  });
});

describe("sentence", () => {
  it("lists 40 of 45 rooms and says to rely on the total of all rooms", () => {
    const rooms = Array.from({ length: 40 }, (_, i) => ({ name: `Room ${i + 1}`, area: 10 }));
    const text = sentence(facts(rooms, { roomsCount: 45, roomsTotal: 450, doors: 3, windows: 1 }));
    expect(text.split("\n")[0]).toBe("من وصف العميل: عدد الأبواب 3 وعدد النوافذ 1 بحسب ملف DXF.");
    expect(text).toContain("مساحات الغرف بحسب ملف DXF (يُعرض 40 من 45 غرفة): Room 1 10 م²");
    expect(text).toContain("مجموع الغرف المذكورة 400 م²، ومجموع غرف الملف كلها 450 م² (اعتمده).");
  });

  it("says a schedule sheet gives no counts", () => {
    expect(sentence(facts([], { schedule: { types: ["D1", "W1", "W2"] } }))).toBe(
      "من وصف العميل: ملف DXF لوحة جدول أبواب ونوافذ لا مسقط (3 أنواع: D1، W1، W2)؛ لا تُستنتج منه أعداد الأبواب والنوافذ.",
    );
  });
});
