import { describe, expect, it } from "vitest";
import { emptyCompany, line, project } from "../data/testing";
import type { Project } from "../data/model";
import { addDays, addLog, followUpPanel, isOverdue, markSent, shownLog } from "./followUp";
import { estimate, estimateProject, markupOf, pastProjects, rememberedRate, withRate } from "./estimate";
import { clickSort, daysSince, fileLabel, listProjects, type Sort } from "./projectList";
import { RECENT_LIMIT, withOpened, type RecentOpen } from "./prefs";
import { stageOrder } from "./status";
import { paletteResults, NO_RESULTS } from "./palette";

const db = emptyCompany({
  parties: [{ id: "c1", kind: "client", name: "شركة النخبة" }, { id: "c2", kind: "client", name: "أحمد" }],
});
const P = (id: string, n: number, fields: Partial<Project> = {}) =>
  project(id, Array.from({ length: n }, (_, i) => line(`${id}-${i}`)), fields);

describe("projects list", () => {
  const projects = [
    P("b", 1, { name: "برج الرياض", city: "الرياض", createdAt: "2026-01-02T00:00:00Z" }),
    P("a", 5, { name: "أبراج الخبر", city: "الخبر", clientId: "c1", createdAt: "2026-01-01T00:00:00Z" }),
    P("c", 3, { name: "مجمع", city: "جدة", status: "won", createdAt: "2026-01-03T00:00:00Z" }),
  ];
  const ids = (sort: Sort, text = "", status: string | null = null, recent: RecentOpen[] = []) =>
    listProjects(db, projects, { text, status, sort }, recent).map((p) => p.id);

  it.each<[string, Sort, string[]]>([
    ["name in Arabic collation: أ before ب", { k: "name", asc: true }, ["a", "b", "c"]],
    ["lines, longest first", { k: "lines", asc: false }, ["a", "c", "b"]],
    ["created, newest first", { k: "created", asc: false }, ["c", "b", "a"]],
  ])("sorts by %s", (_, sort, want) => expect(ids(sort)).toEqual(want));

  it("sorts by last opened, falling back on the creation time", () => {
    expect(ids({ k: "opened", asc: false }, "", null, [{ id: "a", at: Date.parse("2026-02-01") }])).toEqual(["a", "c", "b"]);
  });

  it("searches name, client and city together and filters one status", () => {
    expect(ids({ k: "name", asc: true }, "النخبة")).toEqual(["a"]);
    expect(ids({ k: "name", asc: true }, "جدة")).toEqual(["c"]);
    expect(ids({ k: "name", asc: true }, "", "won")).toEqual(["c"]);
  });

  it("starts text keys ascending and the others descending; the active key flips", () => {
    expect(clickSort({ k: "opened", asc: false }, "client")).toEqual({ k: "client", asc: true });
    expect(clickSort({ k: "opened", asc: false }, "lines")).toEqual({ k: "lines", asc: false });
    expect(clickSort({ k: "lines", asc: false }, "lines")).toEqual({ k: "lines", asc: true });
  });

  it("orders stages: version 0, handed again, ready, design, none", () => {
    const stages = [
      P("n", 0), P("d", 0, { kind: "design" }), P("r", 0, { qtyStage: { status: "ready", version: 1 } }),
      P("v", 0, { qtyStage: { status: "draft", version: 2 } }), P("z", 0, { qtyStage: { status: "draft", version: 0 } }),
    ];
    expect(stages.map(stageOrder)).toEqual([5, 4, 3, 2, 1]);
  });

  it("keeps the 20 most recently opened projects, each once, newest first", () => {
    let list: RecentOpen[] = [];
    for (let i = 1; i <= 21; i++) list = withOpened(list, `p${i}`, i);
    list = withOpened(list, "p15", 22);
    expect(list).toHaveLength(RECENT_LIMIT);
    expect(list.map((r) => r.id).slice(0, 3)).toEqual(["p15", "p21", "p20"]);
    expect(list.some((r) => r.id === "p1")).toBe(false);
    expect(new Set(list.map((r) => r.id)).size).toBe(RECENT_LIMIT);
  });

  it("names recent project files without .brs, with blanks for _ and collapsed", () => {
    expect(fileLabel("فيلا__الملقا _ 2.brs")).toBe("فيلا الملقا 2");
    expect(fileLabel("Tower.BRS")).toBe("Tower");
  });

  it("counts whole calendar days", () => {
    const now = new Date(2026, 5, 10, 0, 30).getTime();
    expect(daysSince(new Date(2026, 5, 9, 23, 50).getTime(), now)).toBe(1);
    expect(daysSince(new Date(2026, 5, 10, 0, 1).getTime(), now)).toBe(0);
    expect(daysSince(new Date(2026, 5, 1, 12).getTime(), now)).toBe(9);
  });
});

