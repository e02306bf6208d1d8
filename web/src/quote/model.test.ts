import { describe, expect, it } from "vitest";
import { translatorFor } from "../i18n";
import { buildQuoteModel } from "./model";
import { paymentSchedule } from "./payments";
import { qdb, qline, qproject, PNG_1PX } from "./testing";

const { t } = translatorFor("ar");
const model = (lines: ReturnType<typeof qline>[], more = {}, settings = {}) => {
  const p = qproject(lines, more);
  return buildQuoteModel(qdb([p], settings), p, { t, date: new Date(2026, 5, 1) });
};

describe("the quotation model", () => {
  it("folds a hidden line into the previous shown line once", () => {
    const host = qline({ materials: 10 }, { qty: 3 });
    const hidden = qline({ labor: 5 }, { qty: 2, quoteHide: true });
    const other = qline({ subcontract: 7 }, { qty: 1 });
    const m = model([host, hidden, other]);
    const rows = m.groups.flatMap((g) => g.rows);
    expect(rows.map((r) => r.lineId)).toEqual([host.id, other.id]);
    expect(rows[0].total).toBe(40);
    expect(rows[0].unitPrice).toBe(13.33);
    expect(rows.map((r) => r.no)).toEqual([1, 2]);
    expect(m.groups[0].subtotal).toBe(47);
    expect(m.totals.find((x) => x.key === "sub")!.value).toBe(47);
  });

  it("folds a first hidden line into the next one, and keeps it when nothing can carry it", () => {
    const hidden = qline({ labor: 5 }, { qty: 2, quoteHide: true });
    const host = qline({ materials: 10 }, { qty: 1 });
    expect(model([hidden, host]).groups[0].rows.map((r) => r.total)).toEqual([20]);
    const alone = qline({ labor: 5 }, { qty: 2, quoteHide: true });
    const unpriced = qline({}, { qty: 1 });
    const rows = model([alone, unpriced]).groups[0].rows;
    expect(rows.map((r) => r.lineId)).toEqual([alone.id, unpriced.id]);
    expect(rows[0].total).toBe(10);
  });

  it("writes pending and unpriced cells and counts them", () => {
    const pending = qline({ materials: 10, labor: 2 }, { qty: 0, qtyPending: true });
    const unpriced = qline({}, { qty: 4 });
    const partial = qline({ materials: 5 }, { qty: 1 });
    const m = model([pending, unpriced, partial]);
    const [a, b] = m.groups[0].rows;
    expect([a.qty, a.unitPrice, a.total]).toEqual(["تُحدد لاحقاً", 12, "—"]);
    expect([b.qty, b.unitPrice, b.total]).toEqual([4, "غير مسعّر", "—"]);
    expect(m.unpricedOrPartial).toBe(2);
    expect(m.pendingQty).toBe(1);
  });

  it("takes the design title when every line is design work, and the template's title first", () => {
    expect(model([qline({ labor: 1 }, { division: "design" })]).title).toBe("عرض سعر أعمال التصميم");
    expect(model([qline({ labor: 1 }), qline({ labor: 1 }, { division: "design" })]).title).toBe("عرض سعر");
    expect(model([qline({ labor: 1 }, { division: "design" })], {}, { quoteTemplate: { title: " عرض خاص " } }).title).toBe("عرض خاص");
  });

  it("shows the zone column by itself for two zones, unless the template switches it off", () => {
    const lines = [qline({ labor: 1 }, { zone: "الدور الأرضي", description: "الدور الأرضي: لياسة" }), qline({ labor: 1 }, { zone: "السطح" })];
    const keys = (m: ReturnType<typeof model>) => m.cols.map((c) => c.key);
    const auto = model(lines);
    expect(keys(auto)).toEqual(["no", "zone", "desc", "unit", "qty", "unitPrice", "total"]);
    expect(auto.groups[0].rows[0].desc).toBe("لياسة");
    expect(keys(model(lines, {}, { quoteTemplate: { cols: { zone: false } } }))).not.toContain("zone");
    const byZone = model(lines, {}, { quoteTemplate: { groupBy: "zone" } });
    expect(keys(byZone)).not.toContain("zone");
    expect(byZone.groups.map((g) => g.label)).toEqual(["الدور الأرضي", "السطح"]);
  });

  it("adds code and picture columns only when some line has them; a WebP picture does not count", () => {
    const m = model([qline({ labor: 1 }, { code: "A-1", img: PNG_1PX }), qline({ labor: 1 }, { img: "data:image/webp;base64,UklGRg==" })]);
    expect(m.cols.map((c) => c.key)).toEqual(["no", "code", "img", "desc", "unit", "qty", "unitPrice", "total"]);
    expect(m.groups[0].rows.map((r) => r.img)).toEqual([PNG_1PX, ""]);
    expect(model([qline({ labor: 1 }, { img: "data:image/webp;base64,UklGRg==" })]).cols.map((c) => c.key)).not.toContain("img");
  });

  it("splits the unit price over the used components so that the cells add up", () => {
    const l = qline({ materials: 10, labor: 10, equipment: 10 }, { wastePct: 0 });
    const m = buildQuoteModel(qdb([qproject([l], { profitPct: 0.01 })], { quoteTemplate: { breakdown: true } }), qproject([l], { profitPct: 0.01 }), { t });
    expect(m.cols.map((c) => c.key)).toEqual(["no", "desc", "unit", "qty", "b_materials", "b_labor", "b_equipment", "unitPrice", "total"]);
    const row = m.groups[0].rows[0];
    const cells = [row.breakdown.materials, row.breakdown.labor, row.breakdown.equipment] as number[];
    expect(Math.round(cells.reduce((a, b) => a + b, 0) * 100)).toBe(Math.round((row.unitPrice as number) * 100));
    expect(row.breakdown.subcontract).toBe("—");
  });

  it("lists discount, net, VAT and the grand total", () => {
    const m = model([qline({ materials: 100 }, { qty: 10 })], { discount: { kind: "pct", value: 10 }, builtUpArea: 200 });
    expect(m.totals.map((r) => [r.key, r.label, r.value])).toEqual([
      ["sub", "المجموع", 1000],
      ["disc", "الخصم (10٪)", -100],
      ["net", "الإجمالي بعد الخصم", 900],
      ["vat", "ضريبة القيمة المضافة (15٪)", 135],
      ["total", "الإجمالي شامل الضريبة", 1035],
    ]);
    expect(m.perM2).toEqual({ area: 200, value: 4.5 });
    expect(m.info).toEqual({ project: "فيلا الندى", client: "—", city: "الرياض", date: "2026-06-01" });
  });

  it("groups by division with categories, each its own group while zones are hidden", () => {
    const lines = [
      qline({ labor: 1 }, { division: "electrical" }),
      qline({ labor: 1 }, { division: "structural", category: "خرسانة" }),
      qline({ labor: 1 }, { division: "structural" }),
    ];
    const m = model(lines, { divisionLabels: { electrical: "الكهرباء" } });
    expect(m.groups.map((g) => g.label)).toEqual(["الأعمال الإنشائية", "الأعمال الإنشائية — خرسانة", "الكهرباء"]);
    expect(model(lines, {}, { quoteTemplate: { groupBy: "none" } }).groups.map((g) => [g.label, g.rows.length])).toEqual([["", 3]]);
  });
});

describe("the payment schedule", () => {
  it.each([
    [[30, 40, 30], 1000.01, [300, 400, 300.01]],
    [[30, 40], 1000.01, [300, 400]],
    [[50, 50], 0.03, [0.02, 0.01]],
  ])("shares %j of %d", (pcts, total, amounts) => {
    const rows = pcts.map((pct, i) => ({ label: `دفعة ${i}`, pct }));
    expect(paymentSchedule(undefined, rows, total).rows.map((r) => r.amount)).toEqual(amounts);
  });

  it("prefers the project's rows and drops empty ones", () => {
    const s = paymentSchedule([{ label: "", pct: 0 }, { label: "كامل", pct: 100 }], [{ label: "قالب", pct: 100 }], 50);
    expect(s.rows).toEqual([{ label: "كامل", pct: 100, amount: 50 }]);
    expect([s.pctSum, s.amountSum]).toEqual([100, 50]);
  });
});
