import { describe, expect, it } from "vitest";
import cases from "../../../native/tests/data/name_rules.json";
import { checkRelPath, checkSegment, safeName, safeRelPath } from "./names";

describe("name rules, shared with the native writer", () => {
  it.each(cases.segments.map((c) => [c.segment, c.reason] as const))("segment %j -> %s", (segment, reason) => {
    expect(checkSegment(segment)).toBe(reason);
  });
  it.each(cases.paths.map((c) => [c.path, c.reason] as const))("path %j -> %s", (path, reason) => {
    expect(checkRelPath(path)?.reason ?? null).toBe(reason);
  });
});

describe("safeName", () => {
  it.each([
    ["عرض سعر: المرحلة ١/٢", 60, "xlsx", "عرض سعر المرحلة ١ ٢.xlsx"],
    ["  con  ", 60, "pdf", "_con.pdf"],
    ["con", 60, undefined, "_con"],
    ["desktop", 60, "ini", "_desktop.ini"],
    ["~$draft", 60, "xlsx", "draft.xlsx"],
    ["...", 60, "pdf", "_.pdf"],
    ["name.", 60, undefined, "name"],
    ["a\u0000b\tc", 60, "csv", "a b c.csv"],
    ["e\u0301", 60, undefined, "\u00e9"],
    ["x".repeat(80), 20, "pdf", "x".repeat(16) + ".pdf"],
  ] as const)("%j (max %d, ext %s) -> %j", (text, max, ext, want) => {
    expect(safeName(text, max, ext)).toBe(want);
  });

  it("never splits a surrogate pair", () => {
    const name = safeName("\u{1F600}".repeat(10), 5);
    expect(name).toBe("\u{1F600}\u{1F600}");
  });

  it("makes names the native check accepts, whatever the input", () => {
    // A small deterministic generator over the awkward characters.
    const alphabet = ['a', 'ب', ' ', '.', '~', '$', ':', '"', '\\', '/', '|', '\u0001', 'C', 'O', 'N', '1', '¹', '\u{1F600}', 'e\u0301', '\u0800'];
    let seed = 12345;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31);
    for (let i = 0; i < 3000; i++) {
      let text = "";
      const len = next() % 140;
      for (let j = 0; j < len; j++) text += alphabet[next() % alphabet.length];
      const ext = ["pdf", "xlsx", "", "dxf"][next() % 4];
      const name = safeName(text, 60 + (next() % 60), ext || undefined);
      expect(checkSegment(name), JSON.stringify([text, name])).toBeNull();
      if (ext) expect(checkRelPath(name), JSON.stringify(name)).toBeNull();
    }
  });
});

describe("safeRelPath", () => {
  it("keeps short paths and cleans every segment", () => {
    expect(safeRelPath(["حزمة: كهرباء", "جدول.xlsx"])).toBe("حزمة كهرباء/جدول.xlsx");
  });
  it("shortens the longest segment first until the budget fits", () => {
    const p = safeRelPath(["a".repeat(50), "b".repeat(30), "c".repeat(70) + ".pdf"], 100);
    expect(p).not.toBeNull();
    expect(p!.length).toBeLessThanOrEqual(100);
    expect(p!.endsWith(".pdf")).toBe(true);
    expect(checkRelPath(p!)).toBeNull();
  });
  it("gives none when too deep or when stems would fall under five characters", () => {
    expect(safeRelPath(["a", "b", "c", "d", "e.pdf"])).toBeNull();
    expect(safeRelPath(["abcd", "efgh.pdf"], 5)).toBeNull();
  });
  it("re-cleans a shortened stem that ends in a point", () => {
    const p = safeRelPath(["ab. cdefgh", "x.pdf"], 9);
    expect(p).not.toBeNull();
    expect(checkRelPath(p!)).toBeNull();
  });
});
