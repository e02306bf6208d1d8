import { describe, expect, it, vi } from "vitest";
import { parseManifest } from "../model/manifest";
import type { StageStat } from "../requests/takeoffJob";
import { annotatedItems, autoAcceptKey, drawingRows, recentAnalyses, restoredRows, savedResult } from "./accept";
import { liveView, runReport, summarise } from "./progress";
import {
  basisText, canSendRating, confidencePct, counters, durationText, linesFromRows, mergeRows, moveRow, newLinesOnly, newProjectFrom, ratingMessage, rowsFromResult, sendRating,
} from "./rows";

const result = parseManifest({ id: "an1", items: [
  { key: "a", trade: "finishes", proposed: { description: "دهان حوائط", unit: "م²", qty: 40, spec: "مطفي" }, basis: { kind: "dxf", confidence: 0.83 } },
  { key: "b", proposed: { description: "دهان أسقف", unit: "م²", qty: 12.3456, spec: "مطفي" }, basis: { kind: "estimate" } },
  { key: "c", proposed: { description: "أبواب خشب", unit: "عدد", qty: null } },
  { key: "d", proposed: { description: "بند ناقص", unit: "م²", qty: 2 }, basis: { kind: "missing_search" } },
] });

describe("review rows", () => {
  it("come from the items with counters for missing divisions and quantities, and the basis as the table names it", () => {
    const rows = rowsFromResult(result);
    expect(rows.map((r) => [r.key, r.division, r.qty, r.include])).toEqual([["a", "finishes", 40, true], ["b", "", 12.3456, true], ["c", "", null, true], ["d", "", 2, true]]);
    expect(counters(rows)).toEqual({ noDivision: 3, noQty: 1 });
    expect(counters(rows.map((r) => ({ ...r, include: r.key === "a" })))).toEqual({ noDivision: 0, noQty: 1 });
    expect(rows.map((r) => basisText(r.item))).toEqual(["من ملف DXF", "تقدير ذكاء اصطناعي", "تقدير ذكاء اصطناعي", "من البحث عن الناقص"]);
    expect(confidencePct(rows[0]!.item)).toBe(83);
    expect(moveRow(rows, "b", -1).map((r) => r.key)).toEqual(["b", "a", "c", "d"]);
    expect(moveRow(rows, "a", -1).map((r) => r.key)).toEqual(["a", "b", "c", "d"]);
  });

  it("merging keeps the first row with the summed quantity, the distinct specs and a lead-in naming the others", () => {
    const rows = rowsFromResult(result).map((r) => (r.key === "b" ? { ...r, include: false } : r));
    const out = mergeRows(rows, ["b", "a"]);
    if (!("rows" in out)) throw new Error("refused");
    expect(out.rows.map((r) => r.key)).toEqual(["a", "c", "d"]);
    const m = out.rows[0]!;
    expect(m.qty).toBe(52.346);
    expect(m.spec).toBe("مطفي");
    expect(m.include).toBe(true);
    expect(m.item.basis.text).toBe("دُمج من 2 بنود: دهان حوائط (40)، دهان أسقف (12.3456)");
    expect(mergeRows(rows, ["a", "c"])).toEqual({ refused: "لا تُدمج بنود بوحدات مختلفة." });
    expect(mergeRows(rows, ["a"])).toEqual({ refused: "اختر بندين أو أكثر للدمج." });
    const none = mergeRows([{ ...rows[2]!, key: "x" }, { ...rows[2]!, key: "y", spec: "زان" }], ["x", "y"]);
    expect("rows" in none && none.rows[0]!.qty).toBeNull();
  });

  it.each([[0, "0 ث"], [59_900, "59 ث"], [75_000, "1:15 د"], [600_000, "10:00 د"]])("%d ms shows as %s", (ms, text) => expect(durationText(ms)).toBe(text));
});

describe("acceptance into a project", () => {
  const settings = { city: "الدمام", overheadPct: 10, contingencyPct: 3 };
  const now = new Date("2026-05-04T10:00:00Z");

  it("a new project without a name is named after the first file and the date and notes the files", () => {
    const p = newProjectFrom({ files: ["مسقط الشقة.dxf", "قطاع.pdf"], now }, settings);
    expect(p).toMatchObject({ name: "مشروع من مسقط الشقة — 2026-05-04", city: "الدمام", status: "draft", builtUpArea: 0, overheadPct: 10, contingencyPct: 3, profitPct: null, lines: [] });
    expect(p.notes).toBe("أُنشئ من تحليل: مسقط الشقة.dxf، قطاع.pdf");
    expect(newProjectFrom({ files: [], now }, settings).name).toBe("تحليل — 2026-05-04");
    expect(newProjectFrom({ files: ["a.dxf"], name: " فيلا ", city: "جدة", now }, settings)).toMatchObject({ name: "فيلا", city: "جدة" });
  });

  it("included rows become unpriced lines; automatic acceptance fills the missing division; a bill accepted twice adds nothing new", () => {
    const rows = rowsFromResult(result).map((r) => (r.key === "c" ? { ...r, include: false } : r));
    const lines = linesFromRows(rows, { source: "من تحليل", prefix: "an1", auto: true });
    expect(lines.map((l) => [l.description, l.division, l.qty, l.srcKey, l.noDiv ?? false])).toEqual([
      ["دهان حوائط", "finishes", 40, "an1:a", false], ["دهان أسقف", "architectural", 12.3456, "an1:b", true], ["بند ناقص", "architectural", 2, "an1:d", true],
    ]);
    expect(lines.every((l) => Object.values(l.rates).every((v) => v === 0))).toBe(true);
    // Accepted by hand the same rows are placed the same way.
    expect(linesFromRows(rows, { source: "s", prefix: "an1" }).map((l) => [l.division, l.noDiv ?? false])).toEqual([["finishes", false], ["architectural", true], ["architectural", true]]);
    const project = { lines };
    expect(newLinesOnly(project, linesFromRows(rows, { source: "s", prefix: "an1" }))).toEqual([]);
  });
});

