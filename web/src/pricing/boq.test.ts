import { describe, expect, it } from "vitest";
import { COPY_SUFFIX, copyModes, copyName, copyProject, keepClientByDefault } from "./boqCopy";
import { removeLines, restoreLines } from "./boqUndo";
import { changeBadge, cutAtWord, handOverDiff, needsHandOver, stageBanner, stageSteps } from "./boqStage";
import { groupLines, groupsBySheet, type Row } from "./boqGroups";
import { matchesSearch, passesQuick, quickCounts, showFilterBar } from "./boqFilter";
import type { Line, QtyStage } from "./model";
import { line, project } from "./testLines";
import { translate } from "../i18n";

const ids = (ls: readonly Line[]) => ls.map((l) => l.id);

describe("copy of a project", () => {
  it("names copies with the suffix, then the suffix and a number", () => {
    const first = copyName("Villa", ["Villa"]);
    expect(first).toBe("Villa" + COPY_SUFFIX);
    const second = copyName("Villa", ["Villa", first]);
    expect(second).toBe("Villa" + COPY_SUFFIX + " 2");
    expect(copyName(second, ["Villa", first, second])).toBe("Villa" + COPY_SUFFIX + " 3");
    expect(copyName("  Villa ", [])).toBe("Villa" + COPY_SUFFIX);
  });

  it("offers the three ways only with lines other than suggested ones; same client by default for everything", () => {
    expect(copyModes(project([line({}, { suggested: true })]))).toEqual([]);
    expect(copyModes(project([line({})]))).toEqual(["all", "prices", "qty"]);
    expect([keepClientByDefault("all"), keepClientByDefault("prices"), keepClientByDefault("qty")]).toEqual([true, false, false]);
  });

  const src = project(
    [
      line({ materials: 10, labor: 5 }, {
        qty: 7,
        srcKey: "tk:abc:1",
        orphan: true,
        qtyQuery: "كم؟",
        tkItem: "x",
        breakdown: "3+4",
        rateSources: { materials: "p1" },
        fullPrice: true,
        materialCalc: [{ name: "أسمنت", unit: "كيس", per: 1, price: 10 }],
        extra: { "c:1": "أ" },
      }),
    ],
    {
      name: "Villa",
      clientId: "c1",
      city: "جدة",
      builtUpArea: 300,
      kind: "design",
      overheadPct: 5,
      profitPct: 0,
      payments: [{ pct: 50 }],
      drawings: [{ key: "k", name: "a.pdf", path: "/x/a.pdf" }],
      qtyStage: { status: "ready", version: 2, lastDiff: { added: [], removed: [], changed: [] } },
      status: "issued",
    },
  );
  let n = 0;
  const newId = () => `n${++n}`;
  const now = new Date("2026-12-31T10:00:00Z");

  it.each([
    ["all", { qty: 7, rates: { materials: 10, labor: 5 }, breakdown: "3+4", fullPrice: true }, { version: 2 }, 300],
    ["prices", { qty: 0, qtyPending: true, rates: { materials: 10 }, rateSources: { materials: "p1" } }, { status: "draft", version: 0 }, 0],
    ["qty", { qty: 7, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 }, breakdown: "3+4" }, { version: 2 }, 300],
  ] as const)("copies the %s way", (mode, wantLine, wantStage, area) => {
    const p = copyProject(src, { mode, name: " Villa 2 ", keepClient: false }, newId, now);
    expect(p).toMatchObject({ name: "Villa 2", city: "جدة", status: "draft", kind: "design", overheadPct: 5, profitPct: 0, builtUpArea: area });
    expect(p.clientId).toBeUndefined();
    expect(p.drawings).toBeUndefined();
    expect(p.notes).toContain("Villa");
    expect(p.createdAt).toBe(now.toISOString());
    expect(p.payments).toEqual([{ pct: 50 }]);
    expect(p.qtyStage).toMatchObject(wantStage);
    expect(p.qtyStage?.lastDiff).toBeUndefined();
    const [l] = p.lines;
    expect(l).toMatchObject(wantLine);
    for (const k of ["srcKey", "orphan", "qtyQuery", "tkItem"]) expect(l[k]).toBeUndefined();
    if (mode === "prices") expect(l.breakdown).toBeUndefined();
    if (mode === "qty") for (const k of ["rateSources", "fullPrice", "materialCalc", "laborCalc"]) expect(l[k]).toBeUndefined();
    expect(l.id).not.toBe(src.lines[0].id);
    expect(l.extra).not.toBe(src.lines[0].extra);
    expect(src.lines[0].qty).toBe(7);
  });

  it("keeps the client when asked", () => {
    expect(copyProject(src, { mode: "all", name: "x", keepClient: true }, newId, now).clientId).toBe("c1");
  });
});

