import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { makePdf, text } from "../testing/pdfFixtures";
import { usePackagePdfjs } from "../testing/nodePdfjs";
import { openPdf, PROTECTED_PDF, UNREADABLE_PDF } from "./document";
import { pageInfos } from "./pages";
import { listLayers } from "./render";
import { pageText, pageTextRuns, cutText, readingText } from "./text";
import { cadFileTitle, suggestScore } from "./titles";

beforeAll(usePackagePdfjs);

describe("openPdf", () => {
  it("gives a protected drawing its own error, and garbage the unreadable one", async () => {
    const dir = mkdtempSync(join(tmpdir(), "brs-pdf-"));
    writeFileSync(join(dir, "plain.pdf"), await makePdf([{ content: text("FLOOR PLAN", 100, 100) }]));
    execFileSync("qpdf", ["--encrypt", "secret", "owner", "256", "--", join(dir, "plain.pdf"), join(dir, "locked.pdf")]);
    await expect(openPdf(readFileSync(join(dir, "locked.pdf")))).rejects.toMatchObject({ code: PROTECTED_PDF });
    await expect(openPdf(new TextEncoder().encode("not a pdf at all"))).rejects.toMatchObject({ code: UNREADABLE_PDF });
  });

  it("leaves the caller's bytes intact", async () => {
    const bytes = await makePdf([{ content: text("FLOOR PLAN", 100, 100) }]);
    const copy = bytes.slice();
    const doc = await openPdf(bytes);
    expect(doc.numPages).toBe(1);
    expect(bytes).toEqual(copy);
  });
});

describe("pageInfos", () => {
  it("titles sheets, proposes floor plans, leaves empty sheets unsuggested", async () => {
    const doc = await openPdf(await makePdf([
      { content: text("GROUND FLOOR PLAN", 900, 100, 18) + text("SCALE 1:100", 900, 80) + text("general notes", 50, 700) },
      { content: text("just words", 100, 100) },
      { content: text("DRAWINGS LIST", 100, 700) + text("A-101 GROUND FLOOR PLAN", 100, 650) },
    ]));
    const infos = await pageInfos(doc);
    expect(infos.map((i) => [i.title, i.suggested])).toEqual([
      ["GROUND FLOOR PLAN", true],
      ["", false],
      ["DRAWINGS LIST", false],
    ]);
    expect(infos[0]).toMatchObject({ index: 1, widthMm: 420, heightMm: 297 });
  });

  it("gives CAD pages titled Layout1 and Model the drawing's title, numbered", async () => {
    const doc = await openPdf(await makePdf([
      { content: text("Layout1", 100, 100) },
      { content: text("Model", 100, 100) },
      { content: text("FIRST FLOOR PLAN", 100, 100) },
    ]));
    const infos = await pageInfos(doc, { cadName: "C:/jobs/Villa__GROUND FLOOR PLAN.dwg" });
    expect(infos.map((i) => i.title)).toEqual(["GROUND FLOOR PLAN (1)", "GROUND FLOOR PLAN (2)", "FIRST FLOOR PLAN"]);
    expect(infos.map((i) => i.suggested)).toEqual([true, true, true]);
  });
});

it.each([
  ["A-101__GROUND FLOOR PLAN.dwg", "GROUND FLOOR PLAN"],
  ["Villa__02.dxf", "Villa 02"],
  ["/home/u/Project - GF.DXF", "Project GF"],
  ["Tower___A__Roof Plan.pdf", "Roof Plan"],
  ["plain_name.ifc", "plain name"],
  ["__.dwg", "__"],
  ["Block B__first floor b.dwg", "first floor b"],
  ["Ground__ground 01.dxf", "ground 01"],
])("cadFileTitle(%s) = %s", (name, want) => {
  expect(cadFileTitle(name)).toBe(want);
});

