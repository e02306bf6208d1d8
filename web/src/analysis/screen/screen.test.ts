import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { planText, sharedFixtures } from "../../plans/cad/testFixtures";
import { readOnMainThread } from "../../plans/reader/readPlan";
import type { PlanReading } from "../../workers/planRead";
import { engineOf, factRows, notesOf, planWarnings, quantityRows, roomRows } from "./planView";
import { planBody } from "./SendPlan";
import { chosenFiles, routeFiles } from "./routing";
import { billRows, joinBatches } from "./BoqAnalysis";
import { parseManifest } from "../model/manifest";
import { analysisCity } from "./city";
import { sentName } from "./PdfTakeoff";

const value = (r: PlanReading, label: string) => factRows(r.facts).find((x) => x.label === label)?.value;

describe("what the files step shows of a real reading", () => {
  it("an IFC2x3 model gives its rooms, quantities, review notes and a sentence that names them", async () => {
    const text = readFileSync(path.join(sharedFixtures, "ifc", "duplex.ifc"), "utf8");
    const r = await readOnMainThread("ifc", text, { lang: "ar" });
    expect(value(r, "الغرف")).toBe(r.facts.roomsCount);
    expect(r.facts.roomsCount).toBeGreaterThan(0);
    expect(value(r, "مجموع مساحة الغرف")).toBeCloseTo(r.facts.roomsTotal, 2);
    expect(roomRows(r.facts).length).toBe(r.facts.rooms.length);
    const q = quantityRows(engineOf(r));
    expect(q.map((x) => x.key)).toContain("walls");
    expect(q.find((x) => x.key === "walls")!.count).toBe(engineOf(r)!.elements.find((e) => e.cls === "walls")!.count);
    const notes = notesOf(r);
    expect(notes.some((n) => n.includes("فراغاً في الملف"))).toBe(true);
    expect(new Set(notes).size).toBe(notes.length);
    expect(r.sentence.length).toBeGreaterThan(20);
    // The request sent for it carries the sentence, neutral names and the city.
    const body = planBody(r, "ifc", "duplex.ifc", "الرياض");
    expect(body).toMatchObject({ city: "الرياض", source_name: "ifc" });
    expect(typeof body.description).toBe("string");
  });

  it("a DXF house plan gives its counted doors, windows and rooms, and no empty-plan warning", async () => {
    const r = await readOnMainThread("dxf", planText("house.dxf"), { lang: "ar" });
    expect(value(r, "الأبواب")).toBe(r.facts.doors);
    expect(r.facts.doors).toBeGreaterThan(0);
    expect(roomRows(r.facts).map((x) => x.name)).toEqual(expect.arrayContaining(["Bedroom", "Kitchen"]));
    expect(quantityRows(engineOf(r))).toEqual([]);
    expect(planWarnings(r).map((w) => w.text)).not.toContain("لم يجد القارئ في الملف أبواباً ولا نوافذ ولا غرفاً ولا مناسيب ولا كمرات.");
  });
});

function reading(facts: Record<string, unknown>, extras: Record<string, unknown> = {}): PlanReading {
  return { facts: { kind: "dxf", doors: 0, windows: 0, rooms: [], roomsCount: 0, roomsTotal: 0, notes: [], ...facts } as PlanReading["facts"], extras, sentence: "" };
}
const room = (name: string, area = 10) => ({ name, area });

describe("warnings before sending", () => {
  it.each([
    ["several sheets", reading({ doors: 2, rooms: [room("A")] }, { sheets: 3 }), "الملف فيه {n} لوحات", { n: 3 }],
    ["unnamed dynamic blocks", reading({ doors: 2, rooms: [room("A")] }, { unnamed: 5 }), "في الملف {n} من الرموز الديناميكية", { n: 5 }],
    ["rooms without openings", reading({ rooms: [room("A")] }), "لم يجد القارئ أبواباً ولا نوافذ", undefined],
    ["doors far from their tags", reading({ doors: 4, rooms: [room("A")], doorTags: { D1: 10 }, doorsFrom: "blocks" }), "عدد الأبواب المرسومة ({a})", { a: 4, b: 10 }],
    ["garbled names", reading({ doors: 1, rooms: [room("\ufffd\ufffd"), room("###"), room("A"), room("B")] }), "أسماء {n} من الغرف تبدو غير مقروءة", { n: 2 }],
    ["old CAD font letters", reading({ doors: 1, rooms: [room("ÛÑÝÉ äæã"), room("ãØÈÎ")] }), "تجنّب خطوط AutoCAD العربية القديمة", undefined],
    ["a large total area", reading({ doors: 1, rooms: [room("A", 2500)], roomsTotal: 2500.4 }), "مجموع مساحات الغرف {a}", { a: 2500 }],
    ["an empty plan", reading({}), "لم يجد القارئ في الملف", undefined],
  ])("%s", (_, r, start, values) => {
    const found = planWarnings(r).filter((w) => w.text.startsWith(start));
    expect(found).toHaveLength(1);
    expect(found[0]!.values).toEqual(values);
  });

  it("a plain plan, doors within the tag tolerance, and one odd name give no warning", () => {
    const r = reading({ doors: 20, windows: 3, rooms: [room("Bed"), room("Kitchen"), room("?"), room("Bath")], doorTags: { D1: 18 }, doorsFrom: "blocks" });
    expect(planWarnings(r)).toEqual([]);
  });
});