describe("quick estimate", () => {
  it("300 m² at 1500 is 450,000 with the range 405,000 to 495,000 and the tax on top", () => {
    expect(estimate(1500, 300, 15)).toEqual({ rate: 1500, before: 450000, low: 405000, high: 495000, withTax: 517500 });
  });

  it("uses the average of the chosen earlier projects instead of the typed rate", () => {
    const chosen = [{ id: "a", name: "a", perM2: 1000 }, { id: "b", name: "b", perM2: 2000 }];
    expect(estimate(9999, 100, 0, chosen).before).toBe(150000);
  });

  it("remembers the rate per type and level", () => {
    const s = withRate(db.settings, "villa", "lux", 2400);
    expect(rememberedRate(s, "villa", "lux")).toBe(2400);
    expect(rememberedRate(s, "villa", "mid")).toBe(0);
  });

  it("offers earlier non-sample projects with an area and a total, priced per m²", () => {
    const company = emptyCompany({
      projects: [
        P("x", 1, { builtUpArea: 200, createdAt: "2026-01-01" }), P("s", 1, { builtUpArea: 100, isSample: true }),
        P("y", 1, { builtUpArea: 0 }), P("z", 1, { builtUpArea: 50, createdAt: "2026-02-01" }),
      ],
    });
    const totals: Record<string, number> = { x: 300000, s: 1, y: 5, z: 0 };
    expect(pastProjects(company, (p) => totals[p.id]!)).toEqual([{ id: "x", name: "مشروع x", perM2: 1500 }]);
  });

  it("creates one all-in line whose rate, marked up, comes back to the estimate", () => {
    const s = { ...db.settings, overheadPct: 10, contingencyPct: 5, profitPct: 10 };
    const est = estimate(1500, 300, 15);
    const p = estimateProject(s, "villa", "mid", 300, est, { t: "فيلا", l: "متوسط", name: "فيلا متوسط - 300 م²", notes: "n" });
    const l = p.lines[0]!;
    expect(l).toMatchObject({ unit: "م²", qty: 300, fullPrice: true });
    expect(Math.round(l.rates.subcontract * markupOf(s) * 300)).toBe(450000);
    expect(p).toMatchObject({ builtUpArea: 300, qtyStage: { status: "ready", version: 1 }, estimate: { type: "villa", level: "mid", area: 300, rate: 1500, lineId: l.id } });
  });
});

describe("quotation follow-up", () => {
  it.each([
    ["2026-01-28", "2026-01-31"],
    ["2026-02-28", "2026-03-03"],
    ["2028-02-28", "2028-03-02"],
    ["2026-12-30", "2027-01-02"],
  ])("a draft marked sent on %s is followed up on %s", (today, want) => {
    const p = markSent(P("p", 0), today);
    expect(p).toMatchObject({ status: "tender", quoteSentAt: today, followUpAt: want });
  });

  it("keeps a follow-up date already set and a status past the draft", () => {
    expect(markSent(P("p", 0, { status: "negotiation", followUpAt: "2026-05-01" }), "2026-04-01"))
      .toMatchObject({ status: "negotiation", followUpAt: "2026-05-01" });
  });

  it("is overdue on the day and after, only while awaiting", () => {
    const p = P("p", 0, { status: "tender", followUpAt: "2026-03-10" });
    expect([isOverdue(p, "2026-03-09"), isOverdue(p, "2026-03-10"), isOverdue({ ...p, status: "won" }, "2026-03-11")]).toEqual([false, true, false]);
    expect(addDays("2026-03-10", 7)).toBe("2026-03-17");
  });

  it("lists the last six log entries newest first and ignores an empty line", () => {
    let p = P("p", 0);
    for (let i = 1; i <= 8; i++) p = addLog(p, `2026-01-0${i}`, `e${i}`);
    expect(addLog(p, "2026-01-09", "  ")).toBe(p);
    expect(shownLog(p).map((e) => e.text)).toEqual(["e8", "e7", "e6", "e5", "e4", "e3"]);
  });

  it("sums the awaiting projects sorted by follow-up date, counts the due ones and the win rate", () => {
    const projects = [
      P("a", 0, { status: "tender" }), P("b", 0, { status: "negotiation", followUpAt: "2026-01-05" }),
      P("c", 0, { status: "tender", followUpAt: "2026-01-02" }), P("w", 0, { status: "won" }), P("d", 0, { status: "done" }),
      P("l", 0, { status: "lost" }),
    ];
    const panel = followUpPanel(projects, "2026-01-03", (p) => ({ a: 1, b: 2.5, c: 10 })[p.id as "a"] ?? 0);
    expect(panel.awaiting.map((p) => p.id)).toEqual(["c", "b", "a"]);
    expect(panel).toMatchObject({ value: 13.5, due: 1, winRate: 67 });
    expect(followUpPanel([P("x", 0)], "2026-01-01", () => 0).winRate).toBeNull();
  });
});

