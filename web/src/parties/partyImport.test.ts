import { describe, expect, it, vi } from "vitest";
import { readSpreadsheet } from "../boq/spreadsheet";
import type { Party } from "../data/model";
import { applyImport, importParties, kindOf, missingFields, readPartySheet, serviceRows, type ImportDeps, type ImportFile } from "./partyImport";

const DIVS = new Set(["finishes", "electrical"]);
const file = (name: string, text = ""): ImportFile => ({ name, bytes: async () => new TextEncoder().encode(text) });

function deps(extract = vi.fn(async (_: Record<string, unknown>): Promise<unknown> => ({ parties: [] }))): ImportDeps & { extract: typeof extract } {
  return {
    readSheets: (name, bytes) => readSpreadsheet({ name, bytes }),
    pdfPages: async () => 3,
    prepareImage: async (name) => ({ name, data: "img" }),
    extract,
    toBase64: (b) => Buffer.from(b).toString("base64"),
  };
}

describe("party import", () => {
  it("a Word document is only ignored and calls nothing", async () => {
    const d = deps();
    const out = await importParties([file("عرض.docx")], "supplier", DIVS, d);
    expect(out).toEqual({ rows: [], ignored: ["عرض.docx"], errors: [] });
    expect(d.extract).not.toHaveBeenCalled();
  });

  it("a sheet with clear column headers is read here without the service", async () => {
    const d = deps();
    const csv = "قائمة الموردين\nاسم المورد,الشخص المسؤول,الجوال,المدينة,النوع\nمؤسسة النور,خالد,0500000000,جدة,مقاول\nشركة البناء,,,الرياض,\n,,,,\n";
    const out = await importParties([file("موردون.csv", csv)], "supplier", DIVS, d);
    expect(d.extract).not.toHaveBeenCalled();
    expect(out.rows.map((r) => [r.name, r.contactPerson, r.phone, r.city, r.kind, r.kindGuessed])).toEqual([
      ["مؤسسة النور", "خالد", "0500000000", "جدة", "contractor", false],
      ["شركة البناء", "", "", "الرياض", "supplier", true],
    ]);
    expect(missingFields(out.rows[1]!)).toEqual(["phone", "divisions", "contactPerson"]);
  });

  it("unstructured sheets, PDFs and images go to the service with their own bodies", async () => {
    const extract = vi.fn(async (body: Record<string, unknown>): Promise<unknown> => ({
      parties: [{ name: `من ${String(body.source_name)}`, contact_person: "سعد", kind: "supplier", divisions: ["finishes", "bogus", 5] }, { name: "" }, "x"],
    }));
    const d = deps(extract);
    const out = await importParties([file("notes.txt", "النور للتجارة 0555"), file("list.PDF", "%PDF"), file("card.jpg", "jpg"), file("x.zip")], "contractor", DIVS, d);
    expect(extract.mock.calls.map(([b]) => b)).toEqual([
      { lang: "ar", kind_hint: "contractor", source_name: "notes.txt / notes.txt", text: "النور للتجارة 0555\n" },
      { lang: "ar", kind_hint: "contractor", source_name: "list.PDF", pdf_file: { name: "list.PDF", data: Buffer.from("%PDF").toString("base64"), pages: 3 } },
      { lang: "ar", kind_hint: "contractor", source_name: "card.jpg", images: [{ name: "card.jpg", data: "img" }] },
    ]);
    expect(out.ignored).toEqual(["x.zip"]);
    expect(out.rows.map((r) => [r.key, r.kind, r.contactPerson, r.divisions])).toEqual([
      ["notes.txt / notes.txt#1", "supplier", "سعد", ["finishes"]],
      ["list.PDF#1", "supplier", "سعد", ["finishes"]],
      ["card.jpg#1", "supplier", "سعد", ["finishes"]],
    ]);
  });

  it("a file the service cannot read is named; the other files still go on", async () => {
    const extract = vi.fn(async (body: Record<string, unknown>): Promise<unknown> => {
      if (body.source_name === "a.png") throw { code: "not_found", message: "غير موجود" };
      if (body.source_name === "b.png") throw { code: "network", message: "انقطع الاتصال" };
      return { parties: [{ name: "ج" }] };
    });
    const out = await importParties([file("a.png"), file("b.png"), file("c.png")], "supplier", DIVS, deps(extract));
    expect(out.errors).toEqual([
      { file: "a.png", notReadable: true, message: "غير موجود" },
      { file: "b.png", notReadable: false, message: "انقطع الاتصال" },
    ]);
    expect(out.rows.map((r) => r.name)).toEqual(["ج"]);
  });

  it("on the client list every row is a client without divisions", () => {
    const rows = serviceRows({ parties: [{ name: "أبو خالد", kind: "supplier", divisions: ["finishes"] }] }, "f", "client", DIVS);
    expect(rows[0]).toMatchObject({ kind: "client", kindGuessed: false, divisions: [] });
    expect(readPartySheet([["name", "city"], ["Acme", "Jeddah"]], "s", "client", DIVS)!.map((r) => r.name)).toEqual(["Acme"]);
    expect(readPartySheet([["البند", "الكمية"], ["x", "1"]], "s", "client", DIVS)).toBeNull();
    expect([kindOf("Subcontractor"), kindOf("موردين"), kindOf("?")]).toEqual(["contractor", "supplier", null]);
  });

  it("an existing supplier is merged into, filling only its empty fields", () => {
    const parties: Party[] = [
      { id: "s", kind: "supplier", name: "مؤسسة النور", phone: "", city: "جدة", divisions: [] },
      { id: "c", kind: "contractor", name: "مؤسسة النور" },
    ];
    const rows = serviceRows({ parties: [
      { name: "مؤسسه النور ", phone: "0501", city: "الرياض", kind: "supplier", divisions: ["electrical"] },
      { name: "جديد", kind: "supplier" },
      { name: "غير مختار", kind: "supplier" },
    ] }, "f", "supplier", DIVS);
    rows[2]!.selected = false;
    const plan = applyImport(parties, rows, () => "new");
    expect([plan.added, plan.merged, plan.parties.length]).toEqual([1, 1, 3]);
    expect(plan.parties[0]).toEqual({ id: "s", kind: "supplier", name: "مؤسسة النور", phone: "0501", city: "جدة", divisions: ["electrical"] });
    expect(plan.parties[1]).toBe(parties[1]);
    expect(plan.parties[2]).toMatchObject({ id: "new", kind: "supplier", name: "جديد" });
  });
});