describe("undo of a delete", () => {
  const base = () => ["a", "b", "c", "d", "e", "f"].map((id) => line({}, { id }));

  it("restores three deleted lines in place", () => {
    const lines = base();
    const { lines: left, removed } = removeLines(lines, new Set(["b", "c", "e"]));
    expect(ids(left)).toEqual(["a", "d", "f"]);
    expect(ids(restoreLines(left, removed))).toEqual(["a", "b", "c", "d", "e", "f"]);
  });

  it("restores at the neighbours after lines were moved or added in the meantime", () => {
    const { lines: left, removed } = removeLines(base(), new Set(["a", "c", "f"]));
    // Within the undo time: d moved to the top, a new line x added after b.
    const edited = [left[1], left[0], line({}, { id: "x" }), left[2]].map((l) => ({ ...l }));
    expect(ids(edited)).toEqual(["d", "b", "x", "e"]);
    expect(ids(restoreLines(edited, removed))).toEqual(["a", "d", "b", "c", "x", "e", "f"]);
  });

  it("falls back to the later neighbour, then to the old position, and never doubles a line", () => {
    const { lines: left, removed } = removeLines(base(), new Set(["c"]));
    const withoutB = left.filter((l) => l.id !== "b");
    expect(ids(restoreLines(withoutB, removed))).toEqual(["a", "c", "d", "e", "f"]);
    const lone = restoreLines([line({}, { id: "z" })], removed);
    expect(ids(lone)).toEqual(["z", "c"]);
    expect(ids(restoreLines([...left, removed[0].line], removed))).toEqual(["a", "b", "c", "d", "e", "f"]);
  });
});

describe("stage steps and banner", () => {
  it("marks new lines on pricing and disables the quotation without lines", () => {
    const empty = stageSteps(project([]));
    expect(empty[2]).toMatchObject({ disabled: true, subtitle: "بعد التسعير" });
    const handed = stageSteps(project([line({})], { qtyStage: { status: "ready", version: 1 } }));
    expect(handed[1].subtitle).toBe("فيه بنود جديدة");
    expect(handed[2].disabled).toBe(false);
    expect(needsHandOver(project([line({})], { qtyStage: { status: "draft", version: 0 } }))).toBe(true);
    expect(needsHandOver(project([]))).toBe(false);
  });

  it.each([
    ["no lines", [], "qty", {}, null],
    ["quotation step", [line({ labor: 1 })], "quote", {}, null],
    ["pending on the quantity step", [line({}, { qty: 0 }), line({})], "qty", {}, "to-pricing"],
    ["quantity step", [line({})], "qty", {}, "to-pricing"],
    ["unpriced with an AI estimate", [line({})], "price", { aiEstimateOffered: true }, "ai-estimate"],
    ["issued", [line({ labor: 1 })], "price", { quoteNumber: "Q-7" }, undefined],
    ["done", [line({ labor: 1 })], "price", {}, "to-quote"],
  ] as const)("%s", (_name, lines, step, more, action) => {
    const b = stageBanner(project([...lines]), { step, ...more });
    if (action === null) expect(b).toBeNull();
    else expect(b?.action?.kind).toBe(action);
  });

  it("counts pending lines and leads with fresh lines from the drawing", () => {
    const b = stageBanner(project([line({}, { qty: 0, fresh: true }), line({})]), { step: "qty" })!;
    expect(b.lead).toBe(translate("{k} بنداً جديداً من المخطط تنتظر مراجعتك في الجدول.", { k: 1 }));
    expect(b.text).toContain("1 من 2");
    expect(stageBanner(project([line({ labor: 1 })]), { step: "price", quoteNumber: "Q-7" })?.text).toContain("Q-7");
    expect(stageBanner(project([line({})], { estimate: { area: 1 } }), { step: "qty" })).toBeNull();
  });

  it("sums up the last hand-over with the first five removed descriptions", () => {
    const row = (d: string) => ({ id: d, description: d, unit: "م", qty: 1, division: "site" });
    const long = "كلمة ".repeat(20).trim();
    const stage: QtyStage = {
      status: "ready",
      version: 3,
      lastDiff: { added: ["x"], changed: [{ id: "y", from: 1, to: 2 }], removed: [long, "ب", "ج", "د", "ه", "و", "ز"].map(row) },
    };
    const d = handOverDiff(stage)!;
    expect([d.added, d.changed, d.removed]).toEqual([1, 1, 7]);
    expect(d.removedText).toBe(`المحذوف: ${cutAtWord(long)}، ب، ج، د، ه و2 غيرها.`);
    expect(cutAtWord(long)).toBe("كلمة ".repeat(12).trim() + "…");
    expect(cutAtWord(long).length).toBeLessThanOrEqual(61);
    expect(handOverDiff({ ...stage, status: "draft" })).toBeNull();
  });

  it("shows a change badge against the stage's snapshot", () => {
    const stage: QtyStage = { status: "ready", version: 1, snapshot: [{ id: "a", description: "", unit: "", qty: 2, division: "" }] };
    expect(changeBadge({ id: "a", qty: 5 }, stage)).toEqual({ kind: "qty", from: 2, to: 5 });
    expect(changeBadge({ id: "a", qty: 2 }, stage)).toBeNull();
    expect(changeBadge({ id: "b", qty: 2 }, stage)).toEqual({ kind: "new" });
    expect(changeBadge({ id: "b", qty: 2 }, { ...stage, version: 0 })).toBeNull();
  });
});