it.each([
  ["DOOR SCHEDULE", 3],
  ["Window details", 3],
  ["Window treatment schedule", 0],
  ["GROUND FLOOR PLAN", 2.5],
  ["FIRST FLOOR PLAN", 2],
  ["ROOF PLAN", 1],
  ["roof floor plan", 1],
  ["مسقط الدور الأول", 2],
  ["SECTION A-A", 0],
])("suggestScore(%s) = %s", (title, want) => {
  expect(suggestScore(title)).toBe(want);
});

describe("text", () => {
  it("cuts the reading text at the limit and marks it", async () => {
    const lines = Array.from({ length: 30 }, (_, i) => text(`Room ${i + 1} floor tile 60x60`, 60, 800 - i * 20));
    const doc = await openPdf(await makePdf([{ content: lines.join("") }]));
    const t = await pageText(doc, 1, undefined, 10);
    expect(t).toBe("Room 1 flo…");
    expect((await pageText(doc, 1, undefined, 100000)).split("\n")).toHaveLength(30);
  });

  it("never splits a surrogate pair at the limit", () => {
    expect(cutText("ab\u{1F600}cd", 3)).toBe("ab");
    expect(cutText("ab\u{1F600}cd", 4)).toBe("ab\u{1F600}");
  });

  it("drops the title-block strip, boiler-plate words, phone numbers and repeated rows", () => {
    const placed = [
      { s: "DOOR SCHEDULE", fx: 0.2, fy: 0.1 },
      { s: "D1 900x2100", fx: 0.2, fy: 0.2 },
      { s: "room 0551234567 on 12/3/2024", fx: 0.2, fy: 0.3 },
      { s: "call 0551234567 now", fx: 0.2, fy: 0.31 },
      ...["PROJECT", "DATE", "SCALE", "DRAWING NO", "ENGINEER"].map((s, i) => ({ s, fx: 0.85 + i * 0.01, fy: 0.5 + i * 0.05 })),
      { s: "Villa owner", fx: 0.9, fy: 0.9 },
      ...Array.from({ length: 9 }, (_, i) => ({ s: `Acme ${i} mm`, fx: 0.1, fy: 0.4 + i * 0.01 })),
      ...Array.from({ length: 4 }, (_, i) => ({ s: "TYP.", fx: 0.5, fy: 0.6 + i * 0.05 })),
    ];
    const lines = readingText(placed, undefined, 2500).split("\n");
    expect(lines.slice(0, 3)).toEqual(["DOOR SCHEDULE", "D1 900x2100", "room on"]);
    expect(lines).toContain("0 mm");
    expect(lines.join("\n")).not.toMatch(/Acme|Villa|TYP|PROJECT|call/);
    expect(readingText(placed, { x0: 0, y0: 0.15, x1: 0.5, y1: 0.35 })).toBe("D1 900x2100\nroom on");
  });

  it("boxes text runs in viewport coordinates with a font key", async () => {
    const doc = await openPdf(await makePdf([{ size: [600, 400], content: text("A1", 100, 300, 10) }]));
    const [run] = await pageTextRuns(doc, 1);
    expect(run.s).toBe("A1");
    expect(run.fk).toMatch(/\|10$/);
    expect(run.box.x0).toBeCloseTo(98.5, 1);
    expect(run.box.y1).toBeCloseTo(400 - 300 + 3.5, 1);
    expect(run.box.y0).toBeCloseTo(400 - 311.5, 1);
  });
});

it("lists optional-content layers with their names and visibility", async () => {
  const doc = await openPdf(await makePdf([{ content: "/OC /L0 BDC 0 0 m 10 10 l S EMC" }], {
    layers: [{ name: "A-WALL" }, { name: "A-ANNO-DIMS", visible: false }],
  }));
  const layers = await listLayers(doc);
  expect(layers.map((l) => [l.name, l.visible])).toEqual([["A-WALL", true], ["A-ANNO-DIMS", false]]);
  const none = await openPdf(await makePdf([{ content: "0 0 m 10 10 l S" }]));
  expect(await listLayers(none)).toEqual([]);
});
