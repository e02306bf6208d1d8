import { describe, expect, it } from "vitest";
import { confirmRows, groupRows, matchesSearch, needText, nextToReview, reasonText, rowStatus, tradeList, type Assigned, type ReviewHead, type ReviewRow } from "./review";

const heads: ReviewHead[] = [
  { id: "s1", text: "المبنى أ", code: "", parent: -1, isSheet: true },
  { id: "h1", text: "أعمال الخرسانة", code: "3", parent: 0 },
  { id: "h2", text: "القواعد", code: "3.1", parent: 1 },
  { id: "s2", text: "المبنى ب", code: "", parent: -1, isSheet: true },
  { id: "h3", text: "الكهرباء", code: "16", parent: 3 },
];
const row = (id: string, path: number[], extra: Partial<ReviewRow> = {}): ReviewRow => ({ id, code: "", text: id, sheet: path[0] === 3 ? "ب" : "أ", path, kind: "item", ...extra });

describe("row status", () => {
  it.each<[string, Assigned | undefined, Record<string, string> | undefined, string]>([
    ["no assignment", undefined, undefined, "none"],
    ["no trade", { trade: null, src: "rule", conf: "none" }, undefined, "none"],
    ["confirmed by the user and still the same trade", { trade: "conc", src: "rule", conf: "likely" }, { r: "t:conc" }, "ok"],
    ["confirmed for another trade", { trade: "conc", src: "rule", conf: "likely" }, { r: "t:mason" }, "likely"],
    ["set by the user", { trade: "conc", src: "user", conf: "manual" }, undefined, "manual"],
    ["automatic with conflicts", { trade: "conc", src: "rule", conf: "confirmed", conflict: ["mason"] }, undefined, "conflict"],
    ["the sure confidence", { trade: "conc", src: "rule", conf: "confirmed" }, undefined, "sure"],
    ["under a heading the user gave a trade", { trade: "conc", src: "rule", conf: "heading", rule: "hw:h1" }, undefined, "sure"],
    ["placed by the learned map", { trade: "conc", src: "rule", conf: "sure", rule: "learn" }, undefined, "sure"],
    ["by its CSI code", { trade: "conc", src: "rule", conf: "code", rule: "csi:033000" }, undefined, "sure"],
    ["any other automatic confidence", { trade: "conc", src: "rule", conf: "likely" }, undefined, "likely"],
    ["an ambiguous one", { trade: "conc", src: "rule", conf: "ambiguous" }, undefined, "likely"],
  ])("%s", (_, a, ok, status) => {
    expect(rowStatus(a, ok, "r")).toBe(status);
  });

  it("tells how many rows need the user with Arabic number agreement", () => {
    expect([1, 2, 3, 10, 11, 0].map(needText)).toEqual([
      "بند واحد يحتاج رأيك", "بندان يحتاجان رأيك", "3 بنود تحتاج رأيك", "10 بنود تحتاج رأيك", "11 بنداً تحتاج رأيك", "0 بند تحتاج رأيك",
    ]);
  });

  it("says why a trade was given and which trades disagree", () => {
    const name = (t: string) => ({ conc: "الخرسانة", mason: "المباني" })[t] ?? t;
    expect(reasonText({ trade: "conc", src: "rule", conf: "code", rule: "csi:03 30" }, heads, name)).toBe("من رقم MasterFormat: 03 30");
    expect(reasonText({ trade: "conc", src: "rule", conf: "heading", rule: "hw:h2", conflict: ["mason"] }, heads, name)).toBe("من العنوان: 3.1 القواعد تعارض مع: المباني");
    expect(reasonText({ trade: "ps", src: "rule", conf: "sure", rule: "ps" }, heads, name)).toBe("مبلغ احتياطي أو أعمال يومية");
    expect(reasonText(undefined, heads, name)).toBe("لم نعرف حرفته.");
  });
});

