import { beforeAll, describe, expect, it } from "vitest";
import { openPdf } from "../../plans/pdf";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { text } from "../../plans/testing/pdfFixtures";
import { layeredPlan as plan } from "./testPlans";
import { factsText } from "./census";
import { drawingCensus } from "./read";

beforeAll(usePackagePdfjs);

describe("reading the drawing census from a PDF", { timeout: 60_000 }, () => {
  it("symbols on fixture layers become a type with its size and positions; door leaves are counted as doors", async () => {
    const doc = await openPdf(await plan());
    const c = await drawingCensus(doc);
    expect(c.layered).toBe(true);
    expect(c.pages[0]!.doors).toBe(2);
    expect(c.types).toHaveLength(1);
    const t = c.types[0]!;
    expect([t.layer, t.count, t.unit, t.w, t.h]).toEqual(["A-FURN", 3, "pt", 30, 20]);
    // y grows downwards on the page as shown: the chairs at y 300 (PDF) sit 70-100 from the top
    expect(t.all.map((p) => p.box.map(Math.round))).toEqual([[50, 70, 70, 100], [150, 70, 170, 100], [250, 70, 270, 100]]);
  });

  it("a symbol whose form names its layer inside itself is counted with the others", async () => {
    const c = await drawingCensus(await openPdf(await plan("", true)));
    expect(c.types.map((t) => [t.layer, t.count])).toEqual([["A-FURN", 4]]);
    expect(c.types[0]!.all.at(-1)!.box.map(Math.round)).toEqual([450, 70, 470, 100]);
  });

  it("with a scale, the rooms traced from their labels count the symbols inside them", async () => {
    const walls = "0.7 w 30 220 m 330 220 l 330 380 l 30 380 l h S " + text("BEDROOM", 60, 240, 8) + text("SCALE 1:50", 450, 20, 10);
    const doc = await openPdf(await plan(walls));
    const c = await drawingCensus(doc);
    expect(c.scale).toBe(50);
    expect(c.rooms).toHaveLength(1);
    const room = c.rooms![0]!;
    expect(room.id).toBe("1-R1");
    expect(room.labels).toEqual(["BEDROOM"]);
    expect(room.symbols).toEqual({ A: 3 });
    // 300 × 160 points at 1:50 is about 14.9 m²
    expect(room.area).toBeGreaterThan(13);
    expect(room.area).toBeLessThan(15.5);
    expect(factsText(c)).toContain(`1-R1: ${room.area} م²`);
  });
});
