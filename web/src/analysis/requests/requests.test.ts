import { describe, expect, it } from "vitest";
import { parseBoqRead, parseTakeoffStatus, type BoqRead, type TakeoffStatus } from "../../shell/api/analysisResults";
import { parseManifest } from "../model/manifest";
import type { Sheet } from "../model/sheets";
import { checkPdfLimits, companyHints, imageBody, knownItems, newFromSearch, pagesAsImagesBody, sendTwoReadings, takeoffBody, wholeSetDescription, withTwoReadings } from "./bodies";
import { boqSheet, readBoqWithAi, runBatches, runStages, unreadablePages } from "./runners";
import { clipDescription, planStages, stageDescription, stageLead } from "./stages";
import { followTakeoff, mapBack, stageStats, statusLine, type Clock, type TakeoffApi } from "./takeoffJob";
import type { Census } from "../../takeoff/aiinputs";
import { censusInSubset } from "./deep";

function fakeClock(): Clock & { t: number; waits: number[] } {
  const c = { t: 0, waits: [] as number[], now: () => c.t, sleep: async (ms: number) => { c.t += ms; c.waits.push(ms); } };
  return c;
}
const sheet = (page: number, type: Sheet["type"], floor?: Sheet["floor"], zone?: string): Sheet => ({ page, type, floor: floor ?? null, ...(zone ? { zone } : {}) });

describe("stage plan", () => {
  it("nine ground-floor sheets give three stages of 4, 4 and 1 pages, numbered 1 to 3 of 3", () => {
    const stages = planStages(Array.from({ length: 9 }, (_, i) => sheet(i + 1, "plan", "ground")));
    expect(stages.map((s) => [s.pages.length, s.part, s.parts, s.floor])).toEqual([[4, 1, 3, "ground"], [4, 2, 3, "ground"], [1, 3, 3, "ground"]]);
    expect(stageDescription(stages[1]!)).toBe("الدور الأرضي 2 من 3");
  });

  it("zones first by their first page, then floors in building order, then the general group; unchosen schedules go first", () => {
    const chosen = [sheet(7, "plan", "first"), sheet(3, "plan", "ground"), sheet(5, "ceiling", null, "المجلس"), sheet(2, "flooring", null, "الصالة"),
      sheet(9, "section"), sheet(4, "plan", "basement"), sheet(6, "flooring", null, "الصالة")];
    const stages = planStages(chosen, [sheet(11, "schedule"), sheet(12, "schedule"), sheet(9, "schedule")]);
    expect(stages.map((s) => [stageDescription(s), s.pages])).toEqual([
      ["جداول الأبواب والنوافذ", [11, 12]],
      ["المنطقة «الصالة»", [2, 6]],
      ["المنطقة «المجلس»", [5]],
      ["الدور القبو", [4]],
      ["الدور الأرضي", [3]],
      ["الدور الأول", [7]],
      ["عام", [9]],
    ]);
    expect(stages[0]!.schedule).toBe(true);
    expect(stageLead(stages[1]!, 1, 7, true)).toContain("zone_name");
    expect(stageLead(stages[4]!, 4, 7, true)).toMatch(/^المرحلة 5 من 7: الدور الأرضي\nاستخرج بنود هذه اللوحات فقط، .* جداول الأبواب والنوافذ أُرسلت في المرحلة الأولى/);
    expect(stageLead(stages[4]!, 0, 7, true)).not.toContain("أُرسلت في المرحلة الأولى");
  });

  it("a description of 12,000 characters is sent as 10,000 and an ellipsis", () => {
    const out = clipDescription("x".repeat(12_000));
    expect(out).toHaveLength(10_001);
    expect(out.endsWith("x…")).toBe(true);
    expect(clipDescription("قصير")).toBe("قصير");
  });
});