describe("groups, search and the trade list", () => {
  const rows = [row("a", [0, 1, 2]), row("b", [0, 1, 2]), row("c", [0, 1]), row("d", [3, 4]), row("e", [], { sheet: "ب" })];

  it("groups rows by their nearest heading, prefixed by the sheet when the bill has several", () => {
    const g = groupRows(rows, heads);
    expect(g.map((x) => [x.label, x.depth, x.rows])).toEqual([
      ["المبنى أ › 3.1 القواعد", 2, ["a", "b"]],
      ["المبنى أ › 3 أعمال الخرسانة", 1, ["c"]],
      ["المبنى ب › 16 الكهرباء", 1, ["d"]],
      ["بنود بلا عنوان", 0, ["e"]],
    ]);
  });

  it("searches the normalised code, text and sheet", () => {
    expect(matchesSearch({ code: "A-1", text: "خرسانة مسلّحة للقواعد", sheet: "X" }, "خرسانه")).toBe(true);
    expect(matchesSearch({ code: "A-1", text: "t", sheet: "X" }, "a-1")).toBe(true);
    expect(matchesSearch({ code: "", text: "t", sheet: "" }, "بلاط", "بلاط وحجر")).toBe(true);
    expect(matchesSearch({ code: "", text: "t", sheet: "" }, "بلاط")).toBe(false);
  });

  it("lists trades in order with the rows that need the user, the rows without a trade last", () => {
    const assign: Record<string, Assigned> = {
      a: { trade: "conc", src: "rule", conf: "confirmed" },
      b: { trade: "conc", src: "rule", conf: "likely" },
      c: { trade: null, src: "rule", conf: "none" },
      d: { trade: "elec", src: "user", conf: "manual" },
    };
    const list = tradeList([...rows, row("s", [], { kind: "summary" })], assign, { b: "t:conc" }, ["conc", "elec"]);
    expect(list).toEqual([
      { trade: "conc", rows: ["a", "b"], toReview: [] },
      { trade: "elec", rows: ["d"], toReview: [] },
      { trade: "", rows: ["c", "e"], toReview: ["c", "e"] },
    ]);
  });

  it("confirms rows with their trade packages and counts real changes; the walk skips decided rows", () => {
    const assign: Record<string, Assigned> = { a: { trade: "conc" }, b: { trade: "elec" }, c: { trade: null } };
    const r = confirmRows({ a: "t:conc" }, assign, ["a", "b", "c"]);
    expect(r).toEqual({ ok: { a: "t:conc", b: "t:elec" }, changed: 1 });
    expect(nextToReview(["a", "b", "c", "d"], 0, (id) => id !== "b")).toBe(2);
    expect(nextToReview(["a", "b"], 1, () => true)).toBe(-1);
  });
});

describe("headings list", () => {
  it("gives each heading its rows, the trade they share or how many they mix, and a status from them", async () => {
    const { headingLines, headingIndent } = await import("./review");
    const rows = [row("a", [0, 1, 2]), row("b", [0, 1, 2]), row("c", [0, 1]), row("d", [3, 4])];
    const assign: Record<string, Assigned> = {
      a: { trade: "conc", src: "rule", conf: "confirmed" }, b: { trade: "conc", src: "rule", conf: "confirmed" },
      c: { trade: null }, d: { trade: "elec", src: "rule", conf: "likely", conflict: ["elv"] },
    };
    const lines = headingLines(rows, heads, assign, { a: "t:conc", b: "t:conc" }, { h1: "conc" });
    expect(lines.map((l) => [l.id, l.depth, l.own, l.all, l.trade, l.status])).toEqual([
      ["s1", 0, [], ["a", "b", "c"], { mixed: 2 }, null],
      ["h1", 1, ["c"], ["a", "b", "c"], { mixed: 2 }, "set"],
      ["h2", 2, ["a", "b"], ["a", "b"], { one: "conc" }, "ok"],
      ["s2", 0, [], ["d"], { one: "elec" }, "conflict"],
      ["h3", 1, ["d"], ["d"], { one: "elec" }, "conflict"],
    ]);
    expect([headingIndent(0), headingIndent(3), headingIndent(12)]).toEqual([8, 62, 152]);
  });
});
