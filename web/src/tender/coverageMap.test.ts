import { describe, expect, it } from "vitest";
import { coverage, type CoverRow, type Distribution, type Package } from "./coverage";
import { TRADE_COLUMN, coverageMap, previewEdit, zoneList } from "./coverageMap";

const row = (id: string, extra: Partial<CoverRow> = {}): CoverRow => ({ id, kind: "item", code: "", text: "x", sheet: "S", path: [], ...extra });
const pkg = (id: string, extra: Partial<Package> = {}): Package => ({ id, code: id, name: id, scope: "si", trades: [], ...extra });

function dist(list: Package[], extra: Partial<Distribution> = {}): Distribution {
  return {
    rows: [row("r1"), row("r2"), row("r3"), row("r4")], heads: [],
    assign: { r1: { trade: "hvac" }, r2: { trade: "hvac" }, r3: { trade: "elec" }, r4: { trade: "hvac", nature: "s" } },
    trades: { off: [], custom: [], label: {} }, pk: { list, fallback: true }, ...extra,
  };
}

describe("coverage map", () => {
  it("counts rows per package and part, with trade packages in one column", () => {
    const d = dist([pkg("p-s", { scope: "s", trades: ["hvac"] })]);
    const [g] = coverageMap(coverage(d), [{ key: "S", label: "S", rows: ["r1", "r2", "r3", "r4"] }], { settled: new Set(["r1", "r2", "r3", "r4"]) });
    expect(g.items).toBe(4);
    expect(g.cells.get("p-s")).toMatchObject({ n: 3, s: 3, i: 0, both: 0, mark: "s" });
    expect(g.cells.get(TRADE_COLUMN)).toMatchObject({ n: 3, both: 1, i: 2, mark: "mixed" });
    expect(g.split).toEqual(["r1", "r2", "r4"]);
    expect(g.review).toEqual([]);
  });

  it("previews an edit: rows taken for one part while another package takes the other", () => {
    const d = dist([]);
    const p = previewEdit(d, pkg("p-new", { scope: "s", trades: ["hvac"] }));
    expect(p.takes).toEqual({ s: ["r1", "r2", "r4"], i: [] });
    expect(p.onePart).toEqual([{ part: "s", others: ["t:hvac"], rows: ["r1", "r2"] }]);
    expect(p.overlaps).toEqual([]);
    expect(d.pk!.list).toEqual([]);
  });

  it("lists each building once with the keys that name it", () => {
    const d = dist([], {
      heads: [{ id: "h1", text: "فيلا 3" }],
      rows: [row("a", { path: [0] }), row("b", { loc: "Villa 3" }), row("c", { sheet: "Block B" }), row("d", { sheet: "Block B" })],
    });
    const zones = zoneList(d);
    expect(zones.map((z) => [z.ident, z.from, z.rows, z.alias.length])).toEqual([["3", "heading", 2, 1], ["b", "sheet", 2, 0]]);
    expect(zones[0].label).toBe("فيلا 3، Villa 3");
  });
});