describe("rating", () => {
  it.each([
    ["up", [], "", true], ["down", [], "لا", false], ["down", [], "   ناقص  ", true], ["down", ["بنود ناقصة"], "", true],
  ] as const)("%s with %j and %j can be sent: %s", (v, reasons, comment, ok) => expect(canSendRating(v, reasons, comment)).toBe(ok));

  it("the message holds the verdict, the kind and count, the comment and the report, cut to 4,000 characters", () => {
    const m = ratingMessage({ value: "down", reasons: ["بنود ناقصة", "عدد أو كمية خطأ"], kind: "dxf", items: 12, comment: " المغاسل 4 ", report: "مرحلة 1" });
    expect(m).toBe("الكميات غير دقيقة: بنود ناقصة، عدد أو كمية خطأ\ndxf · 12 بنداً\nالمغاسل 4\nمرحلة 1");
    expect(ratingMessage({ value: "up", reasons: [], kind: "pdf", items: 1, comment: "", report: "x".repeat(5000) })).toHaveLength(4000);
  });
});

describe("progress and the run report", () => {
  const stat = (label: string, ms: number, vote?: StageStat["vote"]): StageStat => ({ label, ms, items: 5, matched: 2, differed: 1, reused: false, sheet: true, images: 3, ...(vote ? { vote } : {}) });

  it("a run of one stage shows no stage bar; several stages show done, current and waiting cells", () => {
    expect(liveView({ stage: 0, of: 1, label: "أ", stageStarted: 0 }, "يقرأ", 0, 75_000)).toEqual({ line: "يقرأ", elapsed: "1:15 د", cells: [] });
    expect(liveView({ stage: 1, of: 3, label: "الدور الأرضي", stageStarted: 0 }, "", 0, 5_000)).toEqual({
      line: "المرحلة 2 من 3: الدور الأرضي", elapsed: "5 ث", cells: ["done", "current", "waiting"],
    });
  });

  it("sums the two-reading votes and writes one report line per stage, extra search and total", () => {
    const stats = [stat("أ", 12_400, { agreed: 3, close: 1, differed: 1, single: 2 }), stat("ب", 3_000, { agreed: 1, close: 0, differed: 2, single: 0 })];
    expect(summarise(stats, true, 20_000, 10).vote).toEqual({ agreed: 4, close: 1, differed: 3, single: 2 });
    expect(summarise([stat("أ", 1)], true, 1, 1).vote).toBeNull();
    expect(runReport(stats, [{ label: "البحث عن الناقص", ms: 4_000, items: 2 }], 20_000, "openai").split("\n")).toEqual([
      "مرحلة 1 أ: 12 ث، صور 3، بنود 5، تطابق 2، اختلف 1، أُرسلت نعم",
      "مرحلة 2 ب: 3 ث، صور 3، بنود 5، تطابق 2، اختلف 1، أُرسلت نعم",
      "تصويت: اتفاق 4، قريب 1، اختلاف 3، قراءة واحدة 2",
      "البحث عن الناقص: 4 ث، بنود 2",
      "المجموع 20 ث، المزود openai",
    ]);
  });
});

describe("sending a rating", () => {
  const input = { value: "down" as const, reasons: ["بنود ناقصة"], kind: "dxf", items: 3, comment: "", report: "r", screen: "analyze", version: "1.2.0", lang: "ar" };
  it("goes as a rating, falls back to plain feedback on a refusal, and passes an offline failure on", async () => {
    const sent: Record<string, unknown>[] = [];
    await sendRating(async (b) => { sent.push(b); }, input);
    expect(sent).toEqual([{ message: "الكميات غير دقيقة: بنود ناقصة\ndxf · 3 بنود\nr", screen: "analyze", version: "1.2.0", lang: "ar", rating: { value: "down", reasons: ["بنود ناقصة"], kind: "dxf", items: 3 } }]);
    const again: Record<string, unknown>[] = [];
    await sendRating(async (b) => { again.push(b); if (again.length === 1) throw { code: "bad_request" }; }, input);
    expect(again.map((b) => "rating" in b)).toEqual([true, false]);
    await expect(sendRating(async () => { throw { code: "offline" }; }, input)).rejects.toEqual({ code: "offline" });
  });
});