describe("request bodies", () => {
  it("five images are refused before any request; four are sent with the names joined", () => {
    expect(() => imageBody(["a", "b", "c", "d", "e"], [], "")).toThrow(expect.objectContaining({ code: "too_many_images", message: "الحد 4 صور في التحليل الواحد." }));
    expect(imageBody(["a"], ["أ.png", "ب.png"], "جدة")).toEqual({ images: ["a"], description: "", source_name: "أ.png، ب.png", city: "جدة" });
  });

  it("refuses a set over the page or byte limit, naming the limit", () => {
    expect(() => checkPdfLimits(41, 1)).toThrow(expect.objectContaining({ code: "too_many_pages" }));
    expect(() => checkPdfLimits(10, 26 * 1048576)).toThrow(expect.objectContaining({ code: "too_large", message: expect.stringContaining("25") }));
    expect(() => checkPdfLimits(60, 1, { pages: 60 })).not.toThrow();
  });

  it("split pages carry their tiles, parts and crops and the overlap line; whole pages none", () => {
    const body = pagesAsImagesBody({
      images: ["i0", "i1", "i2"],
      parts: [
        { page: 3, title: "مسقط", kind: "مسقط معماري", part: { index: 1, of: 2, position: "right", crop: { x: 0.5, y: 0, w: 0.5, h: 1 } } },
        { page: 3, title: "مسقط", kind: "مسقط معماري", part: { index: 2, of: 2, position: "left", crop: { x: 0, y: 0, w: 0.53, h: 1 } } },
        { page: 5, title: "قطاع", kind: "قطاع" },
      ],
      texts: new Map([[3, "نص المسقط"]]), names: ["لوحات.pdf"], city: "",
    });
    expect(body.image_sheets).toEqual([
      { image: 0, page: 3, title: "مسقط", kind: "مسقط معماري", part: "1/2", crop: { x: 0.5, y: 0, w: 0.5, h: 1 } },
      { image: 1, page: 3, title: "مسقط", kind: "مسقط معماري", part: "2/2", crop: { x: 0, y: 0, w: 0.53, h: 1 } },
      { image: 2, page: 5, title: "قطاع", kind: "قطاع" },
    ]);
    expect(body.tiles).toEqual([
      { image: 0, page: 3, index: 1, of: 2, overlap_pct: 6, position: "right" },
      { image: 1, page: 3, index: 2, of: 2, overlap_pct: 6, position: "left" },
      { image: 2, page: 5, index: 1, of: 1, overlap_pct: 0, position: "" },
    ]);
    expect(body.description).toBe("[صفحة 3: مسقط — مسقط معماري]\nنص المسقط\n[صفحة 5: قطاع — قطاع]\nعُدّ ما في شريط التداخل مرة واحدة.");
    const whole = pagesAsImagesBody({ images: ["i"], parts: [{ page: 1, title: "t", kind: "k" }], texts: new Map(), names: [], city: "" });
    expect(whole.tiles).toBeUndefined();
  });

  it("the take-off job body numbers pages by their place in the subset", () => {
    const sheets = [sheet(4, "plan", "ground"), sheet(9, "plan", "ground"), sheet(12, "schedule")];
    const stages = planStages(sheets.slice(0, 2), [sheets[2]!]);
    const body = takeoffBody({ file: { name: "a.pdf", data: "JVBER", pages: 3 }, sheets, stages, names: ["a.pdf"], city: "الرياض", focus: { categories: ["paint"], note: "" } });
    expect((body.image_sheets as { page: number }[]).map((s) => s.page)).toEqual([1, 2, 3]);
    expect(body.stages).toEqual([
      { pages: [3], floor: null, zone: null, label: "جداول الأبواب والنوافذ", schedule: true },
      { pages: [1, 2], floor: "ground", zone: null, label: "الدور الأرضي", schedule: false },
    ]);
    expect(body).toMatchObject({ city: "الرياض", source_name: "a.pdf", focus: { categories: ["paint"] }, known_items: [] });
    expect(wholeSetDescription(sheets)).toMatch(/^3 لوحة من مشروع واحد\. .*\nاللوحات:\nصفحة 1 — الأرضي\nصفحة 2 — الأرضي\nصفحة 3$/s);
  });

  it("the missing-item search sends at most 150 short rows and adds only what is new", () => {
    const rows = Array.from({ length: 160 }, (_, i) => ({ key: `k${i}`, description: `بند   ${i} ${"ط".repeat(120)}`, unit: "عدد", qty: i }));
    const known = knownItems(rows);
    expect(known).toHaveLength(150);
    expect(known[0]!.description).toHaveLength(100);
    expect(known[0]!.description.startsWith("بند 0 ")).toBe(true);
    const found = parseManifest({ items: [{ key: "k1", proposed: { description: "x" } }, { key: "n1", proposed: { description: "دهان" } }, { key: "n2", proposed: { description: "مغاسل" } }] }).items;
    expect(newFromSearch([{ key: "a", description: " دهان " }], found).map((i) => i.key)).toEqual(["k1", "n2"]);
  });
});

