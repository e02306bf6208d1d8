import { beforeEach, describe, expect, it } from "vitest";
import type { CompanyDb, Project } from "../../pricing/model";
import { qdb, qline, qproject } from "../testing";
import { displayedNumber } from "../number";
import { compareSnapshots, nextNumberSetting, revisionTable, sameSnapshot, storedSnapshots, type Snapshot, type SnapshotLine } from "./revisions";
import { incompleteOffer, issueQuote, saveNewPrices, type IssueDeps } from "./issue";
import { newLibraryPrices } from "../../pricing/market";

const NOW = new Date(2026, 11, 31, 10);

/** A company store of one project and the recorded effects of the issue flow. */
function harness(project: Project, settings: Record<string, unknown> = {}) {
  let db: CompanyDb = qdb([project], settings);
  const asked: string[] = [];
  const printed: { number: string; date: unknown; total: number }[] = [];
  const steps: string[] = [];
  let answers: boolean[] = [];
  let delivered = true;
  const deps: IssueDeps = {
    current: () => db,
    commit(id, patch, next) {
      db = { ...db, projects: db.projects.map((p) => (p.id === id ? { ...p, ...patch } : p)) };
      if (next !== undefined) db = { ...db, settings: { ...db.settings, nextQuoteNo: next } };
    },
    keepPrices(id, found) {
      const p = db.projects.find((x) => x.id === id)!;
      let n = 0;
      const saved = saveNewPrices(db, p, found, () => `new${++n}`, NOW);
      db = { ...saved.db, projects: saved.db.projects.map((x) => (x.id === id ? saved.project : x)) };
    },
    async ask(message) {
      asked.push(message);
      return answers.shift() ?? false;
    },
    goStep: (s) => void steps.push(s),
    async output(p) {
      const snaps = storedSnapshots(p.quoteRevs);
      printed.push({ number: displayedNumber(p), date: p.quoteDate, total: snaps.length ? snaps[snaps.length - 1].total : NaN });
      return delivered;
    },
    lang: () => "ar",
    now: () => NOW,
    t: (s, v) => (v ? s.replace(/\{(\w+)\}/g, (_, k) => String(v[k])) : s),
  };
  return {
    deps,
    asked,
    printed,
    steps,
    answer: (...a: boolean[]) => void (answers = a),
    deliver: (on: boolean) => void (delivered = on),
    project: () => db.projects[0],
    db: () => db,
    edit: (fn: (p: Project) => Project) => void (db = { ...db, projects: [fn(db.projects[0])] }),
  };
}

const priced = () => qproject([qline({ materials: 100 }, { qty: 2, code: "A-1" }), qline({ labor: 50 }, { qty: 4 })]);

describe("issuing a quotation", () => {
  let h: ReturnType<typeof harness>;
  beforeEach(() => {
    h = harness(priced(), { nextQuoteNo: 7 });
  });

  it("gives a fixed number on the first print and keeps it while nothing changes", async () => {
    expect(await issueQuote(h.deps, "p1", "pdf")).toBe("issued");
    expect(h.project()).toMatchObject({ quoteNo: "Q-2026-007", quoteDate: "2026-12-31", quoteRev: 0 });
    expect(h.db().settings.nextQuoteNo).toBe(8);
    expect(storedSnapshots(h.project().quoteRevs).map((s) => [s.rev, s.total, s.lines.length])).toEqual([[0, 460, 2]]);
    // The first issue offered its new prices to the library (declined here); a reprint asks nothing.
    expect(h.asked.length).toBe(1);
    h.asked.length = 0;
    expect(await issueQuote(h.deps, "p1", "print")).toBe("reprinted");
    expect(h.asked).toEqual([]);
    expect(h.printed.map((p) => p.number)).toEqual(["Q-2026-007", "Q-2026-007"]);
    expect(h.db().settings.nextQuoteNo).toBe(8);
  });

  it("a first issue whose save was cancelled keeps its number but reports it undelivered", async () => {
    h.deliver(false);
    expect(await issueQuote(h.deps, "p1", "pdf")).toBe("undelivered");
    expect(h.project().quoteNo).toBe("Q-2026-007");
    h.deliver(true);
    expect(await issueQuote(h.deps, "p1", "pdf")).toBe("reprinted");
  });

  it("one changed quantity asks for revision 1; yes raises it, no prints the same number", async () => {
    await issueQuote(h.deps, "p1", "pdf");
    h.asked.length = 0;
    h.edit((p) => ({ ...p, lines: [{ ...p.lines[0], qty: 3 }, p.lines[1]] }));
    h.answer(false);
    expect(await issueQuote(h.deps, "p1", "pdf")).toBe("reprinted");
    expect(h.asked[0]).toContain("Q-2026-007-R1");
    expect(h.asked[0]).toContain("460.00");
    expect(h.asked[0]).toContain("575.00");
    expect(displayedNumber(h.project())).toBe("Q-2026-007");
    expect(storedSnapshots(h.project().quoteRevs).length).toBe(1);

    h.answer(true);
    expect(await issueQuote(h.deps, "p1", "pdf")).toBe("issued");
    expect(h.project().quoteRev).toBe(1);
    expect(h.printed.map((p) => p.number)).toEqual(["Q-2026-007", "Q-2026-007", "Q-2026-007-R1"]);
    const snaps = storedSnapshots(h.project().quoteRevs);
    expect(snaps.map((s) => [s.rev, s.total])).toEqual([[0, 460], [1, 575]]);
    // The first number is still the company's only one.
    expect(h.db().settings.nextQuoteNo).toBe(8);
  });

  it("a project issued before snapshots were kept records one without raising the revision", async () => {
    h.edit((p) => ({ ...p, quoteNo: "Q-2025-044", quoteDate: "2025-03-02", quoteRev: 2 }));
    expect(await issueQuote(h.deps, "p1", "pdf")).toBe("reprinted");
    expect(h.asked).toEqual([]);
    expect(h.project().quoteRev).toBe(2);
    expect(storedSnapshots(h.project().quoteRevs).map((s) => [s.rev, s.date])).toEqual([[2, "2025-03-02"]]);
    expect(h.printed[0].number).toBe("Q-2025-044-R2");
  });

  it("an incomplete offer asks first; the way out opens the step that is missing and issues nothing", async () => {
    const cases: [Project, string, "qty" | "price"][] = [
      [qproject([qline({ materials: 5 }), qline({ labor: 1 }, { qty: 0 })]), "أكمل الكميات أولاً", "qty"],
      [qproject([qline({}), qline({ labor: 1 }, { qty: 0 })]), "أكمل الأسعار أولاً", "price"],
    ];
    for (const [project, label, step] of cases) {
      const x = harness(project);
      x.answer(false);
      expect(await issueQuote(x.deps, "p1", "pdf")).toBe("cancelled");
      expect(incompleteOffer(x.db(), project, x.deps.t)?.fixLabel).toBe(label);
      expect(x.steps).toEqual([step]);
      expect(x.project().quoteNo).toBeUndefined();
      expect(x.printed).toEqual([]);
    }
    const both = incompleteOffer(qdb([]), qproject([qline({}), qline({ labor: 1 }, { qty: 0 })]), (s, v) => (v ? s.replace(/\{(\w+)\}/g, (_, k) => String(v[k])) : s));
    expect(both?.message).toBe("في العرض 1 بنداً دون سعر و1 بنداً كميته تُحدد لاحقاً، ولا تدخل في الإجمالي. أتصدره الآن؟");
  });

  it("offers the new prices to the library after an issue and records them on acceptance", async () => {
    h.answer(true);
    await issueQuote(h.deps, "p1", "pdf");
    expect(h.asked.length).toBe(1);
    const db = h.db();
    expect(db.items.map((i) => i.name)).toEqual(h.project().lines.map((l) => l.description));
    expect(h.project().lines.map((l) => [l.itemId, l.rateSources])).toEqual([
      [db.items[0].id, { materials: db.prices[0].id }],
      [db.items[1].id, { labor: db.prices[1].id }],
    ]);
    expect(db.prices.map((p) => [p.covers, p.price, p.source])).toEqual([["materials", 100, "catalog"], ["labor", 50, "catalog"]]);
    // Saved once, they are no longer new.
    expect(newLibraryPrices(h.project(), db).count).toBe(0);
  });
});

