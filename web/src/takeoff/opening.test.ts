// @vitest-environment node
import { describe, expect, it } from "vitest";
import { makePdf, text } from "../plans/testing/pdfFixtures";
import { usePackagePdfjs } from "../plans/testing/nodePdfjs";
import type { FileRef } from "../shell/api/types";
import { fileKey } from "./keys";
import { DWG_DROP_REFUSED, drawingPdf, openDrawing, readDrawing, type OpenDeps } from "./opening";

usePackagePdfjs();

const never = () => Promise.reject(new Error("not expected"));
const deps = (over: Partial<OpenDeps> = {}): OpenDeps => ({
  readBytes: never, readText: never, dwgToDxf: never, systemFont: () => Promise.resolve(null), ...over,
});

describe("opening a drawing", () => {
  it("reads a PDF's key, sheets, page titles and layers", async () => {
    const bytes = await makePdf([
      { content: "/OC /L0 BDC 10 10 m 400 10 l S EMC" + text("SCALE 1:50", 500, 40) },
      { size: [600, 400], content: "" },
    ], { layers: [{ name: "A-WALL" }, { name: "A-HIDDEN", visible: false }], keywords: "brs-cad-unit=0.001>1" });
    const seen: FileRef[] = [];
    const d = deps({ readBytes: async (f) => { seen.push(f); return bytes; } });
    const read = await readDrawing(d, { name: "a.pdf", path: "/p/a.pdf" });
    expect(seen).toEqual([{ path: "/p/a.pdf", name: "a.pdf" }]);
    expect(read.key).toBe(await fileKey(bytes));
    const opened = await openDrawing(d, { name: "a.pdf", path: "/p/a.pdf" }, read);
    expect(opened.sheets.map((s) => [s.index, s.width, s.height])).toEqual([[1, 1190, 842], [2, 600, 400]]);
    expect(opened.sheets[1]!.title).toBe("اللوحة 2");
    expect(opened.layers.map((l) => [l.name, l.visible])).toEqual([["A-WALL", true], ["A-HIDDEN", false]]);
    expect(opened.keywords).toContain("brs-cad-unit=0.001>1");
  });

  it("renders a DXF through the native text and refuses a DWG without a picked path", async () => {
    const dxf = ["0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "A-WALL", "10", "0", "20", "0", "11", "5000", "21", "0",
      "0", "LINE", "8", "A-WALL", "10", "0", "20", "0", "11", "0", "21", "3000", "0", "ENDSEC", "0", "EOF", ""].join("\n");
    const asked: string[] = [];
    const d = deps({ readText: async (f) => { asked.push(f.path ?? ""); return dxf; } });
    const pdf = await drawingPdf(d, { name: "plan.dxf", path: "/p/plan.dxf" }, new Uint8Array([1]));
    expect(asked).toEqual(["/p/plan.dxf"]);
    expect(new TextDecoder().decode(pdf.subarray(0, 5))).toBe("%PDF-");
    // A dropped DXF has no picked path: its own bytes are decoded on the page.
    const dropped = await drawingPdf(deps(), { name: "plan.dxf" }, new TextEncoder().encode(dxf));
    expect(new TextDecoder().decode(dropped.subarray(0, 5))).toBe("%PDF-");
    await expect(drawingPdf(deps(), { name: "plan.dwg" }, new Uint8Array([1]))).rejects.toThrow(DWG_DROP_REFUSED);
    await expect(drawingPdf(deps(), { name: "notes.txt" }, new Uint8Array([1]))).rejects.toThrow();
  });
});