describe("client-side stages and batches", () => {
  it("run two at a time, wait out a busy service, treat nothing found as empty and report the other failures", async () => {
    const clock = fakeClock();
    let running = 0, most = 0;
    const calls: number[] = [];
    const busyTwice = { n: 0 };
    const out = await runStages(4, async (i) => {
      calls.push(i);
      running++;
      most = Math.max(most, running);
      await Promise.resolve();
      running--;
      if (i === 1 && busyTwice.n++ < 2) throw { code: "busy" };
      if (i === 2) throw { code: "nothing_found" };
      if (i === 3) throw { code: "bad_pdf", message: "x" };
      return `r${i}`;
    }, { clock });
    expect(most).toBe(2);
    expect(out.results).toEqual(["r0", "r1", null, null]);
    expect(out.failures).toEqual([{ index: 3, error: { code: "bad_pdf", message: "x" } }]);
    expect(clock.waits).toEqual([8000, 8000]);
  });

  it("with two readings a busy stage waits 30 s; when every stage fails the first failure is raised", async () => {
    const clock = fakeClock();
    let n = 0;
    await runStages(1, async () => { if (n++ < 1) throw { code: "busy" }; return 1; }, { clock, twoReadings: true });
    expect(clock.waits).toEqual([30_000]);
    await expect(runStages(2, async (i) => { throw { code: `e${i}` }; }, { clock })).rejects.toEqual({ code: "e0" });
  });

  it("BOQ rows go in batches of 100; a later failure keeps the answered batches", async () => {
    const rows = Array.from({ length: 250 }, (_, i) => i);
    const sizes: number[] = [];
    const out = await runBatches(rows, async (b, i) => { sizes.push(b.length); if (i === 2) throw { code: "offline" }; return i; });
    expect(sizes).toEqual([100, 100, 50]);
    expect(out).toEqual({ answers: [0, 1], stopped: { done: 2, of: 3, rows: 200, error: { code: "offline" } } });
    await expect(runBatches(rows, async () => { throw { code: "x" }; })).rejects.toEqual({ code: "x" });
  });
});

const status = (s: unknown): TakeoffStatus => parseTakeoffStatus(s);

describe("the server-side take-off job", () => {
  const item = (d: string, stage: number, page: number) => ({ stage, proposed: { description: d, qty: 1, source_sheet: { page }, marks: [{ page, kind: "point", points: [[0.5, 0.5]] }] }, basis: { confirmed: stage === 1 } });
  function fakeApi(answers: unknown[]): TakeoffApi & { actions: string[]; reads: number } {
    const api = {
      actions: [] as string[], reads: 0,
      takeoffStart: async () => "t1",
      takeoffStatus: async () => {
        api.reads++;
        const a = answers.shift();
        if (a && typeof a === "object" && "fail" in a) throw (a as { fail: unknown }).fail;
        return status(a);
      },
      takeoffAction: async (_id: string, action: "retry" | "cancel") => { api.actions.push(action); },
    };
    return api;
  }
  const offline = { fail: { code: "offline" } };

  it("polls every 5 s through five failed reads, times its stages and ends when done", async () => {
    const clock = fakeClock();
    const api = fakeApi([
      offline, offline, offline, offline, offline,
      { job: { id: "t1", status: "running", stages: [{ n: 1, status: "running", label: "أ", pages: [1, 2] }, { n: 2, status: "queued" }] }, manifest: { items: [item("دهان", 1, 1)] } },
      { job: { id: "t1", status: "done", stages: [{ n: 1, status: "done", label: "أ", pages: [1, 2], items: 1 }, { n: 2, status: "done", label: "ب", pages: [3] }] },
        manifest: { items: [item("دهان", 1, 1), item("بلاط", 2, 3)] } },
    ]);
    const lines: string[] = [];
    const run = await followTakeoff(api, "t1", { clock, onStatus: (_s, line) => lines.push(line) });
    expect(api.reads).toBe(7);
    expect(clock.waits.every((w) => w === 5000)).toBe(true);
    expect(lines).toEqual(["يحصر الخادم اللوحات… · بند واحد حتى الآن", "يحصر الخادم اللوحات… · بندان حتى الآن"]);
    expect(run.times.get(1)).toEqual({ start: 30_000, end: 35_000 });
    const stats = stageStats(run, run.status.manifest);
    expect(stats.map((s) => [s.label, s.ms, s.items, s.matched, s.images])).toEqual([["أ", 5000, 1, 1, 2], ["ب", 0, 1, 0, 1]]);
    // items come back on the user's pages, and zone stages give their zone
    const mapped = mapBack(run.status.manifest!.items, [4, 9, 12], [{ floor: null, zone: "الصالة", part: 1, parts: 1, pages: [4, 9], schedule: false }]);
    expect(mapped.map((i) => [i.source?.page, i.marks[0]!.page, i.zone])).toEqual([[4, 4, "الصالة"], [12, 12, undefined]]);
  });

  it("six failed reads in a row, or one hard failure, end the wait", async () => {
    await expect(followTakeoff(fakeApi(Array(6).fill(offline)), "t1", { clock: fakeClock() })).rejects.toEqual({ code: "offline" });
    const expired = { fail: { code: "session_expired" } };
    const api = fakeApi([expired]);
    await expect(followTakeoff(api, "t1", { clock: fakeClock() })).rejects.toEqual({ code: "session_expired" });
    expect(api.reads).toBe(1);
  });

  it("a cancel after some items keeps them; a cancel before any ends as cancelled; a failed job without items throws its error", async () => {
    const cancel = { cancelled: false };
    const api = fakeApi([{ job: { id: "t1", status: "running" }, manifest: { items: [item("دهان", 1, 1)] } }]);
    const run = followTakeoff(api, "t1", { clock: fakeClock(), cancel, onStatus: () => { cancel.cancelled = true; } });
    await expect(run).resolves.toMatchObject({ cancelled: true });
    expect(api.actions).toEqual(["cancel"]);
    const early = fakeApi([]);
    await expect(followTakeoff(early, "t1", { clock: fakeClock(), cancel: { cancelled: true } })).rejects.toMatchObject({ code: "cancelled" });
    const err = { code: "bad_pdf", message: "الملف تالف" };
    await expect(followTakeoff(fakeApi([{ job: { id: "t1", status: "failed", error: err } }]), "t1", { clock: fakeClock() })).rejects.toEqual(err);
    expect(statusLine(status({ job: { message: " يقرأ " } }))).toBe("يقرأ");
  });
});