describe("what goes with a drawing set", () => {
  it.each([
    [" جدة ", "الرياض", "مكة المكرمة", "جدة"],
    ["  ", "الرياض", "مكة المكرمة", "الرياض"],
    [undefined, undefined, "مكة المكرمة", "مكة المكرمة"],
    [undefined, 7, null, ""],
    ["أبها   الجديدة", "", "", "أبها الجديدة"],
  ])("the typed city %j, the project's %j and the company's %j give %j", (typed, project, company, city) => {
    expect(analysisCity(typed, project, company)).toBe(city);
  });

  it("names the PDF sent after its one file, or after every assembled file", () => {
    expect(sentName(["لوحات الفيلا.pdf"])).toBe("لوحات الفيلا.pdf");
    expect(sentName(["لوحات الفيلا.pdf", "صورة الواجهة.jpeg", "ملحق"])).toBe("لوحات الفيلا + صورة الواجهة + ملحق.pdf");
    const long = sentName(["أ".repeat(100) + ".pdf", "ب".repeat(100) + ".pdf"]);
    expect(long).toBe(`${"أ".repeat(100)} + ${"ب".repeat(17)}….pdf`);
  });
});

describe("file routing", () => {
  it("a project folder's PDFs and images are its sheets, and go to the drawing pages together", () => {
    const folder = [{ name: "A-101.PDF" }, { name: "notes.txt" }, { name: "site.jpeg" }, { name: "model.ifc" }, { name: "boq.xlsx" }];
    expect(chosenFiles("folder", folder).map((f) => f.name)).toEqual(["A-101.PDF", "site.jpeg"]);
    expect(routeFiles(chosenFiles("folder", folder))).toMatchObject({ way: "pages" });
    expect(chosenFiles("folder", [{ name: "notes.txt" }])).toEqual([]);
    expect(chosenFiles("dxf", [{ name: "plan.dxf" }])).toEqual([{ name: "plan.dxf" }]);
  });

  const f = (...names: string[]) => names.map((name) => ({ name }));
  it.each([
    [f("plan.dwg"), "convert"],
    [f("plan.DXF"), "plan"],
    [f("model.ifc"), "plan"],
    [f("a.pdf", "b.png"), "pages"],
    [f("a.png", "b.jpg", "c.png", "d.png"), "images"],
    [f("boq.xlsx"), "boq"],
  ])("%j goes %s", (files, way) => expect(routeFiles(files).way).toBe(way));

  it.each([
    [f("house.rvt"), "ملف Revit يُحوَّل أولاً إلى IFC"],
    [f("a.png", "b.png", "c.png", "d.png", "e.png"), "الحد {v0} صور في التحليل الواحد."],
    [f("a.dxf", "b.dxf"), "اختر ملفاً واحداً من هذا النوع في التحليل الواحد."],
    [f("a.dxf", "b.png"), "لا تُحلَّل أنواع مختلفة من الملفات معاً، إلا صور مع ملفات PDF."],
    [f("notes.txt"), "نوع الملف «{v0}» غير مدعوم في التحليل."],
    [f("a.dwg", "b.dwg"), "هذا النوع من ملفات الرسم غير مدعوم. احفظه بصيغة DXF أو IFC."],
  ])("%j is refused", (files, text) => expect(routeFiles(files)).toMatchObject({ way: "refused", text }));

  it("in bill mode one PDF is read as a table", () => {
    expect(routeFiles(f("bill.pdf"), true)).toMatchObject({ way: "table" });
    expect(routeFiles(f("a.png", "b.png", "c.png", "d.png", "e.png"))).toMatchObject({ values: { v0: 4 } });
  });
});

describe("a bill sent for analysis", () => {
  it("reads its rows under the header, with numbers as quantities, blank descriptions left out and each row's place in the sheet kept", () => {
    const rows = billRows([
      ["جدول الكميات", "", ""],
      ["الوصف", "الوحدة", "الكمية"],
      ["حفر أساسات", "م³", "1,250.5"],
      ["", "م³", "3"],
      ["ردم", "م³", ""],
    ]);
    expect(rows).toEqual([
      { description: "حفر أساسات", unit: "م³", quantity: 1250.5, spec: "", code: "", at: 2 },
      { description: "ردم", unit: "م³", quantity: null, spec: "", code: "", at: 4 },
    ]);
  });

  it("sends items only: section headings and the total row are not items", () => {
    const rows = billRows([
      ["م", "الوصف", "الوحدة", "الكمية", "الإجمالي"],
      ["1", "أعمال الحفر والردم", "", "", ""],
      ["1.1", "حفر أساسات", "م³", "120", "3600"],
      ["1.2", "ردم وتسوية", "م³", "80", "1600"],
      ["2", "أعمال الخرسانة", "", "", ""],
      ["2.1", "خرسانة مسلحة للقواعد", "م³", "40", "48000"],
      ["", "المجموع", "", "", "53200"],
      ["", "الإجمالي شامل الضريبة", "", "", "61180"],
    ]);
    expect(rows.map((r) => r.code)).toEqual(["1.1", "1.2", "2.1"]);
  });

  it("joins the answered batches with keys kept apart", () => {
    const r = (k: string) => parseManifest({ items: [{ key: k, proposed: { description: k } }] });
    expect(joinBatches([r("a"), r("a")])!.items.map((i) => i.key)).toEqual(["b1-a", "b2-a"]);
    expect(joinBatches([])).toBeNull();
  });
});
