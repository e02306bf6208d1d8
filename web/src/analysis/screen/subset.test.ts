import { PDFDocument } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { listLayers, openPdf } from "../../plans/pdf";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { text } from "../../plans/testing/pdfFixtures";
import { assembleInputs } from "../../takeoff/aiinputs";
import { layeredPlan } from "../../takeoff/aiinputs/testPlans";
import { subsetPdf } from "./subset";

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
    const out = await openPdf(await subsetPdf(set.bytes, [3, 2, 3, 9]));
    expect(out.numPages).toBe(2);
    expect((await out.getPage(1)).view[2]).toBe(600);
    expect((await listLayers(out)).map((l) => [l.name, l.visible])).toEqual([["A-FURN", true], ["A-DOOR", true], ["A-FURN-TEXT", true]]);
    // pages without layers give a file without layers
    expect(await listLayers(await openPdf(await subsetPdf(set.bytes, [1, 3])))).toEqual([]);
  });
});
