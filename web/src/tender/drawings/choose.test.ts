import { describe, expect, it } from "vitest";
import { classify } from "./classify";
import { confirmDrawings, dropMissing, emptyChoices, needs, packageDrawings, planCopies, selectedDrawings, toggleDrawing, type DrawingEntry } from "./choose";

const dw = (rel: string, size?: number): DrawingEntry => ({ key: rel, rel, name: rel.split("/").pop()!, ...(size !== undefined ? { size } : {}), cls: classify(rel.split("/").pop()!, rel) });
const drawings = [
  dw("Arch/A-101 ground floor plan.pdf", 1000),
  dw("Arch/A-201 north elevation.pdf", 2000),
  dw("Arch/A-105 reflected ceiling plan.pdf"),
  dw("Struct/S-101 foundation plan.pdf", 3000),
  dw("MEP/FP-101 sprinkler layout.pdf", 4000),
  dw("MEP/E-201 fire alarm layout.pdf", 5000),
  dw("Cover.pdf", 10),
];
const trades = new Map([["conc", { id: "conc" }], ["plumb", { id: "plumb" }], ["elec", { id: "elec" }], ["paint", { id: "paint" }], ["x", { id: "x", div: "finishes" }]]);
const pk = (id: string, ...t: string[]) => ({ id, trades: t });

describe("drawings a package needs", () => {
  it.each([
    ["conc", "Struct/S-101 foundation plan.pdf", true],
    ["conc", "Arch/A-101 ground floor plan.pdf", false],
    ["paint", "Arch/A-201 north elevation.pdf", true],
    ["paint", "Arch/A-105 reflected ceiling plan.pdf", true],
    ["plumb", "Arch/A-201 north elevation.pdf", false],
    ["x", "Arch/A-105 reflected ceiling plan.pdf", true],
    ["gen", "Arch/A-101 ground floor plan.pdf", false],
    ["elec", "Cover.pdf", false],
  ])("%s needs %s: %s", (trade, key, want) => {
    expect(needs(trades.get(trade) ?? { id: trade }, drawings.find((d) => d.key === key)!.cls)).toBe(want);
  });

  it("sends fire drawings to the plumbing package when no package fights fire, and low current to electrical", () => {
    const all = [pk("t:plumb", "plumb"), pk("t:elec", "elec"), pk("t:conc", "conc")];
    expect(packageDrawings(all[0], trades, drawings, all)).toEqual(["Arch/A-101 ground floor plan.pdf", "Arch/A-105 reflected ceiling plan.pdf", "MEP/FP-101 sprinkler layout.pdf"]);
    expect(packageDrawings(all[1], trades, drawings, all)).toContain("MEP/E-201 fire alarm layout.pdf");
    const withFire = [...all, pk("t:fire", "fire")];
    expect(packageDrawings(withFire[0], trades, drawings, withFire)).not.toContain("MEP/FP-101 sprinkler layout.pdf");
  });

  it("adds and removes drawings per package on top of the automatic set, and forgets files that left", () => {
    const auto = ["Arch/A-101 ground floor plan.pdf", "Arch/A-201 north elevation.pdf"];
    let c = toggleDrawing(emptyChoices(), "p1", "Cover.pdf", false, true);
    c = toggleDrawing(c, "p1", auto[1], true, false);
    expect(selectedDrawings(c, "p1", auto, drawings)).toEqual([auto[0], "Cover.pdf"]);
    expect(selectedDrawings(c, "p2", auto, drawings)).toEqual(auto);
    c = toggleDrawing(c, "p1", auto[1], true, true);
    expect(c.off).toEqual([]);
    c = confirmDrawings(c, ["Cover.pdf"]);
    const left = dropMissing(toggleDrawing(c, "p1", auto[0], true, false), new Set(auto));
    expect(left).toEqual({ pick: {}, off: [`p1|${auto[0]}`], ok: {} });
  });
});

describe("copies into the package folders", () => {
  const plans = [{ pkg: "p1", files: ["01 الخرسانة/شركة أ.xlsx"] }, { pkg: "p2", files: ["02 الدهانات/بلا مقاول.xlsx"] }];

  it("copies each chosen drawing under the drawings folder, leaving out one over 50 MiB and counting sizes", () => {
    const big = dw("Struct/S-102 raft.pdf", 60 * 1024 * 1024);
    const list = [...drawings, big];
    const plan = planCopies(plans, list, [], (p) => (p === "p1" ? ["Struct/S-101 foundation plan.pdf", big.key] : ["Arch/A-201 north elevation.pdf", "Arch/A-105 reflected ceiling plan.pdf"]), { budget: 200 });
    expect(plan.copies.map((c) => [c.rel, c.pkg])).toEqual([
      ["02 الدهانات/المخططات/A-201 north elevation.pdf", "p2"],
      ["02 الدهانات/المخططات/A-105 reflected ceiling plan.pdf", "p2"],
      ["01 الخرسانة/المخططات/S-101 foundation plan.pdf", "p1"],
    ]);
    expect(plan.tooBig).toEqual([{ key: big.key, pkg: "p1" }]);
    expect([plan.bytes, plan.unknownSize]).toEqual([5000, 1]);
  });

  it("numbers copies of the same name, takes the DWG's pictures along and fails a name that cannot fit", () => {
    const twins = [dw("A/plan.dwg", 1), dw("B/plan.dwg", 2)];
    const aux = [{ key: "A/xref.png", name: "xref.png", rel: "A/xref.png", size: 3, dir: "A" }];
    const plan = planCopies(plans.slice(0, 1), twins, aux, () => twins.map((t) => t.key), { budget: 200 });
    expect(plan.copies.map((c) => [c.rel, !!c.aux])).toEqual([
      ["01 الخرسانة/المخططات/plan.dwg", false],
      ["01 الخرسانة/المخططات/xref.png", true],
      ["01 الخرسانة/المخططات/plan (2).dwg", false],
    ]);
    const tight = planCopies(plans.slice(0, 1), twins, [], () => [twins[0].key], { budget: 24 });
    expect(tight.failed).toEqual([{ key: "A/plan.dwg", pkg: "p1" }]);
  });
});