describe("the AI reading of a bill", () => {
  const read = (a: unknown): BoqRead => parseBoqRead(a);
  it("polls every 4 s until done and gives a sheet of the item rows with every extra column", async () => {
    const clock = fakeClock();
    const answers = [
      read({ job: { status: "running", pages: 3, done_pages: 1 }, rows: [{ kind: "item", description: "حفر", qty: 5 }] }),
      read({ job: { status: "done", pages: 3, done_pages: 3 }, rows: [
        { kind: "heading", description: "أعمال الحفر" },
        { kind: "item", code: "1", description: "حفر", unit: "م³", qty: 5, rate: 20, amount: 100, section: "ترابية", page: 1, cols: { "ملاحظة": "يدوي" } },
        { kind: "item", code: "2", description: "ردم", unit: "م³", qty: 3, page: 2, cols: { "المورد": "أ" } },
      ], warnings: [{ page: 3, code: "unreadable" }, { page: 2, code: "other" }] }),
    ];
    const lines: string[] = [];
    const api = { boqReadStart: async () => "b1", boqReadStatus: async () => answers.shift()!, boqReadCancel: async () => {} };
    const s = await readBoqWithAi(api, {}, { clock, onStatus: (_s, l) => lines.push(l) });
    expect(clock.waits).toEqual([4000, 4000]);
    expect(lines[0]).toBe("يقرأ الجدول… · صفحة 1 من 3 · بند واحد حتى الآن");
    expect(unreadablePages(s)).toEqual([3]);
    expect(boqSheet(s.rows)).toEqual([
      ["الرقم", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "المبلغ", "القسم", "الصفحة", "ملاحظة", "المورد"],
      ["1", "حفر", "م³", "5", "20", "100", "ترابية", "1", "يدوي", ""],
      ["2", "ردم", "م³", "3", "", "", "", "2", "", "أ"],
    ]);
    expect(boqSheet([])).toBeNull();
  });

  it("a failed reading without rows throws its error, else read_failed", async () => {
    const api = (a: unknown) => ({ boqReadStart: async () => "b1", boqReadStatus: async () => read(a), boqReadCancel: async () => {} });
    await expect(readBoqWithAi(api({ job: { status: "failed", error: { code: "x", message: "y" } } }), {}, { clock: fakeClock() })).rejects.toEqual({ code: "x", message: "y" });
    await expect(readBoqWithAi(api({ job: { status: "failed" } }), {}, { clock: fakeClock() })).rejects.toMatchObject({ code: "read_failed" });
  });
});

