import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { itemRows } from "../items/rows";
import { projectRows } from "../items/project";
import {
  DISCIPLINES, disciplineOfLayer, ELEMENTS, elementById, elementOfItem, FLOOR_NAMES, inDiscipline, itemToAddTo, newItemFor, readDiscipline, toolsFor, withSecondBill,
} from "./catalogue";

describe("catalogue contents", () => {
  it("element ids are unique and every element names its discipline", () => {
    const ids = ELEMENTS.map((e) => e.id);
    expect(new Set(ids).size).toBe(ids.length);
    for (const e of ELEMENTS) expect(DISCIPLINES.some((d) => d.id === e.disc)).toBe(true);
  });

  it.each<[string, string, string | undefined]>([
    ["door", "باب ألمنيوم 90×210 سم", "D4"],
    ["window", "نافذة 120×120 سم", "W1"],
    ["stairs", "قلبة درج جرانيت", "ST"],
    ["light", "فيش مكيف 20 أمبير", "AC"],
    ["sprink", "طفاية بودرة 6 كجم", "FE"],
    ["fixture", "دش", "SH"],
    ["bplate", "لوح قاعدة BP1", "BP1"],
  ])("%s holds %s coded %s", (el, name, code) => {
    expect(elementById(el)!.items.find((i) => i.name === name)?.code).toBe(code);
  });

  it("keeps the floor names in order", () => {
    expect(FLOOR_NAMES[0]).toBe("قبو");
    expect(FLOOR_NAMES[1]).toBe("أرضي");
    expect(FLOOR_NAMES[FLOOR_NAMES.length - 1]).toBe("ملحق علوي");
    expect(FLOOR_NAMES).toHaveLength(10);
  });
});

describe("disciplines", () => {
  it.each<[string, string | null]>([
    ["A-WALL", "arch"], ["i_ceiling", "arch"], ["أبواب", "arch"], ["S-COLS", "struct"], ["S-STL-BEAM", "steel"], ["purlins", "steel"],
    ["E-LIGHTING", "elec"], ["M-HVAC", "mech"], ["FP-SPRINK", "fire"], ["P-DRAIN", "plumb"], ["L-PLANT", "site"], ["C-ROAD", "roads"], ["0", null], ["DEFPOINTS", null],
  ])("layer %s belongs to %s", (layer, disc) => {
    expect(disciplineOfLayer(layer)).toBe(disc);
  });

  it("an unknown stored discipline falls back to architecture", () => {
    expect(readDiscipline("elec")).toBe("elec");
    expect(readDiscipline("__proto__")).toBe("arch");
    expect(readDiscipline(null)).toBe("arch");
  });

  it("lists items of the current discipline plus free ones", () => {
    expect(inDiscipline({ id: "a", el: "light" }, "elec")).toBe(true);
    expect(inDiscipline({ id: "a", el: "light" }, "arch")).toBe(false);
    expect(inDiscipline({ id: "a", name: "ماسورة صرف UPVC 110 مم" }, "plumb")).toBe(true);
    expect(inDiscipline({ id: "a", name: "شيء آخر" }, "plumb")).toBe(true);
    expect(elementOfItem({ id: "a", name: "ماسورة صرف UPVC 110 مم" })?.id).toBe("drain");
  });

  it("offers the tools of each mode", () => {
    expect(toolsFor("area")).toEqual(["polygon", "rect", "circle", "picklines", "pick", "room"]);
    expect(toolsFor("cable")).toEqual(["sized", "pick"]);
    expect(toolsFor("pt")).toEqual(["count", "similar", "pick"]);
  });
});