describe("groups of the table", () => {
  const names = (id: string) => `قسم ${id}`;
  const rowKinds = (rows: Row[]) => rows.map((r) => (r.kind === "line" ? r.line.id : `${r.kind}:${r.kind === "zone" ? r.zone : r.group}`));

  it("groups by division in the project order, lines without category first, empty groups left out", () => {
    const lines = [
      line({}, { id: "1", division: "finishes", category: "دهان" }),
      line({}, { id: "2", division: "structural" }),
      line({}, { id: "3", division: "finishes" }),
      line({}, { id: "4", division: "finishes", category: "بلاط" }),
      line({}, { id: "5", division: "finishes", category: "دهان" }),
    ];
    const p = project(lines, { divisionOrder: ["finishes"], divisionLabels: { finishes: "التشطيب" } });
    const g = groupLines(p, lines, { zoneHidden: false, divisionName: names });
    expect(g.map((x) => [x.label, ids(x.lines)])).toEqual([
      ["التشطيب", ["3", "1", "5", "4"]],
      ["قسم structural", ["2"]],
    ]);
    const byCat = groupLines(p, lines, { zoneHidden: true, divisionName: names });
    expect(byCat.map((x) => x.label)).toEqual(["التشطيب", "التشطيب — دهان", "التشطيب — بلاط", "قسم structural"]);
  });

  it("adds zone headings when the zone column is hidden, and take-off group headings", () => {
    const lines = [
      line({}, { id: "1", zone: "الدور الأول" }),
      line({}, { id: "2", zone: " الدور الأول " }),
      line({}, { id: "3", zone: "السطح", tkGroup: "جدران" }),
      line({}, { id: "4", zone: "السطح", tkGroup: "جدران" }),
      line({}, { id: "5", tkGroup: "أرضيات" }),
    ];
    const [g] = groupLines(project(lines), lines, { zoneHidden: true, divisionName: names });
    expect(rowKinds(g.rows)).toEqual(["zone:الدور الأول", "1", "2", "zone:السطح", "tk:جدران", "3", "4", "tk:أرضيات", "5"]);
    const [shown] = groupLines(project(lines), lines, { zoneHidden: false, divisionName: names });
    expect(shown.rows.filter((r) => r.kind === "zone")).toEqual([]);
  });

  it("groups a mostly imported bill by source sheet in row order, lines without origin last", () => {
    const o = (sheet: string, row: number) => ({ file: "bill.xlsx", sheet, row });
    const lines = [
      line({}, { id: "1", origin: o("A", 5) }),
      line({}, { id: "2", origin: o("B", 1) }),
      line({}, { id: "3", origin: o("A", 2) }),
      line({}, { id: "4" }),
    ];
    const p = project(lines);
    expect(groupsBySheet(p)).toBe(true);
    expect(groupLines(p, lines, { zoneHidden: false, divisionName: names }).map((g) => [g.label, ids(g.lines)])).toEqual([
      ["A", ["3", "1"]],
      ["B", ["2"]],
      ["", ["4"]],
    ]);
    // A CSV or PDF bill's only "sheet" is its file name: the group takes the generic label.
    const csv = [line({}, { id: "5", origin: { file: "client.csv", sheet: "client.csv", row: 2 } }), line({}, { id: "6", origin: { file: "client.csv", sheet: "client.csv", row: 3 } })];
    expect(groupLines(project(csv), csv, { zoneHidden: false, divisionName: names, fileLabel: "بنود الملف" }).map((g) => g.label)).toEqual(["بنود الملف"]);
    expect(groupsBySheet({ ...p, lineOrder: "division" })).toBe(false);
    expect(groupsBySheet(project(lines.slice(1, 4).map((l, i) => (i ? { ...l, origin: undefined } : l))))).toBe(false);
  });
});

describe("search and quick filters", () => {
  const lines = [
    line({}, { description: "Concrete C30", code: "S-1" }),
    line({}, { description: "دهان", zone: "Roof", suggested: true, qty: 0 }),
    line({}, { description: "بلاط", fresh: true, qtyQuery: "كم المساحة؟" }),
  ];

  it("searches description, code and zone without case", () => {
    expect(lines.filter((l) => matchesSearch(l, "concrete")).length).toBe(1);
    expect(lines.filter((l) => matchesSearch(l, "s-1")).length).toBe(1);
    expect(lines.filter((l) => matchesSearch(l, "ROOF")).length).toBe(1);
    expect(lines.filter((l) => matchesSearch(l, "  ")).length).toBe(3);
  });

  it("counts and applies the quick choices, shown from 8 lines or while active", () => {
    expect(quickCounts(lines)).toEqual({ all: 3, suggested: 1, fresh: 1, pending: 1, queries: 1 });
    expect(lines.filter((l) => passesQuick(l, "pending")).map((l) => l.description)).toEqual(["دهان"]);
    expect([showFilterBar(7, false), showFilterBar(8, false), showFilterBar(2, true)]).toEqual([false, true, true]);
  });
});
