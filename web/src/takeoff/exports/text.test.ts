import { describe, expect, it } from "vitest";
import { csvField, csvText, exportFileName, foldRotation, itemLayer, layerCode, printableCode, zipEntryName } from "./text";

describe("export names and fields", () => {
  it.each([
    ["plain", "plain"],
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    [12.5, "12.5"],
    ["=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""],
    ["+1+2", "'+1+2"],
    ["-A1", "'-A1"],
    ["@SUM(A1)", "'@SUM(A1)"],
    ["\tcmd", "'\tcmd"],
    ["-12.50", "-12.50"],
    ["+3", "+3"],
    [-4, "-4"],
    ["باب =", "باب ="],
  ])("CSV field %s", (v, out) => {
    expect(csvField(v)).toBe(out);
  });

  it("CSV text starts with a byte-order mark and ends lines with CRLF", () => {
    expect(csvText([["floor", "page"], ["فيلا › الأرضي", 1]])).toBe("\uFEFFfloor,page\r\nفيلا › الأرضي,1\r\n");
  });

  it.each([
    ["مسقط: الدور/الأول*?", "حصر", "pdf", "مسقط  الدور الأول - حصر.pdf"],
    ['  "A|B"  ', "حصر", "pdf", "A B - حصر.pdf"],
    ["x".repeat(80), "حصر", "dxf", `${"x".repeat(60)} - حصر.dxf`],
  ])("file name from %s", (title, word, ext, name) => {
    expect(exportFileName(title, word, ext)).toBe(name);
  });

  it("ZIP entries: two-digit page, title, at most 70 characters before the extension", () => {
    expect(zipEntryName(3, "مسقط/أرضي", "pdf")).toBe("03 مسقط أرضي.pdf");
    expect(zipEntryName(12, "y".repeat(100), "dxf")).toBe(`12 ${"y".repeat(67)}.dxf`);
  });

  it.each([
    ["D1", true], ["W-2 (a)", true], ["باب", false], ["D١", false], ["", false], [5, false],
  ])("code %s printable: %s", (code, ok) => {
    expect(printableCode(code)).toBe(ok);
  });

  it.each([
    ["w-20 ext", "W-20_EXT"], ["__a..b__", "A_B"], ["باب", ""], ["ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"], ["$1", "$1"],
  ])("layer code of %s", (code, out) => {
    expect(layerCode(code)).toBe(out);
  });

  it("item layers carry the prefix, the number and the code", () => {
    expect([itemLayer(1, "D1"), itemLayer(2, "")]).toEqual(["BRS1_D1", "BRS2"]);
  });

  it.each([[0, 0], [0.04, 0], [90, 90], [-90, 90], [135, -45], [270, 90], [-135.456, 44.54], [Number.NaN, 0]])("rotation %s folds to %s", (a, b) => {
    expect(foldRotation(a)).toBe(b);
  });
});
