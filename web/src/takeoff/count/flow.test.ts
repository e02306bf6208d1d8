// The counting flow on a real PDF: its line work read by PDF.js, a boxed symbol searched on the sheet, the
// matches made into count items with their tags, and the legend copy left out.
import { beforeAll, describe, expect, it } from "vitest";
import { openPdf } from "../../plans/pdf/document";
import { makePdf, text } from "../../plans/testing/pdfFixtures";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { searchPages } from "../../plans/symbols";
import { counted, similarToItems } from "./rules";
import { pageSource, templateIn } from "./sources";

beforeAll(usePackagePdfjs);

const H = 842;
// a door-like symbol: leaf, swing chord and a stop, 20 points wide
const SYMBOL = "0 0 m 20 0 l S 0 0 m 0 20 l S 0 20 m 6 19 l 12 16 l 17 11 l 20 0 l S 18 2 m 22 2 l S";
const at = (x: number, y: number, turn = false) => `q ${turn ? "0 1 -1 0" : "1 0 0 1"} ${x} ${y} cm 0.5 w ${SYMBOL} Q\n`;

describe("counting similar symbols on a PDF sheet", () => {
  it("finds the copies, splits them by their tags and leaves the legend out", async () => {
    const content = [
      at(100, 600), text("D1", 104, 585, 6),
      at(300, 600), text("D1", 304, 585, 6),
      at(500, 600, true), text("D2", 480, 585, 6),
      at(700, 600), text("D2", 704, 585, 6),
      at(100, 300),
      "2 w 50 50 m 1100 50 l S 1100 50 m 1100 800 l S\n",
      text("LEGEND", 900, 700, 10), at(920, 660), text("Single leaf door", 950, 665, 8),
    ].join("");
    const doc = await openPdf(await makePdf([{ content }]));
    const src = pageSource(doc, new Set());
    // the first copy in viewport units (y down), with a little room around it
    const box = { x0: 95, y0: H - 625, x1: 127, y1: H - 595 };
    const template = await templateIn(doc, 1, src, box, new Map());
    expect(template).toHaveLength(7);
    const found = await searchPages(src, 1, template, box, [1]);
    expect(found.hits.filter((h) => h.legend)).toHaveLength(1);
    const r = similarToItems([], { hits: found.hits, label: found.label, template: { page: 1, segs: template.map((s) => [s.x0, s.y0, s.x1, s.y1]) }, scale: 50, now: 1 });
    expect(r.meas.map((m) => [m.name, counted(m)])).toEqual([["D1", 2], ["D2", 2], ["رمز", 1]]);
    expect(r.meas.every((m) => m.pending === true && m.tplScale === 50)).toBe(true);
  });
});
