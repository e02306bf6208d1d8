// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { buildQuoteDocument } from "./document";
import { qdb, qline, qproject, PNG_1PX } from "./testing";

function parse(html: string): Document {
  return new DOMParser().parseFromString(html, "text/html");
}

describe("the quotation document", () => {
  it("escapes outside text, keeps note line breaks and leaves WebP pictures out", () => {
    const p = qproject([
      qline({ materials: 10 }, { description: 'خرسانة <img src=x onerror="alert(1)">\nسطر ثان', img: PNG_1PX }),
      qline({ materials: 10 }, { img: "data:image/webp;base64,UklGRg==" }),
    ], { name: "<b>مشروع</b>" });
    const db = qdb([p], { quoteTemplate: { terms: "البند الأول\nالبند الثاني" } });
    const { html } = buildQuoteDocument(db, p, { lang: "ar", number: "Q-2026-001", date: "2026-06-01" });
    const doc = parse(html);
    expect(doc.documentElement.getAttribute("dir")).toBe("rtl");
    expect(doc.title).toBe("عرض سعر - <b>مشروع</b>");
    expect(doc.querySelectorAll("script, [onerror], b > b").length).toBe(0);
    const pics = [...doc.querySelectorAll("img.pic")].map((i) => i.getAttribute("src"));
    expect(pics).toEqual([PNG_1PX]);
    const firstDesc = doc.querySelector("table.items tbody tr:nth-child(2) td:nth-child(3)")!;
    expect(firstDesc.innerHTML).toBe('خرسانة &lt;img src=x onerror="alert(1)"&gt;<br>سطر ثان');
    expect(doc.querySelector(".terms")!.innerHTML).toContain("البند الأول<br>البند الثاني");
  });

  it("lays out the blocks in order and honours the switches", () => {
    const p = qproject([qline({ subcontract: 1234.56 / 1.15 }, { qty: 1 })], { clientId: "c1", payments: [{ label: "مقدمة", pct: 100 }] });
    const db = qdb([p], { vatNo: "300000000000003", quoteTemplate: { words: true, signature: true, validityDays: 30, hide: { payments: true } } });
    const doc = parse(buildQuoteDocument(db, p, { lang: "ar", number: "Q-2026-001", date: "2026-06-01" }).html);
    const order = [...doc.querySelector("main")!.children].map((e) => e.className || e.tagName.toLowerCase());
    expect(order).toEqual(["company", "doc-title", "info", "items", "totals", "words", "signature"]);
    const info = doc.querySelector("table.info")!.textContent!;
    expect(info).toContain("مؤسسة العميل");
    expect(info).toContain("2026-07-01");
    expect(doc.querySelector(".company")!.textContent).toContain("300000000000003");
    expect(doc.querySelector("tr.grand")!.textContent).toContain("1,234.56");
    expect(doc.querySelector(".words")!.textContent).toBe("فقط ألف ومئتان وأربعة وثلاثون ريال وستة وخمسون هللة لا غير");
  });

  it("writes an English document left to right with English texts", () => {
    const p = qproject([qline({ materials: 10 })]);
    const doc = parse(buildQuoteDocument(qdb([p]), p, { lang: "en", number: "Q-2026-002" }).html);
    expect(doc.documentElement.getAttribute("lang")).toBe("en");
    expect(doc.documentElement.getAttribute("dir")).toBe("ltr");
    expect(doc.querySelector("h1")!.textContent).toBe("Quotation");
  });

  it("fills the company's own layout through the allow-list", () => {
    const layout = [
      '<p style="color:#ff0000; background:url(http://x/y)">رقم <span data-f="doc.no">x</span> <b data-f="nope">y</b></p>',
      '<script>alert(1)</script><a href="javascript:alert(1)" onclick="x()">رابط</a><iframe src="http://x"></iframe>',
      '<div data-b="totals"></div><div data-b="evil"></div><img src="http://tracker/x.png">',
    ].join("");
    const p = qproject([qline({ materials: 10 })]);
    const db = qdb([p], { quoteTemplate: { mode: "advanced", advancedHtml: layout } });
    const html = buildQuoteDocument(db, p, { lang: "ar", number: "Q-1<&>" }).html;
    const main = parse(html).querySelector("main")!;
    expect(main.querySelector("p")!.getAttribute("style")).toBe("color: #ff0000");
    expect(main.querySelector("span.kf")!.textContent).toBe("Q-1<&>");
    expect(main.querySelector("b.kf")!.textContent).toBe("");
    expect(main.querySelectorAll("script, a, iframe, img, [onclick]").length).toBe(0);
    expect(main.textContent).toContain("رابط");
    expect(main.querySelector("table.totals")).not.toBeNull();
    expect(html).not.toContain("tracker");
  });

  it("draws the QR code of the quotation's lines, and stops on a text too long for it", () => {
    const p = qproject([qline({ subcontract: 100 })]);
    const db = qdb([p], { vatNo: "300000000000003", quoteTemplate: { qr: true, validityDays: 10 } });
    const doc = parse(buildQuoteDocument(db, p, { lang: "ar", number: "Q-2026-003", date: "2026-06-01" }).html);
    expect(doc.querySelector(".qr svg path")).not.toBeNull();
    expect(doc.querySelector(".qr")!.textContent).toBe("امسح الرمز للتحقق من بيانات العرض");
    const long = qdb([p], { companyName: "ش".repeat(1200), quoteTemplate: { qr: true } });
    expect(() => buildQuoteDocument(long, p, { lang: "ar", number: "Q" })).toThrow("بيانات العرض أطول مما يتسع له رمز QR");
  });
});