describe("comparing revisions", () => {
  const l = (key: string, qty: number, price: number): SnapshotLine => ({ key, desc: key, unit: "م²", qty, price, total: qty * price });
  const snap = (rev: number, lines: SnapshotLine[], total = lines.reduce((s, x) => s + x.total, 0)): Snapshot => ({ rev, date: "2026-12-01", total, lines, lang: "ar" });

  it("pairs repeated keys in order, keeps a moved line matched, and finds added, changed and removed lines", () => {
    const older = snap(0, [l("a", 1, 10), l("dup", 2, 5), l("dup", 3, 5), l("b", 1, 7), l("gone", 1, 1)]);
    const newer = snap(1, [l("b", 1, 7), l("dup", 2, 5), l("dup", 4, 5), l("a", 1, 10.004), l("new", 1, 2)]);
    expect(compareSnapshots(older, newer).map((d) => [d.kind, d.old?.key ?? d.new?.key, d.old?.qty, d.new?.qty])).toEqual([
      ["changed", "dup", 3, 4],
      ["added", "new", undefined, 1],
      ["removed", "gone", 1, undefined],
    ]);
  });

  it.each([
    ["same", snap(0, [l("a", 1, 10)]), snap(1, [l("a", 1, 10.004)], 10.001), true],
    ["total", snap(0, [l("a", 1, 10)]), snap(1, [l("a", 1, 10)], 10.01), false],
    ["count", snap(0, [l("a", 1, 10)]), snap(1, [l("a", 1, 10), l("b", 0, 0)]), false],
    ["order", snap(0, [l("a", 1, 10), l("b", 1, 10)]), snap(1, [l("b", 1, 10), l("a", 1, 10)]), false],
    ["price", snap(0, [l("a", 2, 10), l("b", 1, 20)]), snap(1, [l("a", 2, 5), l("b", 1, 30)]), false],
  ])("equality: %s", (_, a, b, same) => {
    expect(sameSnapshot(a, b)).toBe(same);
  });

  it("tables the revisions with the change of total, and reads stored data defensively", () => {
    const stored = storedSnapshots([snap(0, [l("a", 1, 10)]), "junk", { rev: -1 }, snap(1, [l("a", 1, 12.5)]), { rev: 2, lines: [{ key: "x", qty: "3" }], total: 9 }]);
    expect(revisionTable("Q-1", stored).map((r) => [r.number, r.lines, r.total, r.change])).toEqual([
      ["Q-1", 1, 10, null],
      ["Q-1-R1", 1, 12.5, 2.5],
      ["Q-1-R2", 1, 9, -3.5],
    ]);
    expect(stored[2].lines[0].qty).toBe(0);
  });

  it("a typed next number of 0 stores 1", () => {
    expect([0, -4, 1, 12.7, NaN].map(nextNumberSetting)).toEqual([1, 1, 1, 12, 1]);
  });
});