describe("palette", () => {
  const company = emptyCompany({
    parties: Array.from({ length: 10 }, (_, i) => ({ id: `s${i}`, kind: "supplier" as const, name: `مؤسسة الدهان ${i}` })),
    projects: [P("p1", 0, { name: "فيلا الملقا", city: "الرياض" }), P("p2", 0, { name: "برج", qtyStage: { status: "draft", version: 0 } }), P("p3", 0, { name: "تجريبي", isSample: true })],
  });
  const id = (t: string) => t;

  it("without a query: the open project's views and the commands, or the recent non-sample projects", () => {
    const open = paletteResults(company, "", company.projects[1]!, [], id);
    expect(open.slice(0, 4).map((e) => e.route)).toEqual([
      { page: "takeoff", projectId: "p2" }, { page: "project", id: "p2", view: "qty" },
      { page: "project", id: "p2", view: "price" }, { page: "project", id: "p2", view: "quote" },
    ]);
    expect(open.filter((e) => e.kind === "command")).toHaveLength(11);
    const recent = paletteResults(company, "", null, [{ id: "p3", at: 3 }, { id: "p2", at: 2 }, { id: "gone", at: 1 }], id);
    expect(recent.map((e) => e.label)).toEqual(["برج"]);
  });

  it("finds projects by city, at most 8 parties, and commands by their shown label", () => {
    expect(paletteResults(company, "الرياض", null, [], id).map((e) => e.label)).toEqual(["فيلا الملقا"]);
    expect(paletteResults(company, "الدهان", null, [], id).filter((e) => e.kind === "party")).toHaveLength(8);
    expect(paletteResults(company, "settings", null, [], (t) => (t === "الإعدادات" ? "Settings" : t)).map((e) => e.route)).toEqual([{ page: "settings" }]);
    expect(paletteResults(company, "zzzz", null, [], id)).toEqual([]);
    expect(NO_RESULTS).toBe("لا نتائج. جرّب كلمة أقصر.");
  });
});

describe("templates and getting started", async () => {
  const { BUILT_IN_TEMPLATES } = await import("./builtInTemplates");
  const { readyTemplates, templateLines, templateOf } = await import("./templates");
  const { startSteps } = await import("./startSteps");

  it("has the five built-in templates with their line counts, divisions in order, after the company's own", () => {
    expect(BUILT_IN_TEMPLATES.map((t) => [t.id, t.items.length])).toEqual([["villa", 44], ["apartment", 22], ["bathroom", 14], ["renovation", 13], ["office", 13]]);
    const order = ["structural", "architectural", "finishes", "electrical", "mechanical"];
    for (const t of BUILT_IN_TEMPLATES) {
      const at = t.items.map((i) => order.indexOf(i.div));
      expect(at.every((v, i) => v >= 0 && (i === 0 || v >= at[i - 1]!))).toBe(true);
    }
    expect(BUILT_IN_TEMPLATES.find((t) => t.id === "renovation")!.items[0]!.d).toBe("تكسير وإزالة ونقل المخلفات");
    expect(BUILT_IN_TEMPLATES.find((t) => t.id === "villa")!.items.find((i) => i.d === "خزان أرضي")!.u).toBe("مقطوعية");
    const own = { id: "mine", title: "قالبي", desc: "", items: [], custom: true };
    expect(readyTemplates({ ...db.settings, customTemplates: [own] }, BUILT_IN_TEMPLATES)[0]).toEqual(own);
  });

  it("a template line waits for its quantity; a project saved as a template leaves its suggestions out", () => {
    const [l] = templateLines({ id: "t", title: "", desc: "", items: [{ d: "دهان", u: "م²", div: "finishes", itemId: "i1" }] });
    expect(l).toMatchObject({ code: "", description: "دهان", unit: "م²", division: "finishes", qty: 0, qtyPending: true, itemId: "i1" });
    expect(l!.rates).toEqual({ materials: 0, labor: 0, equipment: 0, subcontract: 0 });
    const t = templateOf(P("p", 0, { lines: [line("a"), line("b", { suggested: true })] }), "قالب", "بندان");
    expect(t).toMatchObject({ title: "قالب", custom: true, items: [{ d: "بند a", u: "م³", div: "structural" }] });
  });

  it("counts the getting-started steps", () => {
    const fresh = emptyCompany({ settings: { ...db.settings, companyName: "شركة المثال للمقاولات" }, projects: [P("s", 2, { isSample: true, quoteNo: "Q1" })] });
    expect(startSteps(fresh).map((s) => s.done)).toEqual([false, false, false, false, true]);
    const priced = emptyCompany({ projects: [P("p", 0, { lines: [line("a", { rates: { materials: 5, labor: 0, equipment: 0, subcontract: 0 } })] })] });
    expect(startSteps(priced).map((s) => s.done)).toEqual([true, true, true, true, false]);
  });
});
