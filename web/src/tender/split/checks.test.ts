import { describe, expect, it } from "vitest";
import { diffText, noPartyText, statusText, tradeChecks, type CheckInput, type CheckRow } from "./checks";
import { exportPlan, type ExportPlan } from "./exportPlan";

const rows: CheckRow[] = [
  { id: "a", kind: "item", unit: "m2", qty: 10, code: "1", text: "بلاط" },
  { id: "b", kind: "item", unit: "م²", qty: 5.5, code: "2", text: "بلاط جدران" },
  { id: "c", kind: "item", unit: "m3", qty: 3, code: "3", text: "خرسانة" },
  { id: "d", kind: "item", unit: "LS", qty: "مقطوعية", code: "4", text: "تجهيز الموقع" },
  { id: "s", kind: "summary", unit: "", qty: null, text: "المجموع" },
];
const trades: Record<string, string | null> = { a: "tile", b: "tile", c: "conc", d: "gen" };
const pkg = (t: string) => `t:${t}`;
const packages = [
  { id: "t:tile", code: "01", name: "البلاط" },
  { id: "t:conc", code: "02", name: "الخرسانة" },
  { id: "t:gen", code: "03", name: "التمهيدية", self: true },
];

function input(over: Partial<CheckInput> = {}, tradeOf: Record<string, string | null> = trades, parties: Record<string, string[]> = { "t:tile": ["p1"], "t:conc": ["p2"] }): CheckInput {
  const plan = exportPlan({
    rows, packages, packageOf: (id) => (tradeOf[id] ? pkg(tradeOf[id]!) : null), parties,
    partyName: (id) => ({ p1: "مؤسسة البلاط", p2: "شركة الخرسانة" })[id] ?? id, unnamed: "بلا مقاول",
  });
  return {
    rows, tradeOf: (id) => tradeOf[id] ?? null, conflicted: () => false, trades: new Set(["tile", "conc", "gen"]), self: new Set(["gen"]),
    plan, packageOf: pkg, parties, requireParties: false, ...over,
  };
}

describe("export checks, one package per trade", () => {
  it("passes a bill whose rows all have trades and contractors, summing m2 and م² as one unit", () => {
    const c = tradeChecks(input());
    expect(c.canExport).toBe(true);
    expect(c.checks).toEqual({ count: true, qty: true, ok: true, diff: {} });
    expect(c.source).toEqual({ count: 4, qty: { "م²": 15.5, "م³": 3 }, text: 1 });
    expect(c.byTrade.tile.qty).toEqual({ "م²": 15.5 });
    expect(c.summaryExcluded).toEqual(["s"]);
    expect(c.selfCount).toBe(1);
    expect(statusText(c, String, String)).toBe("كل البنود موزعة ✓");
  });

  it("blocks the export for one unassigned row, and counts it so the figures still add up", () => {
    const c = tradeChecks(input({}, { ...trades, c: null }));
    expect(c.canExport).toBe(false);
    expect(c.reasons).toEqual(["unassigned"]);
    expect(c.unassigned).toEqual({ count: 1, ids: ["c"] });
    expect(c.checks.count && c.checks.qty).toBe(true);
  });

  it("finds a plan that loses a row: the count and the quantity of its unit differ", () => {
    const base = input();
    const plan: ExportPlan = { ...base.plan, files: base.plan.files.map((f) => (f.pkg === "t:tile" ? { ...f, rows: ["a"] } : f)) };
    const c = tradeChecks({ ...base, plan });
    expect(c.reasons).toEqual(["count_mismatch", "qty_mismatch"]);
    expect(c.checks.diff).toEqual({ "#": -1, "م²": -5.5 });
    expect(diffText(c)).toBe("m2: -5.5");
    expect(statusText(c, String, String)).toBe("عدد البنود في الحزم لا يساوي عدد بنود الجدول الأصلي.");
  });

  it.each<[string, Partial<CheckInput>, Record<string, string[]> | undefined, string[]]>([
    ["a trade switched off", { trades: new Set(["tile", "gen"]) }, undefined, ["disabled"]],
    ["contractors required and one trade has none", { requireParties: true }, { "t:tile": ["p1"] }, ["no_party"]],
    ["a row id read twice", { rows: [...rows, rows[0]] }, undefined, ["dup_id"]],
    ["an empty bill", { rows: [] }, undefined, ["empty"]],
  ])("blocks for %s", (_, over, parties, reasons) => {
    const base = input({}, trades, parties);
    const c = tradeChecks({ ...base, ...over, plan: over.rows ? exportPlan({ rows: over.rows, packages, packageOf: (id) => (trades[id] ? pkg(trades[id]!) : null), parties: base.parties, partyName: String, unnamed: "x" }) : base.plan });
    expect(c.reasons).toEqual(reasons);
    expect(c.canExport).toBe(false);
  });

  it("tells the trades without a contractor without blocking when contractors are optional", () => {
    const c = tradeChecks(input({}, trades, { "t:tile": ["p1"] }));
    expect(c.canExport).toBe(true);
    expect(c.noParty).toEqual(["t:conc"]);
    expect(noPartyText(c, 2)).toBe("بلا مقاول: 1 من 2. ملفاتها تخرج بلا اسم مقاول.");
    expect(noPartyText(tradeChecks(input({}, trades, {})), 2)).toBe("لم تختر مقاولاً بعد. الملفات تخرج بلا اسم مقاول.");
  });

  it("lists literal duplicates and hinted scopes as warnings only", () => {
    const twin: CheckRow = { ...rows[0], id: "a2" };
    const c = tradeChecks({ ...input({}, { ...trades, a2: "tile" }), rows: [...rows, twin], hinted: ["c"] });
    expect(c.duplicates.sort()).toEqual(["a", "a2"]);
    expect(c.warnings).toEqual([{ key: "hint", ids: ["c"] }]);
  });
});

describe("export plan", () => {
  it("gives each contractor a file with only its trade's rows, one unnamed file without a contractor, and keeps own work home", () => {
    const plan = exportPlan({
      rows, packages, packageOf: (id) => (trades[id] ? pkg(trades[id]!) : null),
      parties: { "t:tile": ["p1", "p3"] }, partyName: (id) => ({ p1: "مؤسسة البلاط", p3: "مؤسسة البلاط" })[id] ?? id, unnamed: "بلا مقاول",
    });
    expect(plan.files.map((f) => [f.rel, f.party, f.rows])).toEqual([
      ["01 البلاط/مؤسسة البلاط.xlsx", "p1", ["a", "b"]],
      ["01 البلاط/مؤسسة البلاط (2).xlsx", "p3", ["a", "b"]],
      ["02 الخرسانة/بلا مقاول.xlsx", null, ["c"]],
    ]);
    expect(plan.failed).toEqual([]);
  });

  it("makes unsafe contractor names safe and reports a package whose name cannot fit", () => {
    const plan = exportPlan({
      rows, packages: [{ id: "t:tile", code: "01", name: "a".repeat(300) }, { id: "t:conc", code: "02", name: "x" }],
      packageOf: (id) => (trades[id] ? pkg(trades[id]!) : null), parties: { "t:conc": ["p"] }, partyName: () => "../شركة: <أ>", unnamed: "u",
    });
    const conc = plan.files.find((f) => f.pkg === "t:conc")!;
    expect(conc.rel.startsWith("02 x/")).toBe(true);
    expect(conc.rel).not.toMatch(/[<>:]|\.\.\//);
    expect(plan.files.some((f) => f.pkg === "t:tile" && f.rel.length <= 120) || plan.failed.includes("t:tile")).toBe(true);
  });
});
