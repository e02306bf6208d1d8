import { describe, expect, it } from "vitest";
import type { Meas, Places } from "../document";
import {
  approve, batchEdit, clickSelect, dropItem, filtered, groupByPlace, mergeItems, moveItem, moveShapes,
  readPalette, readSort, recolour, removeItems, setMultiplier, splitItem, toggleLock, unlockAll,
} from "./list";

const places = (extra: Partial<Places> = {}): Places => ({ bldgs: [], cur: null, folded: [], ...extra });
const item = (id: string, extra: Partial<Meas> = {}): Meas => ({ id, name: id, kind: "count", ...extra });

describe("list order, filters and multipliers", () => {
  it("groups by place in the user's order, items without a place under their own label", () => {
    const meas = [item("a", { bldg: "A", floor: "1" }), item("b"), item("c", { bldg: "A", floor: "2" }), item("d", { bldg: "A", floor: "1" })];
    const g = groupByPlace(meas, places({ order: ["A|2"], folded: ["|"] }));
    expect(g.map((x) => [x.label, x.items.map((m) => m.id)])).toEqual([["A › 2", ["c"]], ["A › 1", ["a", "d"]], ["بلا مبنى ولا دور", ["b"]]]);
  });

  it.each<[number, number | undefined]>([[250, 200], [1.4, undefined], [4, 4], [Number.NaN, undefined], [0, undefined]])("a multiplier of %s is stored as %s", (v, want) => {
    const p = setMultiplier(places({ mult: { "B|1": 3 } }), "A|1", v);
    expect(p.mult?.["A|1"]).toBe(want);
    expect(p.mult?.["B|1"]).toBe(3);
  });

  it("filters by division, place, kind, element, dimensions and ids", () => {
    const meas = [item("a", { division: "x", el: "door" }), item("b", { kind: "area", pc: { h: 1 } }), item("c", { bldg: "B" })];
    expect(filtered(meas, { div: "x" }).map((m) => m.id)).toEqual(["a"]);
    expect(filtered(meas, { kind: "area", dim: true }).map((m) => m.id)).toEqual(["b"]);
    expect(filtered(meas, { place: "B|" }).map((m) => m.id)).toEqual(["c"]);
    expect(filtered(meas, { el: "door", ids: new Set(["a", "b"]) }).map((m) => m.id)).toEqual(["a"]);
  });

  it("reads stored choices defensively", () => {
    expect(readSort("code")).toBe("code");
    expect(readSort("<x>")).toBe("place");
    expect(readPalette('["#AABBCC", "red", 3, "#aabbcc", "#12345"]')).toEqual(["#aabbcc"]);
    expect(readPalette("not json")).toEqual([]);
  });
});

describe("selection", () => {
  const order = ["a", "b", "c", "d"];
  it.each<[string[], string, { toggle: boolean; range: boolean }, string[]]>([
    [["a"], "c", { toggle: false, range: false }, ["c"]],
    [["a"], "c", { toggle: true, range: false }, ["a", "c"]],
    [["a", "c"], "c", { toggle: true, range: false }, ["a"]],
    [["b"], "d", { toggle: false, range: true }, ["b", "c", "d"]],
    [["d"], "b", { toggle: false, range: true }, ["d", "b", "c"]],
    [[], "b", { toggle: false, range: true }, ["b"]],
  ])("%j then %s", (sel, id, mods, want) => {
    expect(clickSelect(sel, id, mods, order)).toEqual(want);
  });
});

