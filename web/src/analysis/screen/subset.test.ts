import { PDFDocument } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { listLayers, openPdf } from "../../plans/pdf";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { text } from "../../plans/testing/pdfFixtures";
import { assembleInputs } from "../../takeoff/aiinputs";
import { layeredPlan } from "../../takeoff/aiinputs/testPlans";
import { uploadSubset } from "./subset";

beforeAll(usePackagePdfjs);

describe("the chosen pages sent as one PDF", { timeout: 60_000 }, () => {
  it("keeps the pages in order, once each, with the layers of the pages kept still switchable", async () => {
    const plain = await PDFDocument.create();
    plain.addPage([200, 100]);
    const set = await assembleInputs([
      { name: "plain.pdf", bytes: await plain.save() },
      { name: "plan.pdf", bytes: await layeredPlan(text("GROUND FLOOR PLAN", 350, 30, 16)) },
      { name: "plain2.pdf", bytes: await plain.save() },
    ]);
    const sent = await uploadSubset(set.bytes, [3, 2, 3], "set.pdf");
    const out = await openPdf(Uint8Array.from(atob(sent.data), (c) => c.charCodeAt(0)));
    expect(out.numPages).toBe(2);
    expect((await out.getPage(1)).view[2]).toBe(600);
    expect((await listLayers(out)).map((l) => [l.name, l.visible])).toEqual([["A-FURN", true], ["A-DOOR", true], ["A-FURN-TEXT", true]]);
    // pages without layers give a file without layers
    const plainOnes = await uploadSubset(set.bytes, [1, 3], "set.pdf");
    expect(await listLayers(await openPdf(Uint8Array.from(atob(plainOnes.data), (c) => c.charCodeAt(0))))).toEqual([]);
  });

  it("refuses more than 40 pages before making the file", async () => {
    const many = await PDFDocument.create();
    for (let i = 0; i < 41; i++) many.addPage([100, 100]);
    const bytes = await many.save();
    await expect(uploadSubset(bytes, Array.from({ length: 41 }, (_, i) => i + 1), "many.pdf")).rejects.toMatchObject({ code: "too_many_pages" });
    expect((await uploadSubset(bytes, Array.from({ length: 40 }, (_, i) => i + 1), "many.pdf")).size).toBeGreaterThan(0);
  });
});