describe("around acceptance", () => {
  it("marked included rows go to the drawing numbered from 1, with points as small squares in page points", () => {
    const rows = rowsFromResult(parseManifest({ items: [
      { key: "a", proposed: { description: "مغسلة", unit: "عدد", qty: 2, marks: [{ page: 1, kind: "point", points: [[0.5, 0.5]] }, { page: 9, kind: "point", points: [[0.1, 0.1]] }] } },
      { key: "b", proposed: { description: "بلا علامة", unit: "عدد", qty: 1 } },
      { key: "c", proposed: { description: "جدار", unit: "م.ط", marks: [{ page: 1, kind: "line", points: [[0, 0], [1, 1]] }] } },
    ] }));
    const a4 = { w: 297, h: 210 };
    const out = drawingRows(rows, (p) => (p === 1 ? a4 : null));
    expect(out.map((r) => [r.n, r.description, r.qty, r.marks.length])).toEqual([[1, "مغسلة", "2", 1], [2, "جدار", "—", 1]]);
    const W = 297 * 72 / 25.4, H = 210 * 72 / 25.4, half = H / 120;
    expect(out[0]!.marks[0]!.kind).toBe("box");
    expect(out[0]!.marks[0]!.points[0]![0]).toBeCloseTo(W / 2 - half, 6);
    expect(out[1]!.marks[0]!.points[1]![0]).toBeCloseTo(W, 6);
    expect(out[1]!.marks[0]!.points[1]![1]).toBeCloseTo(H, 6);
    expect(drawingRows(rows.map((r) => ({ ...r, include: false })), () => a4)).toEqual([]);
  });

  it("reopens the 8 projects with the newest saved analysis and keys automatic acceptance", () => {
    const projects = Array.from({ length: 10 }, (_, i) => ({ id: `p${i}`, name: `${i}`, overheadPct: null, contingencyPct: null, profitPct: null, lines: [],
      ...(i === 3 ? {} : { lastAnalysis: { id: `a${i}`, savedAt: `2026-01-${String(i + 10).padStart(2, "0")}T00:00:00Z`, files: [], kind: "dxf" } }) }));
    expect(recentAnalyses(projects).map((r) => r.project.id)).toEqual(["p9", "p8", "p7", "p6", "p5", "p4", "p2", "p1"]);
    expect(autoAcceptKey("an1", ["a"], 3)).toBe("an1");
    expect(autoAcceptKey("", ["a.pdf", "b.pdf"], 3)).toBe("a.pdf|b.pdf#3");
  });
});

describe("reopening a saved analysis", () => {
  it("puts the saved rows back on their items and leaves out rows whose item is gone", () => {
    const items = rowsFromResult(result).map((r) => r.item);
    const saved = { rows: [{ key: "b", include: false, division: "finishes", description: "دهان أسقف معدل", unit: "م²", qty: 13, spec: "" }, { key: "zz" }, "junk", { key: "a", qty: "x" }] };
    const rows = restoredRows(saved, items)!;
    expect(rows.map((r) => [r.key, r.include, r.division, r.description, r.qty])).toEqual([["b", false, "finishes", "دهان أسقف معدل", 13], ["a", true, "", "دهان حوائط", null]]);
    expect(rows[0]!.item.key).toBe("b");
    expect(restoredRows({}, items)).toBeNull();
  });
});

describe("a saved result", () => {
  it("is used as saved when it keeps the result's shape, else read again", () => {
    const parse = vi.fn(parseManifest);
    expect(savedResult(JSON.parse(JSON.stringify(result)), parse).items[0]!.key).toBe("a");
    expect(parse).not.toHaveBeenCalled();
    expect(savedResult({ items: [{ proposed: { description: "حفر" } }] }, parse).items[0]!.proposed.description).toBe("حفر");
    expect(() => savedResult(null, parse)).toThrow();
  });
});

describe("the annotated drawing items", () => {
  it("group each row's marks by page as boxes, polygons and lines", () => {
    const items = annotatedItems([{ n: 1, description: "مغسلة", qty: "2", unit: "عدد", marks: [
      { page: 1, kind: "box", points: [[10, 20], [4, 8]] },
      { page: 1, kind: "polygon", points: [[0, 0], [5, 0], [5, 5]] },
      { page: 2, kind: "line", points: [[1, 1], [2, 2]] },
    ] }]);
    expect(items).toEqual([{ n: 1, desc: "مغسلة", qty: "2", unit: "عدد", marks: [
      { page: 1, boxes: [[4, 8, 10, 20]], polys: [[[0, 0], [5, 0], [5, 5]]], lines: [] },
      { page: 2, boxes: [], polys: [], lines: [[[1, 1], [2, 2]]] },
    ] }]);
  });
});
