import { describe, expect, it } from "vitest";
import { drawingNumber, dxfTexts, readCandidates, titleAround, titleClassification } from "./titleBlock";

describe("reading a title block", () => {
  it.each<[string[], string | null]>([
    [["PROJECT VILLA", "DWG NO. ABC-ARC-A101-01", "SCALE 1:100"], "ABC-ARC-A101-01"],
    [["VL-ST-S201", "VL-ST-S201-R2", "NOTES"], "VL-ST-S201-R2"],
    [["X-Y-Z", "1-2-3", "REV A"], null],
    [["E101 lighting", "sheet E101"], "E101"],
    [["E101 once"], null],
  ])("finds the drawing number in %j", (texts, want) => {
    expect(drawingNumber(texts)).toBe(want);
  });

  it("takes the title near the number and classifies it like a name, never past 0.7", () => {
    const items = [
      { text: "GROUND FLOOR LIGHTING LAYOUT", x: 900, y: 40 },
      { text: "VL-EL-E101-00", x: 950, y: 20 },
      { text: "GENERAL NOTES: ALL DIMENSIONS IN MM", x: 100, y: 800 },
      { text: "VL-EL-E102-00", x: 940, y: 60 },
    ];
    const n = drawingNumber(items.map((i) => i.text))!;
    expect(n).toBe("VL-EL-E101-00");
    const title = titleAround(items, n);
    expect(title).toBe("GROUND FLOOR LIGHTING LAYOUT");
    expect(titleClassification(title, n)).toMatchObject({ discipline: "elec", kind: "plan", confidence: 0.7, src: "title", code: n });
    expect(titleClassification("COVER", "XX-YY-ZZ")).toBeNull();
  });

  it("reads DXF texts as group-code pairs, MTEXT formatting removed", () => {
    const dxf = ["0", "SECTION", "0", "TEXT", "10", "5", "20", "7", "1", "A-101", "0", "MTEXT", "10", "1.5", "20", "2", "1", "{\\fArial|b1;GROUND\\PFLOOR}", "3", " PLAN", "0", "LINE", "10", "0", "0", "ENDSEC"].join("\n");
    expect(dxfTexts(dxf)).toEqual([{ text: "A-101", x: 5, y: 7 }, { text: "GROUND FLOOR PLAN", x: 1.5, y: 2 }]);
  });

  it("reads only unclear PDF, DXF and DWG drawings up to 60 MiB, a DWG with a PDF twin taking its result", () => {
    const d = (key: string, review = true, size = 10) => ({ key, name: key.split("/").pop()!, review, discipline: review ? "unknown" : "arch", size });
    const { read, twins } = readCandidates([d("a/x.pdf"), d("a/X.dwg"), d("a/y.dxf"), d("a/z.png"), d("a/big.pdf", true, 61 * 1024 * 1024), d("a/ok.pdf", false)]);
    expect(read.map((x) => x.key)).toEqual(["a/x.pdf", "a/y.dxf"]);
    expect([...twins]).toEqual([["a/X.dwg", "a/x.pdf"]]);
  });
});
