import { describe, expect, it } from "vitest";
import { columnWidths, cornerRect, cutToFit, emptiestCorner, keyMeasure, placeSheet, readPdfOptions, renderSize, tablePage, DEFAULT_PDF_OPTIONS, type Corner, type Rect } from "./pdfLayout";
import { groupTableRows, positionsCsv, type TableRow } from "./sheetsPdf";

describe("take-off PDF measures", () => {
  it.each([
    [3370, 2384, "high", 12000, true], // needs 28,083 pixels
    [842, 595, "normal", 3508, false],
    [200, 100, "draft", 1200, false],
    [842, 595, "vector", 4678, false],
  ] as const)("a %s × %s sheet at %s is rendered at %s pixels", (w, h, q, px, reduced) => {
    expect(renderSize(w, h, q)).toEqual({ px, reduced });
  });

  it("sheets keep their own size or are fitted and centred on the paper, landscape for wide sheets", () => {
    expect(placeSheet(1000, 700, { paper: "orig", orientation: "auto", margin: 10 })).toEqual({ pageW: 1000, pageH: 700, scale: 1, dx: 0, dy: 0 });
    const p = placeSheet(2384, 1684, { paper: "A3", orientation: "auto", margin: 0 });
    expect([p.pageW, p.pageH]).toEqual([1191, 842]);
    expect(p.scale).toBeCloseTo(1191 / 2384, 6);
    expect(p.dy).toBeCloseTo((842 - 1684 * p.scale) / 2, 6);
    const q = placeSheet(2384, 1684, { paper: "A4", orientation: "portrait", margin: 10 });
    expect([q.pageW, q.pageH]).toEqual([595, 842]);
    expect(q.dx).toBeCloseTo((10 * 72) / 25.4, 3);
  });

  it("the emptiest corner wins only when clearly emptier than an earlier one", () => {
    const W = 100, H = 100;
    const regions = (["tl", "tr", "bl", "br"] as Corner[]).reduce((o, c) => ({ ...o, [c]: cornerRect(c, W, H, 40, 40, 5) }), {} as Record<Corner, Rect>);
    const ink = (dark: Record<Corner, number>) => {
      const px = new Uint8ClampedArray(W * H * 4).fill(255);
      for (const [c, n] of Object.entries(dark) as [Corner, number][]) {
        const r = regions[c];
        let left = n;
        for (let y = r.y; y < r.y + r.h && left > 0; y++) for (let x = r.x; x < r.x + r.w && left > 0; x++, left--) px.fill(0, (y * W + x) * 4, (y * W + x) * 4 + 3);
      }
      return px;
    };
    expect(emptiestCorner(ink({ tl: 100, tr: 90, bl: 300, br: 0 }), W, H, regions)).toBe("br");
    // 90 is not below 85 % of 100: the first corner stays
    expect(emptiestCorner(ink({ tl: 100, tr: 90, bl: 300, br: 200 }), W, H, regions)).toBe("tl");
    expect(emptiestCorner(ink({ tl: 100, tr: 80, bl: 300, br: 200 }), W, H, regions)).toBe("tr");
    // a transparent dark pixel is not ink
    const clear = new Uint8ClampedArray(W * H * 4);
    expect(emptiestCorner(clear, W, H, regions)).toBe("tl");
  });

  it("the key goes to the side margin when taller than a third or wider than a quarter of the page", () => {
    const small = keyMeasure(3, 10, 1100, 800, 1, false);
    expect(small.size).toBeCloseTo(10, 6);
    expect(small.side).toBe(false);
    expect(small.width).toBeCloseTo(10 * 10 + 24, 6);
    const tall = keyMeasure(40, 10, 1100, 800, 1, false);
    expect(tall.side).toBe(true);
    expect(tall.perColumn).toBe(Math.floor((800 - 20) / 16));
    expect(tall.columns).toBe(1);
    expect(tall.widen).toBeCloseTo(124 + 20, 6);
    expect(keyMeasure(120, 10, 1100, 800, 1, false).columns).toBe(3);
  });

  it("table pages: landscape, row height and rows per page from the text size", () => {
    expect(tablePage("orig", "m")).toMatchObject({ w: 842, h: 595, size: 9.5, rowH: 22, rows: Math.floor((595 - 92 - 40 - 22) / 22) });
    expect(tablePage("A3", "s").rowH).toBe(20);
    const w = columnWidths(["code", "description", "quantity"], 770);
    expect(w.reduce((a, b) => a + b, 0)).toBeCloseTo(770, 6);
    expect(w[1]! / w[0]!).toBeCloseTo(2.1 / 0.55, 6);
    expect(cutToFit("abcdefghij", (s) => s.length <= 5)).toBe("abcd…");
    expect(cutToFit("abc", (s) => s.length <= 5)).toBe("abc");
  });

  it("stored options are checked field by field", () => {
    expect(readPdfOptions("{broken")).toEqual(DEFAULT_PDF_OPTIONS);
    const o = readPdfOptions(JSON.stringify({ quality: "vector", paper: "A9", margin: 900, tblCols: ["note", "evil", "note"], codeColor: "red", shadeOpacity: 0.3 }));
    expect([o.quality, o.paper, o.margin, o.tblCols, o.codeColor, o.shadeOpacity]).toEqual(["vector", "orig", 50, ["note"], "", 0.3]);
  });

  it("positions CSV: columns, two decimals, folded rotation, the file column for one PDF per sheet", () => {
    const rows = [{ floor: "فيلا › الأرضي", page: 2, code: "D,1", item: 'باب "خشب"', x: 10, y: 20.456, rotation: 135, file: "02 مسقط.pdf" }];
    expect(positionsCsv(rows, false)).toBe('\uFEFFfloor,page,code,item,x,y,rotation\r\nفيلا › الأرضي,2,"D,1","باب ""خشب""",10.00,20.46,-45.00\r\n');
    expect(positionsCsv(rows, true).split("\r\n")[1]).toBe('فيلا › الأرضي,2,"D,1","باب ""خشب""",10.00,20.46,-45.00,02 مسقط.pdf');
    // Names from drawings that a spreadsheet would run as formulas stay text; negative positions stay numbers.
    const evil = [{ floor: "@floor", page: 1, code: "+D1", item: "=cmd|' /C calc'!A0", x: -5, y: 3, rotation: 0 }];
    expect(positionsCsv(evil, false).split("\r\n")[1]).toBe("'@floor,1,'+D1,'=cmd|' /C calc'!A0,-5.00,3.00,0.00");
  });

  it("table rows grouped by division in the company order, unknown divisions last, totals per unit", () => {
    const row = (division: string, quantity: number, unit: string, place = ""): TableRow => ({ code: "", name: "", description: division, quantity, unit, place, division, note: "", breakdown: "" });
    const rows = [row("x", 1, "م²"), row("b", 2, "م²", "فيلا"), row("a", 3, "م²"), row("b", 4.005, "م²"), row("b", 1, "عدد")];
    const g = groupTableRows(rows, "division", ["a", "b"], "—");
    expect(g.map((x) => [x.head, x.totals])).toEqual([["a", [["م²", 3]]], ["b", [["م²", 6.01], ["عدد", 1]]], ["x", [["م²", 1]]]]);
    expect(groupTableRows(rows, "place", [], "بلا مبنى ولا دور").map((x) => x.head)).toEqual(["بلا مبنى ولا دور", "فيلا"]);
  });
});
