import { describe, expect, it } from "vitest";
import { cycleSort, distinctValues, listedValues, makeFilter, passesFilters, readSortState, sortLines, excludedOf, placePopup, type Filters } from "./tableView";
import { line } from "./testLines";

describe("sorting for display", () => {
  it("cycles none, ascending, descending, none", () => {
    let s = cycleSort(null, "qty");
    expect(s).toEqual({ id: "qty", dir: 1 });
    s = cycleSort(s, "qty");
    expect(s).toEqual({ id: "qty", dir: -1 });
    expect(cycleSort(s, "qty")).toBeNull();
    expect(cycleSort({ id: "code", dir: -1 }, "qty")).toEqual({ id: "qty", dir: 1 });
  });

  it.each([[{ id: "qty", dir: 2 }], [{ id: 3, dir: 1 }], ["qty"], [null], [{ dir: 1 }]])("ignores a stored state %j", (s) => {
    expect(readSortState(s)).toBeNull();
  });

  const lines = [
    line({}, { id: "a", qty: 10, code: "A10", wastePct: 5 }),
    line({}, { id: "b", qty: 0, code: "" }),
    line({}, { id: "c", qty: 2, code: "a2" }),
    line({}, { id: "d", qty: 10, code: "A1", qtyPending: true }),
    line({}, { id: "e", qty: 2, code: "b1", wastePct: 7 }),
  ];
  const order = (id: string, dir: 1 | -1) => sortLines(lines, { id, dir }).map((l) => l.id);

  it.each([
    ["qty", 1, ["c", "e", "a", "b", "d"]],
    ["qty", -1, ["a", "c", "e", "b", "d"]],
    ["code", 1, ["d", "c", "a", "e", "b"]],
    ["code", -1, ["e", "a", "c", "d", "b"]],
    ["waste", 1, ["b", "c", "d", "a", "e"]],
  ] as const)("by %s in direction %s", (id, dir, want) => {
    expect(order(id, dir)).toEqual(want);
  });

  it("leaves the lines in place without a sort", () => {
    expect(sortLines(lines, null).map((l) => l.id)).toEqual(["a", "b", "c", "d", "e"]);
  });
});

describe("value filters", () => {
  const lines = [line({}, { unit: "م²" }), line({}, { unit: "م³" }), line({}, { unit: "م²" }), line({}, { unit: "" })];

  it("lists distinct values with counts, empty last", () => {
    expect(distinctValues(lines, "unit")).toEqual([
      { text: "م²", count: 2 },
      { text: "م³", count: 1 },
      { text: "", count: 1 },
    ]);
  });

  it("filters unit to m², and selecting every value again removes the filter", () => {
    const all = distinctValues(lines, "unit");
    const f = makeFilter(all, new Set(["م³", ""]));
    expect(f).toEqual({ keep: ["م²"] });
    const filters: Filters = { unit: f! };
    expect(lines.filter((l) => passesFilters(l, filters))).toHaveLength(2);
    expect(makeFilter(all, new Set())).toBeNull();
    expect(excludedOf(f!, all)).toEqual(new Set(["م³", ""]));
  });

  it("over 400 values stores what is excluded, so unlisted values still pass", () => {
    const many = Array.from({ length: 450 }, (_, i) => line({}, { code: `C${i}` }));
    const all = distinctValues(many, "code");
    const { listed, total } = listedValues(all, "");
    expect(listed).toHaveLength(400);
    expect(total).toBe(450);
    const f = makeFilter(all, new Set(["C3"]));
    expect(f).toEqual({ drop: ["C3"] });
    const passing = many.filter((l) => passesFilters(l, { code: f! }));
    expect(passing).toHaveLength(449);
    expect(passing.some((l) => l.code === "C449")).toBe(true);
  });

  it("narrows the listed values by search", () => {
    expect(listedValues(distinctValues(lines, "unit"), "³").listed.map((v) => v.text)).toEqual(["م³"]);
  });

  it("keeps a pop-up inside the window", () => {
    expect(placePopup({ left: 5, right: 30, bottom: 40 }, { width: 200, height: 100 }, { width: 800, height: 600 })).toEqual({ left: 8, top: 42 });
    expect(placePopup({ left: 700, right: 790, bottom: 560 }, { width: 200, height: 100 }, { width: 800, height: 600 }, false)).toEqual({ left: 592, top: 492 });
  });
});