describe("two readings", () => {
  it("ask both models, or the other one when a reading is cached, and retry once with both unless refused hard", async () => {
    expect(withTwoReadings({ a: 1 })).toEqual({ a: 1, precise: true, providers: ["openai", "anthropic"] });
    expect(withTwoReadings({}, "openai")).toMatchObject({ providers: ["anthropic"] });
    const sent: unknown[] = [];
    const r = await sendTwoReadings(async (b) => { sent.push(b.providers); if (sent.length === 1) throw { code: "offline" }; return "ok"; }, {}, "openai");
    expect([r, sent]).toEqual(["ok", [["anthropic"], ["openai", "anthropic"]]]);
    let n = 0;
    await expect(sendTwoReadings(async () => { n++; throw { code: "busy" }; }, {})).rejects.toEqual({ code: "busy" });
    expect(n).toBe(1);
  });
});

describe("the drawing census with a subset PDF", () => {
  it("renumbers every page reference to its subset position and leaves other pages out", () => {
    const box: [number, number, number, number] = [0, 0, 10, 10];
    const c: Census = {
      layered: true, scale: 100,
      pages: [{ page: 3, layers: [], doors: 2 }, { page: 7, layers: [], doors: 1 }, { page: 9, layers: [], doors: 4 }],
      types: [
        { id: "A", layer: "FURN", category: "fixtures", count: 3, perPage: { 3: 1, 7: 2 }, w: 1, h: 2, unit: "m", sample: { page: 7, box }, all: [{ page: 3, box }, { page: 7, box }, { page: 7, box }] },
        { id: "B", layer: "FURN", category: "fixtures", count: 1, perPage: { 9: 1 }, w: 1, h: 1, unit: "m", sample: { page: 9, box }, all: [{ page: 9, box }] },
      ],
      rooms: [{ page: 7, id: "7-R2", area: 12, perim: 14, labels: ["Bed"], symbols: { A: 2 }, poly: [], bbox: box }, { page: 9, id: "9-R1", area: 5, perim: 9, labels: [], symbols: {}, poly: [], bbox: box }],
      tags: [{ page: 3, doors: { D1: 2 }, windows: {} }, { page: 9, doors: {}, windows: { W1: 1 } }],
    };
    const s = censusInSubset(c, [3, 7]);
    expect(s.pages.map((p) => [p.page, p.doors])).toEqual([[1, 2], [2, 1]]);
    expect(s.types.map((t) => [t.id, t.sample.page, t.perPage, t.all.map((a) => a.page)])).toEqual([["A", 2, { 1: 1, 2: 2 }, [1, 2, 2]]]);
    expect(s.rooms!.map((r) => [r.page, r.id])).toEqual([[2, "2-R2"]]);
    expect(s.tags).toEqual([{ page: 1, doors: { D1: 2 }, windows: {} }]);
    // the census read on the page is left as it was
    expect(c.types[0]!.sample.page).toBe(7);
  });
});

describe("company hints of a take-off job", () => {
  it.each([
    ["nothing learnt", {}, null],
    ["a map of the standard wording only, or blanks", { descMap: { "دهان": "دهان", "": "x", "بلاط": " " } }, null],
    ["the company's own wordings", { descMap: { "بلاط أرضيات": "أرضيات بورسلين", "دهان": 3 } }, { wordings: [{ standard: "بلاط أرضيات", own: "أرضيات بورسلين" }] }],
  ] as const)("%s", (_what, settings, expected) => {
    expect(companyHints(settings)).toEqual(expected);
  });

  it("keeps the newest wordings within the limit, and the job carries them", () => {
    const descMap = Object.fromEntries(Array.from({ length: 70 }, (_, i) => [`بند ${i}`, `بندنا ${i}`]));
    const hints = companyHints({ descMap })!;
    expect(hints.wordings).toHaveLength(60);
    expect(hints.wordings[0]!.standard).toBe("بند 10");
    const body = takeoffBody({ file: { name: "a.pdf", data: "", pages: 1 }, sheets: [], stages: [], names: ["a.pdf"], city: "", hints });
    expect(body.company_hints).toBe(hints);
  });
});
