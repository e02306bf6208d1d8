import { describe, expect, it } from "vitest";
import { quoteWorkbook } from "./quoteWorkbook";
import { csvNumber, readBack } from "./readback.testing";
import { qdb, qline, qproject, PNG_1PX } from "../testing";

const NOW = new Date(2026, 5, 1, 12);

describe("the quotation workbook", () => {
  it("writes totals as formulas whose recomputed values are the cached ones, with a 10 % discount", async () => {
    const lines = [
      qline({ materials: 100, labor: 23.45 }, { qty: 3, code: "A-1", description: "خرسانة مسلحة للقواعد" }),
      qline({ subcontract: 77.77 }, { qty: 2.5 }),
      qline({ labor: 40 }, { qty: 1, quoteHide: true }),
      qline({ materials: 10, labor: 1 }, { qty: 0, qtyPending: true, division: "electrical" }),
      qline({}, { qty: 4, division: "electrical" }),
    ];
    const p = qproject(lines, { discount: { kind: "pct", value: 10 }, builtUpArea: 240, profitPct: 10, quoteNo: "Q-2026-007", quoteRev: 1, quoteDate: "2026-05-20" });
    const db = qdb([p], { logo: PNG_1PX, quoteTemplate: { validityDays: 30, color: "#aa3300", terms: "سطر أول\nسطر ثان" } });
    const book = readBack(await quoteWorkbook(db, p, { lang: "ar", now: NOW }), true);
    const sheet = book.sheets[0];
    expect(book.creator).toBe("شركة البناء");
    expect([sheet.rtl, sheet.paper, sheet.fitW, book.media]).toEqual([true, 9, 1, 1]);
    const a1 = sheet.cells.A1;
    expect(a1.v).toBe("شركة البناء: عرض سعر");
    expect([a1.bold, a1.color]).toEqual([true, "FFAA3300"]);
    const text = Object.values(sheet.cells).map((c) => c.v);
    expect(text).toContain("Q-2026-007-R1");
    expect(text).toContain("2026-06-19");

    const formulas = Object.entries(sheet.cells).filter(([, c]) => c.f);
    expect(formulas.length).toBeGreaterThanOrEqual(8);
    // Every formula recomputed by LibreOffice from the formulas alone gives the cached value.
    const grid = book.recomputed!;
    for (const [ref, c] of formulas) {
      const col = ref.charCodeAt(0) - 65;
      const row = Number(ref.slice(1)) - 1;
      expect([ref, csvNumber(grid[row]?.[col])]).toEqual([ref, c.v]);
    }
    const byLabel = (label: string) => {
      const row = Object.entries(sheet.cells).find(([, c]) => c.v === label)![0].slice(1);
      const last = Object.entries(sheet.cells).filter(([k]) => k.slice(1) === row).map(([, c]) => c).pop()!;
      return last;
    };
    expect(byLabel("الخصم (10٪)").f).toMatch(/^=-ROUND\(/);
    expect(byLabel("الإجمالي شامل الضريبة").v).toBe(p.lines.length && (await import("../../pricing/totals")).projectTotals(p, db.settings).total);
    expect(byLabel("الإجمالي شامل الضريبة").color).toBe("FFAA3300");
    expect(text).toContain("ملاحظة: 1 بند كميته تُحدد لاحقاً، ولا يدخل في الإجمالي.");
    expect(text).toContain("سطر أول\nسطر ثان");
    expect(text).toContain("غير مسعّر");
  }, 120_000);

  it("adds the cover, the pricing table and the internal sheets on request, in English", async () => {
    const p = qproject([qline({ materials: 50, labor: 10 }, { qty: 2, wastePct: 10 })]);
    const db = qdb([p], { quoteTemplate: { cover: true, coverIntro: "intro" } });
    const book = readBack(await quoteWorkbook(db, p, { lang: "en", includeInternal: true, table: true, now: NOW }));
    expect(book.sheets.map((s) => s.title)).toEqual(["Cover", "Quotation", "Quantities and pricing", "Cost analysis (internal)"]);
    expect(book.sheets.every((s) => !s.rtl)).toBe(true);
    expect(book.sheets[0].grid).toBe(false);
    const cost = book.sheets[3];
    const row = Object.entries(cost.cells).find(([k, c]) => k.startsWith("I") && c.f)!;
    expect(row[1].f).toBe(`=E${row[0].slice(1)}*(1+L${row[0].slice(1)}/100)+F${row[0].slice(1)}+G${row[0].slice(1)}+H${row[0].slice(1)}`);
    expect(row[1].v).toBe(65);
  });

  it("writes numbers where the cost sheet's formulas read them, so LibreOffice recomputes the cached costs", async () => {
    const lines = [
      qline({ materials: 100 }, { qty: 3, wastePct: 10 }),
      qline({ materials: 40, labor: 12.5 }, { qty: 2 }),
      qline({ subcontract: 77.77 }, { qty: 1.5 }),
    ];
    const p = qproject(lines);
    const db = qdb([p]);
    const book = readBack(await quoteWorkbook(db, p, { lang: "ar", includeInternal: true, now: NOW }), 1);
    const cost = book.sheets[1];
    const formulas = Object.entries(cost.cells).filter(([, c]) => c.f);
    expect(formulas.length).toBeGreaterThanOrEqual(7);
    // The waste cells a formula reads hold numbers (0 when no waste), never text.
    for (const [ref] of formulas.filter(([k]) => k.startsWith("I"))) expect(typeof cost.cells[`L${ref.slice(1)}`]?.v).toBe("number");
    const grid = book.recomputed!;
    for (const [ref, c] of formulas) {
      const row = Number(ref.slice(1)) - 1;
      const col = ref.charCodeAt(0) - 65;
      expect(csvNumber(grid[row]?.[col]), ref).toBeCloseTo(Number(c.v), 2);
    }
    const direct = formulas.find(([, c]) => c.f?.startsWith("=SUM("))!;
    expect(Number(direct[1].v)).toBeCloseTo(110 * 3 + 52.5 * 2 + 77.77 * 1.5, 6);
  }, 120_000);

  it("places the company stamp with its caption only when asked", async () => {
    const p = qproject([qline({ subcontract: 10 })]);
    const db = qdb([p], { stamp: PNG_1PX });
    const withStamp = readBack(await quoteWorkbook(db, p, { lang: "en", stamp: true, now: NOW }));
    expect(withStamp.media).toBe(1);
    expect(Object.values(withStamp.sheets[0].cells).map((c) => c.v)).toContain("Stamp");
    expect(readBack(await quoteWorkbook(db, p, { lang: "en", now: NOW })).media).toBe(0);
  });
});
