import { describe, expect, it } from "vitest";
import { identify, namesBuilding } from "./buildings";
import { coverage, tradePackages, type CoverRow, type Distribution, type Package } from "./coverage";
import {
  addPackage, deletePackage, dropPackage, duplicatePackage, groupPackages, moveToPackage, nextCode, parseCsiList,
  resetHeading, setNature, splitTrade, validatePackage, type PackState,
} from "./packages";

const row = (id: string, text: string, extra: Partial<CoverRow> = {}): CoverRow => ({ id, kind: "item", code: "", text, sheet: "S", path: [], ...extra });
const pkg = (id: string, extra: Partial<Package> = {}): Package => ({ id, code: id.toUpperCase(), name: id, scope: "si", trades: [], ...extra });

function state(rows: CoverRow[], assign: Distribution["assign"], list?: Package[], extra: Partial<PackState> = {}): PackState {
  return {
    rows, heads: [], assign, trades: { off: [], custom: [], label: {} },
    ...(list ? { pk: { list, fallback: true } } : {}),
    ...extra,
  };
}
const coversOf = (s: Distribution, id: string) => coverage(s).covers.get(id)?.map((c) => [c.pkg, c.parts.join("")]);

describe("coverage", () => {
  it("takes every needed part by the trade package without explicit packages, and marks own work", () => {
    const s = state([row("r1", "خرسانة"), row("r2", "مكتب الموقع"), row("r3", "بند"), { ...row("t", "المجموع"), kind: "summary" }],
      { r1: { trade: "conc" }, r2: { trade: "gen" }, r3: { trade: null } });
    const c = coverage(s);
    expect(coversOf(s, "r1")).toEqual([["t:conc", "si"]]);
    expect(c.selfRows).toEqual(["r2"]);
    expect(c.uncovered).toEqual({ s: ["r3"], i: ["r3"] });
    expect(c.covers.has("t")).toBe(false);
    expect(coverage(s)).toBe(c);
  });

  it("a supply-only package with fallback takes supply and leaves installation to the trade package", () => {
    const s = state([row("r1", "وحدة تكييف مركزية")], { r1: { trade: "hvac" } }, [pkg("p-1", { scope: "s", trades: ["hvac"] })]);
    expect(coversOf(s, "r1")).toEqual([["p-1", "s"], ["t:hvac", "i"]]);
    const off = { ...s, pk: { list: s.pk!.list, fallback: false } };
    expect(coverage(off).uncovered.i).toEqual(["r1"]);
  });

  it("a CSI code of the package beats a trade-only package", () => {
    const r = row("r1", "Chiller", { code: "23 64 16" });
    const s = state([r], { r1: { trade: "hvac" } }, [pkg("p-t", { trades: ["hvac"] }), pkg("p-c", { csi: ["23 64"] })]);
    const c = coverage(s);
    expect(coversOf(s, "r1")).toEqual([["p-c", "si"]]);
    expect(c.covers.get("r1")![0].why).toBe("csi:23 64");
    expect(c.overlaps).toEqual([]);
  });

  it("a not word excludes the row from a package, and it falls to the next one", () => {
    const rows = [row("r1", "دهان بلاستيك للجدران"), row("r2", "دهان إيبوكسي للأرضيات")];
    const s = state(rows, { r1: { trade: "paint" }, r2: { trade: "paint" } }, [pkg("p-1", { trades: ["paint"], not: ["ايبوكسي"] })]);
    expect(coversOf(s, "r1")).toEqual([["p-1", "si"]]);
    expect(coversOf(s, "r2")).toEqual([["t:paint", "si"]]);
  });

  it("two packages of one group are no overlap; without a group they are", () => {
    const list = [pkg("p-1", { trades: ["tile"] }), pkg("p-2", { trades: ["tile"] })];
    const s = state([row("r1", "بلاط")], { r1: { trade: "tile" } }, list);
    expect(coverage(s).overlaps).toEqual([
      { row: "r1", part: "s", pkgs: ["p-1", "p-2"] }, { row: "r1", part: "i", pkgs: ["p-1", "p-2"] },
    ]);
    const grouped = groupPackages(s, ["p-1", "p-2"]);
    expect(grouped.pk!.list.map((p) => p.group)).toEqual(["g-p-1", "g-p-1"]);
    expect(coverage(grouped).overlaps).toEqual([]);
  });

  it("limits a package to buildings and marks rows without a zone as ambiguous", () => {
    const heads = [{ id: "h1", text: "فيلا رقم 3" }, { id: "h2", text: "الأعمال العامة" }];
    const rows = [row("r1", "بلاط", { path: [0] }), row("r2", "بلاط", { path: [1] }), row("r3", "بلاط", { loc: "Villa 3" })];
    const s = state(rows, { r1: { trade: "tile" }, r2: { trade: "tile" }, r3: { trade: "tile" } },
      [pkg("p-1", { trades: ["tile"], zones: { mode: "only", keys: ["head:h1"] } })], { heads });
    const c = coverage(s);
    expect(coversOf(s, "r1")).toEqual([["p-1", "si"]]);
    expect(coversOf(s, "r3")).toEqual([["p-1", "si"]]);
    expect(coversOf(s, "r2")).toEqual([["t:tile", "si"]]);
    expect(c.zoneAmbiguous).toEqual(["r2"]);
    expect(coverage(addPackage(s, { row: "r2" }, "p-1")).zoneAmbiguous).toEqual([]);
  });

  it("applies heading overrides outermost first, then the row's; records scope mismatches", () => {
    const heads = [{ id: "h1", text: "Mechanical" }];
    const rows = [row("r1", "Duct", { path: [0] }), row("r2", "Grille", { path: [0] })];
    let s = state(rows, { r1: { trade: "hvac" }, r2: { trade: "hvac", nature: "s" } }, [pkg("p-i", { scope: "i", trades: ["elec"] })], { heads });
    s = addPackage(s, { head: "h1" }, "p-i");
    expect(coversOf(s, "r1")).toEqual([["t:hvac", "s"], ["p-i", "i"]]);
    expect(coverage(s).scopeMismatch).toEqual([{ row: "r2", pkg: "p-i", part: "i" }]);
    s = dropPackage(s, { row: "r1" }, "t:hvac");
    expect(coverage(s).uncovered.s).toEqual(["r1"]);
    s = setNature(s, { row: "r1" }, "i");
    expect(coversOf(s, "r1")).toEqual([["p-i", "i"]]);
    const back = resetHeading(s, "h1", "packages");
    expect(back.headPack).toEqual({});
    expect(back.packUser).toEqual({ r1: { nature: "i" } });
  });

  it("move to a package takes the parts it covers from the other adds", () => {
    let s = state([row("r1", "x")], { r1: { trade: "hvac" } }, [pkg("p-a", { trades: ["hvac"] }), pkg("p-s", { scope: "s", trades: ["hvac"] })]);
    s = addPackage(s, { row: "r1" }, "p-a");
    s = moveToPackage(s, { row: "r1" }, "p-s");
    expect(s.packUser!.r1.add).toEqual([{ pkg: "p-a", part: "i" }, { pkg: "p-s" }]);
    expect(coversOf(s, "r1")).toEqual([["p-s", "s"], ["p-a", "i"]]);
  });
});