describe("operations on items", () => {
  it("locking one locked and one unlocked item locks both; a second time unlocks", () => {
    const meas = [item("a", { locked: true }), item("b"), item("c")];
    const once = toggleLock(meas, ["a", "b"]);
    expect(once.meas.map((m) => m.locked === true)).toEqual([true, true, false]);
    const twice = toggleLock(once.meas, ["a", "b"]);
    expect(twice.meas.map((m) => m.locked === true)).toEqual([false, false, false]);
    expect(twice.notice).toMatch(/فُتح قفل/);
    expect(unlockAll(twice.meas).notice).toBe("لا بنود مقفلة.");
  });

  it("locked items are not deleted", () => {
    const r = removeItems([item("a", { locked: true }), item("b")], ["a", "b"]);
    expect(r.meas.map((m) => m.id)).toEqual(["a"]);
  });

  it("merging appends shapes and shifts exclusions; different kinds are refused", () => {
    const a = item("a", { hits: [{ page: 1 }, { page: 1 }], off: [1] });
    const b = item("b", { hits: [{ page: 2 }, { page: 2 }, { page: 2 }], off: [0, 2] });
    const r = mergeItems([a, b], ["a", "b"]);
    if ("refused" in r) throw new Error(r.refused);
    expect(r.meas).toHaveLength(1);
    expect(r.meas[0]).toMatchObject({ id: "a", off: [1, 2, 4] });
    expect((r.meas[0]!.hits as unknown[]).length).toBe(5);
    expect(mergeItems([item("x", { kind: "area" }), item("y", { kind: "length" })], ["x", "y"])).toHaveProperty("refused");
  });

  it("splitting takes chosen shapes into a new item, without its library link and template", () => {
    const m = item("a", { kind: "area", itemId: "L1", tpl: "t", desc: "d", areas: [{ page: 1, poly: [], name: "مطبخ" }, { page: 1, poly: [] }] });
    const r = splitItem([m], "a", [{ list: "areas", index: 0 }], "n1");
    if ("refused" in r) throw new Error(r.refused);
    expect(r.meas.map((x) => [x.id, (x.areas as unknown[]).length])).toEqual([["a", 1], ["n1", 1]]);
    expect(r.meas[1]).toMatchObject({ name: "مطبخ", desc: "d" });
    expect(r.meas[1]).not.toHaveProperty("itemId");
    expect(r.meas[1]).not.toHaveProperty("tpl");
    expect(splitItem([m], "a", [{ list: "areas", index: 0 }, { list: "areas", index: 1 }], "n2")).toHaveProperty("refused");
  });

  it("moves counted positions with their exclusions to another item", () => {
    const a = item("a", { hits: [{ i: 0 }, { i: 1 }, { i: 2 }], off: [2] });
    const b = item("b", { name: "باب", hits: [{ j: 0 }] });
    const r = moveShapes([a, b], "a", [{ list: "hits", index: 2 }, { list: "hits", index: 0 }], "b");
    if ("refused" in r) throw new Error(r.refused);
    expect(r.meas[0]).toMatchObject({ hits: [{ i: 1 }], off: [] });
    expect(r.meas[1]).toMatchObject({ hits: [{ j: 0 }, { i: 0 }, { i: 2 }], off: [2] });
    expect(r.notice).toMatch(/^نُقل .+ إلى «باب»\.$/);
  });

  it("reorders within a place and takes the place of the item dropped on", () => {
    const meas = [item("a", { floor: "1" }), item("b", { floor: "2" }), item("c", { floor: "1" })];
    expect(moveItem(meas, "c", -1).map((m) => m.id)).toEqual(["c", "b", "a"]);
    expect(moveItem(meas, "a", -1).map((m) => m.id)).toEqual(["a", "b", "c"]);
    const dropped = dropItem(meas, "a", "b", true);
    expect(dropped.map((m) => [m.id, m.floor])).toEqual([["b", "2"], ["a", "2"], ["c", "1"]]);
  });

  it("approves items awaiting review, one or all; batch edit and colours of the selection", () => {
    const meas = [item("a", { pending: true }), item("b", { pending: true })];
    expect(approve(meas, ["a"]).map((m) => m.pending === true)).toEqual([false, true]);
    expect(approve(meas).every((m) => m.pending !== true)).toBe(true);
    expect(batchEdit(meas, ["b"], { floor: " 3 ", code: "" }).map((m) => [m.floor, m.code])).toEqual([[undefined, undefined], ["3", undefined]]);
    expect(recolour(meas, "a", "#AA0000", ["a", "b"]).map((m) => m.color)).toEqual(["#aa0000", "#aa0000"]);
    expect(recolour(meas, "a", "#AA0000", ["b"]).map((m) => m.color)).toEqual(["#aa0000", undefined]);
  });
});
