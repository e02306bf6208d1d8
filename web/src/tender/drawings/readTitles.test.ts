import { beforeEach, describe, expect, it, vi } from "vitest";
import { tenderDrawings } from "./folder";
import { forgetTitlesForTests, readTitles } from "./readTitles";

beforeEach(forgetTitlesForTests);
const f = (rel: string) => ({ path: `/t/${rel}`, name: rel.split("/").pop()!, rel, size: 5, mtime: 1 });
const DXF = ["0", "TEXT", "10", "10", "20", "10", "1", "VL-ST-S101-00", "0", "TEXT", "10", "12", "20", "11", "1", "FOUNDATION LAYOUT", "0", "TEXT", "10", "500", "20", "500", "1", "NOTES", "0", "EOF"].join("\n");

describe("reading title blocks in the background", () => {
  it("classifies unclear drawings from their title blocks once per file, and gives a DWG its PDF twin's result", async () => {
    const folder = tenderDrawings([f("set/sheet 7.dxf"), f("set/sheet 8.pdf"), f("set/sheet 8.dwg"), f("set/A-101 plan.pdf")]);
    const pdfTexts = vi.fn(async () => [{ text: "XX-EL-E201-01", x: 0, y: 0 }, { text: "LIGHTING LAYOUT", x: 1, y: 1 }, { text: "far", x: 100, y: 100 }]);
    const readBytes = vi.fn(async (e: { name: string }) => new TextEncoder().encode(e.name.endsWith(".dxf") ? DXF : "%PDF"));
    const deps = { readBytes, pdfTexts, cancelled: () => false };
    const got = await readTitles(folder.drawings, deps);
    expect([...got].map(([k, c]) => [k, c.discipline, c.src, c.code])).toEqual([
      ["set/sheet 7.dxf", "struct", "title", "VL-ST-S101-00"],
      ["set/sheet 8.pdf", "elec", "title", "XX-EL-E201-01"],
      ["set/sheet 8.dwg", "elec", "title", "XX-EL-E201-01"],
    ]);
    expect(readBytes).toHaveBeenCalledTimes(2);
    await readTitles(folder.drawings, deps);
    expect(readBytes).toHaveBeenCalledTimes(2);
  });

  it("reads a DWG without a PDF twin through its DXF conversion, and leaves it to its name without a converter", async () => {
    const folder = tenderDrawings([f("set/sheet 9.dwg")]);
    const dwgToDxf = vi.fn(async (e: { path: string; name: string }) => ({ path: e.path.replace(/\.dwg$/, ".dxf"), name: e.name.replace(/\.dwg$/, ".dxf") }));
    const readBytes = vi.fn(async (e: { name: string }) => new TextEncoder().encode(e.name.endsWith(".dxf") ? DXF : "AC1032 binary"));
    const got = await readTitles(folder.drawings, { readBytes, pdfTexts: async () => [], dwgToDxf, cancelled: () => false });
    expect(dwgToDxf).toHaveBeenCalledTimes(1);
    expect([...got].map(([k, c]) => [k, c.discipline, c.code])).toEqual([["set/sheet 9.dwg", "struct", "VL-ST-S101-00"]]);
    forgetTitlesForTests();
    expect((await readTitles(folder.drawings, { readBytes, pdfTexts: async () => [], cancelled: () => false })).size).toBe(0);
  });

  it("stops when cancelled", async () => {
    const folder = tenderDrawings([f("set/sheet 7.dxf")]);
    const readBytes = vi.fn(async () => new Uint8Array());
    expect((await readTitles(folder.drawings, { readBytes, pdfTexts: async () => [], cancelled: () => true })).size).toBe(0);
    expect(readBytes).not.toHaveBeenCalled();
  });
});
