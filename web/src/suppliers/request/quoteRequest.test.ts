import { describe, expect, it } from "vitest";
import { requestWorkbook } from "../../quote/xlsx/listWorkbooks";
import { readBack } from "../../quote/xlsx/readback.testing";
import { qdb, qline, qproject } from "../../quote/testing";
import { readSpreadsheet } from "../../boq/spreadsheet";
import { rfqReply } from "../priceImport";
import { defaultScope, linesInScope, requestFileName, requestText, scopeDivisions } from "./quoteRequest";

const t = (s: string, v?: Record<string, string | number>) => (v ? s.replace(/\{(\w+)\}/g, (_, k) => String(v[k] ?? "")) : s);

describe("which lines a supplier is asked about", () => {
  it("offers unpriced lines first, all lines when every line is priced, never excluded ones, and divisions but design", () => {
    const priced = qline({ materials: 10 }, { division: "finishes" });
    const open = qline({}, { division: "electrical" });
    const design = qline({}, { division: "design" });
    const hidden = qline({}, { division: "mechanical", excluded: true });
    const p = qproject([priced, open, design, hidden]);
    expect(defaultScope(p)).toEqual({ kind: "unpriced" });
    expect(linesInScope(p, { kind: "unpriced" }).map((l) => l.id)).toEqual([open.id, design.id]);
    expect(linesInScope(p, { kind: "all" }).map((l) => l.id)).toEqual([priced.id, open.id, design.id]);
    expect(linesInScope(p, { kind: "division", id: "finishes" }).map((l) => l.id)).toEqual([priced.id]);
    expect(scopeDivisions(p)).toEqual(["finishes", "electrical"]);
    expect(defaultScope(qproject([priced]))).toEqual({ kind: "all" });
  });

  it("writes the text with or without a name, pending quantities in words, and names the file", () => {
    const lines = [qline({}, { description: "كابل 4 مم", qty: 120, unit: "م.ط" }), qline({}, { description: "لوحة توزيع", qty: 0, qtyPending: true })];
    const base = { company: "شركة البناء", unitText: (u: string) => u, t };
    const named = requestText(lines, { ...base, supplier: "مصنع الكابلات", project: { name: "فيلا", city: "جدة" }, due: "2026-12-10" }).split("\n");
    expect(named).toEqual([
      "السلام عليكم مصنع الكابلات", "نرجو تزويدنا بأسعار الوحدة قبل ضريبة القيمة المضافة للبنود التالية:", "المشروع: فيلا - جدة", "",
      "1. كابل 4 مم — 120 م.ط", "2. لوحة توزيع — الكمية لاحقاً", "", "نرجو الرد قبل 2026-12-10.", "شكراً لكم، شركة البناء",
    ]);
    const bare = requestText(lines, base).split("\n");
    expect(bare[0]).toBe("السلام عليكم");
    expect(bare.some((l) => l.startsWith("المشروع"))).toBe(false);
    const now = new Date(2026, 11, 1);
    expect(requestFileName({ supplier: "مصنع: الكابلات", now }, t)).toBe("مصنع الكابلات - 2026-12-01.xlsx");
    expect(requestFileName({ project: "فيلا", now }, t)).toBe("فيلا - 2026-12-01.xlsx");
    expect(requestFileName({ now }, t)).toBe("طلب عرض سعر - 2026-12-01.xlsx");
  });

  it("sends a pending quantity without a total formula, and the filled file is known again on import with its supplier", async () => {
    const lines = [qline({}, { description: "كابل", qty: 120 }), qline({}, { description: "لوحة", qty: 0, qtyPending: true })];
    const p = qproject(lines);
    const bytes = await requestWorkbook(qdb([p]), p, { lang: "ar", lines, supplier: "مصنع الكابلات" });
    const cells = readBack(bytes).sheets[0].cells;
    const rowOf = (text: string) => Object.entries(cells).find(([, c]) => c.v === text)![0].slice(1);
    expect(cells[`F${rowOf("كابل")}`].f).toMatch(/^=IF\(E/);
    expect(cells[`F${rowOf("لوحة")}`]).toBeUndefined();
    const sheets = await readSpreadsheet({ name: "reply.xlsx", bytes });
    expect(rfqReply(sheets)).toEqual({ to: "مصنع الكابلات" });
  });
});
