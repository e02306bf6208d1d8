import { describe, expect, it } from "vitest";
import { buildRows } from "./priceImport";
import { extractionBody, readExtraction } from "./extraction";

describe("the price extraction service", () => {
  it("sends a PDF with its page count and content, a picture as an image, both with city and language", () => {
    const pdf = extractionBody({ name: "عرض.pdf", bytes: new Uint8Array(1), kind: "pdf", city: "جدة" }, { data: "QQ==", pages: 3 }, "ar");
    expect(pdf).toEqual({ lang: "ar", city: "جدة", source_name: "عرض.pdf", pdf_file: { name: "عرض.pdf", data: "QQ==", pages: 3 } });
    const pic = extractionBody({ name: "a.jpg", bytes: new Uint8Array(1), kind: "picture", city: "" }, { image: { mime: "image/jpeg", data: "x" } }, "en");
    expect(pic).toEqual({ lang: "en", city: "", source_name: "a.jpg", images: [{ mime: "image/jpeg", data: "x" }] });
  });

  it("reads only well-formed fields of the answer, and its notes reach the checks", () => {
    const a = readExtraction("عرض.pdf", {
      supplier_name: " مصنع الطوب ", date: "2026-11-30", vat: false, covers: "materials",
      items: [{ name: "بلوك 20 سم", unit: "عدد", price: 1800, note: "السعر للألف" }, { name: { x: 1 }, price: "9" }],
    });
    expect([a.supplierName, a.date, a.vat, a.covers]).toEqual(["مصنع الطوب", "2026-11-30", false, "materials"]);
    expect(readExtraction("x", { date: "30/11/2026", covers: "everything", vat: "yes", supplier: 5 })).toEqual({ sheet: expect.any(Object) });
    const rows = buildRows([a.sheet], [{ headerRow: 0, cols: { code: 0, name: 1, spec: 2, unit: 3, qty: 4, price: 5 } }], "list", "عدد", [], { service: [true] });
    expect(rows.map((r) => [r.name, r.price, r.note])).toEqual([["بلوك 20 سم", 1800, "السعر للألف"]]);
    expect(readExtraction("x", null).sheet.rows).toHaveLength(1);
  });
});