describe("package operations", () => {
  it("next code is one above the highest P- number, any case", () => {
    expect(nextCode([pkg("a", { code: "P-01" }), pkg("b", { code: "P-07" }), pkg("c", { code: "p-03" }), pkg("d", { code: "X-99" })])).toBe("P-08");
    expect(nextCode([])).toBe("P-01");
  });

  it("refuses to delete an exported package or one with offers; the last one returns to trade mode", () => {
    const s = state([row("r1", "x")], {}, [pkg("p-1", { sent: true }), pkg("p-2"), pkg("p-3")], {
      offers: { c1: { "r1@p-2": {} } },
      packUser: { r1: { nature: "s", add: [{ pkg: "p-3" }] } },
    });
    expect(deletePackage(s, "p-1")).toBe("sent");
    expect(deletePackage(s, "p-2")).toBe("offers");
    const one = deletePackage({ ...s, pk: { list: [pkg("p-3")], fallback: true } }, "p-3") as PackState;
    expect(one.pk!.list).toEqual([]);
    expect(one.packUser).toEqual({ r1: { nature: "s" } });
  });

  it("splits a trade into supply and installation with its contractors, and duplicates without marks", () => {
    const s = splitTrade(state([], {}, [], { parties: { "t:lift": ["c1"] } }), "lift", { s: "توريد", i: "تركيب" });
    expect(s.pk!.list.map((p) => [p.code, p.scope, p.trades])).toEqual([["P-01", "s", ["lift"]], ["P-02", "i", ["lift"]]]);
    expect(Object.values(s.parties!).filter((v) => v[0] === "c1")).toHaveLength(3);
    const g = groupPackages({ ...s, pk: { list: s.pk!.list.map((p) => ({ ...p, sent: true })), fallback: true } }, s.pk!.list.map((p) => p.id));
    const d = duplicatePackage(g, g.pk!.list[0].id, "copy");
    expect(d.pk!.list[1]).toMatchObject({ name: "copy", code: "P-03" });
    expect(d.pk!.list[1].group).toBeUndefined();
    expect(d.pk!.list[1].sent).toBeUndefined();
  });

  it("reads CSI lists and reports bad entries", () => {
    expect(parseCsiList("23 64، 26-24-16؛ ٠٣\n99 00, 123, 2x")).toEqual({ codes: ["23 64", "26 24 16", "03"], invalid: ["99 00", "123", "2x"] });
  });

  it.each([
    [{ name: " " }, ["name"]],
    [{ code: "" }, ["code"]],
    [{ code: "P/1" }, ["code_bad"]],
    [{ code: "P-1." }, ["code_bad"]],
    [{ code: "p-02" }, ["code_used"]],
    [{ trades: [], csi: [] }, ["no_scope"]],
    [{ trades: ["nope"] }, ["trade_unknown"]],
    [{ zones: { mode: "only" as const, keys: [] } }, ["zones_empty"]],
    [{ zones: { mode: "except" as const, keys: ["head:zz"] } }, ["zone_unknown"]],
  ])("validates %j", (edit, problems) => {
    const s = state([], {}, [pkg("p-1", { code: "P-01", trades: ["conc"] }), pkg("p-2", { code: "P-02" })]);
    expect(validatePackage(s, { ...s.pk!.list[0], ...edit }, new Set(["head:h1"]))).toEqual(problems);
  });

  it("keeps the code of an exported package", () => {
    const s = state([], {}, [pkg("p-1", { code: "P-01", trades: ["conc"], sent: true })]);
    expect(validatePackage(s, { ...s.pk!.list[0], code: "P-09" }, new Set())).toEqual(["code_locked"]);
  });

  it("numbers trade packages in the effective list and uses name overrides", () => {
    const t = tradePackages({ trades: { off: ["gen"], custom: [], label: { conc: "خرسانة" }, send: [] } });
    expect(t[0]).toMatchObject({ id: "t:ps", code: "01" });
    expect(t.find((p) => p.id === "t:conc")?.name).toBe("خرسانة");
  });
});

describe("building identification", () => {
  it.each([
    ["فيلا رقم 3", { id: "3" }],
    ["فيلا 3 و 4", { multi: true }],
    ["Block 20 cm", null],
    ["Block B", { id: "b" }],
    ["النموذج الأول", { id: "1" }],
    ["جميع المباني", { multi: true }],
    ["الطابق الأرضي", null],
    ["A Tower", { id: "a" }],
  ])("%s", (text, answer) => {
    expect(identify(text)).toEqual(answer);
  });

  it("a floor without a building word names no building", () => {
    expect(namesBuilding("الطابق الأرضي")).toBe(false);
    expect(namesBuilding("B2")).toBe(true);
    expect(namesBuilding("فيلا 3 و 4")).toBe(false);
  });
});