describe("items made with an element", () => {
  it("a door takes its chosen name's description, code, division and default opening size", () => {
    const door = elementById("door")!;
    const m = newItemFor({ element: door, name: "أبواب", chosen: door.items[3], id: "m1", color: "#d97706", cur: { b: "A", f: "أرضي" } });
    expect(m).toMatchObject({ kind: "count", el: "door", division: "architectural", desc: "باب ألمنيوم 90×210 سم", code: "D4", qt: "dw", tv: { w: 90, h: 210 }, bldg: "A", floor: "أرضي" });
  });

  it("an element with a base names the item by it and finds the counted item by name", () => {
    const stairs = elementById("stairs")!;
    expect(newItemFor({ element: stairs, name: "قلبة درج رخام", id: "s", color: "#000000" })).toMatchObject({ name: "قلبة درج رخام", code: "ST", division: "finishes" });
    expect(newItemFor({ element: elementById("floor")!, id: "f", color: "#000000" })).toMatchObject({ name: "أرضيات", kind: "area", division: "finishes" });
    expect(newItemFor({ element: elementById("cable")!, id: "c", color: "#000000" })).toMatchObject({ name: "كابل 3×4 مم²", kind: "length", division: "electrical" });
  });

  it.each([
    ["light", 2, 1.8], ["light", 3, 2.7], ["light", 4, 0.8], ["device", 2, 0.6], ["lowc", 2, 1.5], ["light", 0, undefined], ["device", 4, undefined],
  ] as const)("an electrical point %s #%i starts with the usual drop of its code: %s", (id, i, drop) => {
    const el = elementById(id)!;
    expect(newItemFor({ element: el, chosen: el.items[i], id: "e", color: "#000000" }).drop).toBe(drop);
  });

  it("only electrical points take a drop from their code", () => {
    const door = elementById("door")!;
    expect(newItemFor({ element: door, chosen: door.items[0], id: "d", color: "#000000" }).drop).toBeUndefined();
  });

  it("a footing gets its quantity set, whose rows follow once sized", () => {
    const el = elementById("footcol")!;
    const m = newItemFor({ element: el, name: "قاعدة F1", chosen: el.items[0], id: "f", color: "#000000" });
    const sized: Meas = { ...m, size: { ...(m.size as object), l: 2, w: 2, d: 0.5 }, hits: [{ page: 1, cx: 0, cy: 0, box: [0, 0, 1, 1] }] };
    const rows = itemRows(sized, { scaleOf: () => 0.01, all: [sized], mult: () => 1 });
    expect(rows.map((r) => [r.finish, r.qty]).filter(([f]) => f)).toEqual([
      ["خرسانة", 2], ["حفر", 3.38], ["شدة خشبية", 4], ["خرسانة نظافة", 4.84], ["ردم", 1.38], ["عزل بيتوميني", 8],
    ]);
    // Each line of the set is its own kind of work in the bill.
    const sent = projectRows([sized], { scaleOf: () => 0.01, mult: () => 1 }).filter((r) => !r.ref);
    expect(sent.map((r) => [r.name, r.qty])).toEqual([
      ["خرسانة مسلحة للقواعد", 2], ["حفر للقواعد", 3.38], ["شدة خشبية للقواعد", 4], ["خرسانة نظافة تحت القواعد", 4.84], ["ردم حول القواعد", 1.38],
      ["عزل القواعد", 8], ["حديد تسليح للقواعد، توريد وقص وتركيب", 0.18],
    ]);
  });

  it("measuring adds to the selected or the latest same item on the current place", () => {
    const el = elementById("light")!;
    const meas: Meas[] = [
      { id: "a", name: "نقطة إنارة", kind: "count", floor: "1" },
      { id: "b", name: "نقطة إنارة", kind: "count", floor: "2" },
      { id: "c", name: "نقطة إنارة", kind: "count", floor: "2", pending: true },
      { id: "d", name: "نقطة إنارة", kind: "length", floor: "2" },
    ];
    expect(itemToAddTo(meas, el, "نقطة إنارة", { cur: { f: "2" } })?.id).toBe("b");
    expect(itemToAddTo(meas, el, "نقطة إنارة", { cur: { f: "2" }, selected: "a" })?.id).toBe("a");
    expect(itemToAddTo(meas, el, "نقطة إنارة", { cur: { f: "3" } })).toBeNull();
    expect(itemToAddTo(meas, el, "نقطة إنارة", { cur: { f: "2" }, forceNew: true })).toBeNull();
    const stairs = elementById("stairs")!;
    const flights: Meas[] = [{ id: "s1", name: "درج", kind: "count", code: "ST", desc: "قلبة درج رخام" }, { id: "s2", name: "درج", kind: "count", desc: "أخرى" }];
    expect(itemToAddTo(flights, stairs, "درج", { chosen: { name: "قلبة درج رخام" } })?.id).toBe("s1");
    expect(itemToAddTo(flights, stairs, "درج", { chosen: stairs.items[0] })?.id).toBe("s1");
  });

  it("the element's second billed quantity applies once its parameter is typed", () => {
    const m: Meas = { id: "p", name: "نقطة إنارة", kind: "count", el: "light" };
    expect(withSecondBill(m, 6)).toMatchObject({ bill2: "length", pc: { l: 6 } });
    expect(withSecondBill(m, null)).toBe(m);
    expect(withSecondBill({ ...m, bill: "length" }, 6)).not.toHaveProperty("bill2");
    expect(withSecondBill({ ...m, kind: "area" }, 6)).not.toHaveProperty("bill2");
    expect(withSecondBill({ id: "e", kind: "area", el: "searth" }, 0.5)).toMatchObject({ bill2: "vol", pc: { h: 0.5 } });
  });
});
