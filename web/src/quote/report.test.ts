// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { monthlyReport, monthlyReportHtml, monthlyReportName } from "./report";
import { qdb, qline, qproject } from "./testing";

describe("the monthly quotes report", () => {
  it("counts sent, won, lost and open quotes of the month, without samples", () => {
    const l = () => [qline({ subcontract: 100 }, { qty: 1 })]; // 115 with VAT
    const db = qdb([
      qproject(l(), { id: "a", name: "أ", status: "won", quoteSentAt: "2026-05-03", createdAt: "2026-05-01T09:00:00Z", clientId: "c1" }),
      qproject(l(), { id: "b", name: "ب", status: "lost", quoteDate: "2026-05-20" }),
      qproject(l(), { id: "c", name: "ج", status: "negotiation", quoteSentAt: "2026-05-28", quoteDate: "2026-04-30" }),
      qproject(l(), { id: "d", name: "د", status: "done", quoteDate: "2026-03-01" }),
      qproject(l(), { id: "e", name: "هـ", status: "tender", quoteSentAt: "2026-05-09", isSample: true }),
      qproject(l(), { id: "f", name: "و", status: "draft", createdAt: "2026-05-15T10:00:00Z" }),
    ]);
    const r = monthlyReport(db, "2026-05");
    expect(r.sent.map((x) => x.project)).toEqual(["أ", "ب", "ج"]);
    expect([r.sentValue, r.won, r.wonValue, r.lost]).toEqual([345, 1, 115, 1]);
    expect(r.winRate).toBe(67); // won or done 2, lost 1, over all projects
    expect(r.open.map((x) => x.project)).toEqual(["ج"]);
    expect(r.created).toBe(2);
    expect(r.sent[0].client).toBe("مؤسسة العميل");
    expect(monthlyReport(qdb([]), "2026-05").winRate).toBeNull();

    const doc = new DOMParser().parseFromString(monthlyReportHtml(db, r, "ar"), "text/html");
    expect(doc.querySelectorAll("table.items").length).toBe(2);
    expect(doc.body.textContent).toContain("67٪");
    expect(monthlyReportName(qdb([], { companyName: "شركة: البناء/الحديث" }), "2026-05")).toBe("تقرير العروض - 2026-05 - شركة البناء الحديث.pdf");
  });
});
