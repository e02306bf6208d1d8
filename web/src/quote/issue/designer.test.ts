import { describe, expect, it } from "vitest";
import { effectiveTemplate } from "../template";
import { addPayment, applyLook, capText, paymentPct, paymentSum, undoLook, validityDays, nextNumberSetting, LOOKS } from "./designer";

describe("looks", () => {
  it("apply a set of keys at once, keep grouping by division and no hidden blocks, and go back exactly", () => {
    const stored = { font: "arial", headSize: 12, hide: { qr: true }, groupBy: "zone", terms: "شروط", custom: 1 };
    const { template, before } = applyLook(stored, "compact");
    const eff = effectiveTemplate({ quoteTemplate: template });
    expect([eff.font, eff.headSize, eff.textSize, eff.margins, eff.words, eff.signature, eff.subtotals, eff.bilingual]).toEqual([
      "tahoma", 14, 9, { t: 8, b: 8, r: 8, l: 8 }, false, false, false, false,
    ]);
    expect([eff.groupBy, eff.hide, template.terms, template.custom]).toEqual(["division", {}, "شروط", 1]);
    expect(undoLook(template, before)).toEqual(stored);
    for (const look of Object.values(LOOKS)) expect([look.groupBy, look.hide]).toEqual(["division", {}]);
    // The look's own objects are not shared with the template.
    (template.margins as { t: number }).t = 99;
    expect((LOOKS.compact.margins as { t: number }).t).toBe(8);
  });
});

describe("payment schedule and numbering", () => {
  it("a new row takes what is left of 100 %, percentages snap to 5, and limits hold", () => {
    const rows = addPayment([{ label: "أ", pct: 30 }, { label: "ب", pct: 45 }]);
    expect(rows[2].pct).toBe(25);
    expect(addPayment([{ label: "أ", pct: 120 }])[1].pct).toBe(0);
    expect(paymentSum(rows)).toBe(100);
    expect([-5, 3, 7.4, 101, NaN].map(paymentPct)).toEqual([0, 5, 5, 100, 0]);
    expect([-1, 30.4, 400].map(validityDays)).toEqual([0, 30, 365]);
    expect(nextNumberSetting(0)).toBe(1);
    expect(capText("ABCDEFGHIJ", 8)).toBe("ABCDEFGH");
  });
});
