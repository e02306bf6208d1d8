import { describe, expect, it } from "vitest";
import { boqWorkbook, materialsWorkbook, requestWorkbook } from "./listWorkbooks";
import { materialsList } from "../materials";
import { readBack } from "./readback.testing";
import { qdb, qline, qproject } from "../testing";

const NOW = new Date(2026, 5, 1, 12);
const values = (cells: Record<string, { v: unknown }>) => Object.values(cells).map((c) => c.v);
const rowOf = (cells: Record<string, { v: unknown }>, n: number) => Object.fromEntries(Object.entries(cells).filter(([k]) => Number(k.replace(/^[A-Z]+/, "")) === n).map(([k, c]) => [k.replace(/\d+$/, ""), c]));

describe("the BOQ workbook", () => {
  it("lists quantities by division with two empty rate columns and no totals", async () => {
    const lines = [
      qline({ materials: 99 }, { division: "electrical", description: "نقطة إنارة", unit: "نقطة", qty: 40, code: "E-1" }),
      qline({ materials: 99 }, { description: "خرسانة", breakdown: "3 × 4 × 0.2", qty: 2.4, category: "القواعد" }),
      qline({}, { description: "حفر", qty: 0, qtyPending: true }),
    ];
    const p = qproject(lines, { builtUpArea: 320 });
    const book = readBack(await boqWorkbook(qdb([p]), p, { lang: "ar", blankRates: true, now: NOW }));
    const s = book.sheets[0];
    expect(s.title).toBe("جدول الكميات");
    const header = Object.values(rowOf(s.cells, 8)).map((c) => c.v);
    expect(header).toEqual(["م", "الرمز", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي"]);
    expect(s.frozen).toBe("A9");
    const all = values(s.cells);
    expect(all).toContain("320");
    expect(all).toContain("القواعد");
    expect(all).toContain("خرسانة\n3 × 4 × 0.2");
    expect(all).toContain("تُحدد لاحقاً");
    // Nothing priced and no formula anywhere.
    expect(Object.entries(s.cells).filter(([k, c]) => /^[FG]\d/.test(k) && Number(k.slice(1)) > 8 && c.v !== null)).toEqual([]);
    expect(Object.values(s.cells).some((c) => c.f)).toBe(false);
    expect(all.indexOf("الأعمال الإنشائية")).toBeLessThan(all.indexOf("الأعمال الكهربائية"));
  });
});

describe("the request workbook", () => {
  it("leaves prices to the supplier, with a total formula only where the quantity is known", async () => {
    const lines = [qline({ materials: 5 }, { description: "بلاط", qty: 120 }), qline({}, { description: "رخام", qty: 0, qtyPending: true })];
    const book = readBack(await requestWorkbook(qdb([]), { name: "فيلا", city: "جدة" }, { lang: "ar", lines, supplier: "مورد الرخام", showProject: true, due: "2026-06-15", now: NOW }));
    const s = book.sheets[0];
    const all = values(s.cells);
    expect(all).toEqual(expect.arrayContaining(["مورد الرخام", "فيلا", "جدة", "2026-06-15"]));
    const withFormula = Object.entries(s.cells).filter(([, c]) => c.f).map(([k, c]) => [k[0], c.f]);
    expect(withFormula.filter(([col]) => col === "F").length).toBe(2); // the known line and the total row
    expect(withFormula.some(([, f]) => /^=IF\(E\d+="","",D\d+\*E\d+\)$/.test(String(f)))).toBe(true);
    expect(withFormula.some(([, f]) => /^=SUM\(F\d+:F\d+\)$/.test(String(f)))).toBe(true);
    const pendingRow = Object.entries(s.cells).find(([, c]) => c.v === "رخام")![0].slice(1);
    expect(s.cells[`F${pendingRow}`]).toBeUndefined();
    expect(s.cells[`D${pendingRow}`].v).toBe("تُحدد لاحقاً");
  });
});

describe("the materials list", () => {
  it("adds rows whose names differ by a trailing space, with waste, and counts coverage", () => {
    const list = materialsList(qproject([
      qline({ materials: 10 }, { qty: 10, wastePct: 10, description: "بلوك", materialCalc: [{ name: "أسمنت ", unit: "كيس", per: 0.5, price: 20 }, { name: "رمل", unit: "م³", per: 0.1, price: 60 }] }),
      qline({ materials: 10 }, { qty: 4, description: "لياسة", materialCalc: [{ name: "أسمنت", unit: "كيس", per: 1, price: 22 }, { name: "", unit: "", per: 3, price: 1 }] }),
      qline({ materials: 7 }, { qty: 3 }),
      qline({ materials: 7 }, { qty: 0, qtyPending: true, materialCalc: [{ name: "حديد", unit: "طن", per: 1, price: 3000 }] }),
    ]));
    expect(list.rows).toEqual([
      { name: "أسمنت", unit: "كيس", qty: 9.5, price: 20.84, cost: 198, lines: ["بلوك", "لياسة"] },
      { name: "رمل", unit: "م³", qty: 1.1, price: 60, cost: 66, lines: ["بلوك"] },
    ]);
    expect([list.total, list.covered, list.uncovered]).toEqual([264, 2, 1]);
  });

  it("writes the list as a workbook with its total and the uncovered note", async () => {
    const p = qproject([qline({ materials: 10 }, { qty: 2, materialCalc: [{ name: "constructor", unit: "كجم", per: 2, price: 3.5 }] }), qline({ materials: 1 }, { qty: 1 })]);
    const book = readBack(await materialsWorkbook(qdb([p]), p, "en", NOW));
    const s = book.sheets[0];
    expect([s.title, s.rtl]).toEqual(["Materials list", false]);
    const all = values(s.cells);
    expect(all).toEqual(expect.arrayContaining(["constructor", 4, 14, "Total before VAT"]));
    expect(all).toContain("Items with a materials rate but no materials calculation: 1. Their materials are not listed here.");
  });
});
