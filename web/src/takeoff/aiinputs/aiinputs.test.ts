import { PDFDict, PDFDocument, PDFName, PDFString } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { listLayers, openPdf } from "../../plans/pdf";
import { usePackagePdfjs } from "../../plans/testing/nodePdfjs";
import { metresPerPoint } from "../document";
import { assembleInputs } from "./assemble";
import { census, factsText, isCeilingPlan, mergeBoxes, pageTags, pairLeaves, type Box, type FormBox, type PageText } from "./census";
import { focusPayload, knownCity, NOTE_LIMIT } from "./focus";
import { classifyLayer } from "./layers";
import { isRoomLabel, looksGarbled, planWarnings, type PlanFacts } from "./warnings";

beforeAll(usePackagePdfjs);

// A PDF whose page draws on optional content groups of these names.
async function layered(names: string[]): Promise<Uint8Array> {
  const d = await PDFDocument.create();
  const page = d.addPage([400, 300]);
  const props = d.context.obj({});
  const refs = names.map((n, i) => {
    const ref = d.context.register(d.context.obj({ Type: "OCG", Name: PDFString.of(n) }));
    props.set(PDFName.of(`oc${i}`), ref);
    return ref;
  });
  (page.node.Resources() as PDFDict).set(PDFName.of("Properties"), props);
  d.catalog.set(PDFName.of("OCProperties"), d.context.obj({ OCGs: refs, D: { ON: refs, Order: refs } }));
  return d.save();
}

describe("AI take-off inputs: assembly", { timeout: 60_000 }, () => {
  it("two layered PDFs and an image become one PDF whose layers all stay switchable", async () => {
    const png = Uint8Array.from(atob("iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAAEklEQVR4nGP8z4AATEhsPBwAM9EBBQ7LNcoAAAAASUVORK5CYII="), (c) => c.charCodeAt(0));
    const out = await assembleInputs([
      { name: "a.pdf", bytes: await layered(["A-FURN", "A-DOOR"]) },
      { name: "b.pdf", bytes: await layered(["P-SANITARY"]) },
      { name: "c.png", bytes: png },
    ]);
    expect(out.sources).toEqual([{ file: "a.pdf", page: 1 }, { file: "b.pdf", page: 1 }, { file: "c.png", page: 1 }]);
    const doc = await openPdf(out.bytes);
    expect(doc.numPages).toBe(3);
    const p3 = await doc.getPage(3);
    expect([p3.view[2], p3.view[3]]).toEqual([2, 3]);
    const layers = await listLayers(doc);
    expect(layers.map((l) => [l.name, l.visible])).toEqual([["A-FURN", true], ["A-DOOR", true], ["P-SANITARY", true]]);
  });

  it("a single PDF goes as it is; a damaged one stops with its name", async () => {
    const one = await layered(["X"]);
    const out = await assembleInputs([{ name: "plan.pdf", bytes: one }]);
    expect(out.bytes).toBe(one);
    expect(out.sources).toEqual([{ file: "plan.pdf", page: 1 }]);
    await expect(assembleInputs([{ name: "bad.pdf", bytes: new TextEncoder().encode("%PDF-1.7 broken") }, { name: "b.pdf", bytes: one }])).rejects.toThrow("bad.pdf");
  });
});

describe("AI take-off inputs: focus and layers", () => {
  it("the payload joins the note and each group's text, adding the categories of groups with a text", () => {
    expect(focusPayload({ categories: [], note: "  ", others: {} })).toBeNull();
    const p = focusPayload({ categories: ["paint", "nonsense"], note: "سبوتات\u0007 بالعدد\n\nفقط", others: { electrical: "  شواحن   سيارات ", structure: "" } })!;
    expect(p.note).toBe("سبوتات بالعدد فقط\nالكهرباء: شواحن سيارات");
    expect(p.categories).toEqual(["paint", "lighting", "power", "panels", "lowcurrent"]);
    expect(focusPayload({ categories: [], note: "x".repeat(NOTE_LIMIT + 50), others: {} })!.note).toHaveLength(NOTE_LIMIT);
    expect([knownCity(" جدة "), knownCity("Gotham")]).toEqual(["جدة", null]);
  });

  it.each([
    ["A-FURN", "fixtures"], ["A-FURN-TEXT", null], ["فرش", "fixtures"], ["أثاث - نصوص", null], ["P-Sanitary", "fixtures"], ["WC", "fixtures"],
    ["A-DOOR", "doors"], ["أبواب", "doors"], ["A-DOOR-TAG", null], ["A-WALL", null], ["A-FURN-DIMS", null], ["HATCH-FURN", null],
  ])("layer %s is %s", (name, kind) => {
    expect(classifyLayer(name)).toBe(kind);
  });

  it.each([["UP", false], ["DN", false], ["Bedroom", true], ["غرفة نوم", true], ["STAIR", false], ["12.5 m²", false], ["Master Bedroom 2", true], ["مجلس", true]])(
    "room label %s: %s", (s, ok) => expect(isRoomLabel(s)).toBe(ok));
});

describe("AI take-off inputs: drawing census", () => {
  const scale = 50;
  const m = metresPerPoint(scale);
  const leaf = 0.45 / m; // a 45 cm leaf at 1:50
  const box = (x: number, y: number, w: number, h = w): Box => [x, y, x + w, y + h];
  const t = (s: string, x: number, y: number, h = 3): PageText => ({ s, x, y, h });

  it("box merging, double doors and ceiling plans", () => {
    expect(mergeBoxes([box(0, 0, 10), box(10.5, 0, 10), box(50, 50, 5)])).toEqual([[0, 0, 20.5, 10], [50, 50, 55, 55]]);
    // a chain joins end to end, in whatever order the boxes come; the joined box takes in what it now covers
    expect(mergeBoxes([box(38, 0, 10), box(0, 0, 10), box(19, 0, 10), box(9, 0, 10), box(28, 0, 10)])).toEqual([[0, 0, 48, 10]]);
    expect(mergeBoxes([box(0, 0, 10, 2), box(9, 0, 10, 10), box(2, 10.5, 3, 3)])).toEqual([[0, 0, 19, 13.5]]);
    expect(pairLeaves([box(0, 0, leaf), box(leaf + 1, 0, leaf)])).toHaveLength(1);
    // too far apart, or of very different sizes
    expect(pairLeaves([box(0, 0, leaf), box(leaf * 1.5, 0, leaf)])).toHaveLength(2);
    expect(pairLeaves([box(0, 0, leaf), box(leaf + 1, 0, leaf * 2)])).toHaveLength(2);
    expect(isCeilingPlan([t("REFLECTED CEILING PLAN", 0, 0, 10), t("D1", 0, 0, 2)])).toBe(true);
    expect(isCeilingPlan([t("GROUND FLOOR PLAN", 0, 0, 10), t("ceiling plan", 0, 0, 2)])).toBe(false);
  });

  it("a pair of 45 cm leaves counts as one double door; fixtures become types with sizes, tags and per-page counts", () => {
    const boxes: FormBox[] = [
      { layer: "A-DOOR", box: box(0, 0, leaf) }, { layer: "A-DOOR", box: box(leaf + 0.5, 0, leaf) },
      { layer: "A-DOOR", box: box(300, 300, leaf * 2) },
      { layer: "A-DOOR", box: box(500, 500, 3) }, // under 0.45 m: dropped
    ];
    const wc = 0.6 / m; // 60 cm
    const texts: PageText[] = [];
    for (let i = 0; i < 4; i++) {
      boxes.push({ layer: "P-SANITARY", box: box(100 + i * 60, 100, wc, wc / 2) });
      texts.push(t("WC-01", 100 + i * 60 + wc / 2, 100 + wc / 2 + 8));
    }
    boxes.push({ layer: "A-FURN", box: box(400, 50, 2) }); // too small for a type
    const c = census({ layered: true, scale, pages: [{ page: 1, boxes, texts: [...texts, t("D12", 0, 0)] }, { page: 2, boxes: [{ layer: "P-SANITARY", box: box(10, 10, wc, wc / 2) }], texts: [t("W 3", 0, 0), t("w3", 9, 9)] }] });
    expect(c.pages.map((p) => p.doors)).toEqual([2, 0]);
    expect(c.types).toHaveLength(1);
    const ty = c.types[0]!;
    expect([ty.id, ty.layer, ty.count, ty.perPage, ty.w, ty.h, ty.unit]).toEqual(["A", "P-SANITARY", 5, { 1: 4, 2: 1 }, 0.6, 0.3, "m"]);
    expect(ty.tag).toEqual({ text: "WC-01", hits: 4, of: 5 });
    expect(c.tags).toEqual([{ page: 1, doors: { D12: 1 }, windows: {} }, { page: 2, doors: {}, windows: { W3: 2 } }]);
    const facts = factsText(c).split("\n");
    expect(facts[0]).toContain("1:50");
    expect(facts[0]).toMatch(/\): رموز الأثاث والأدوات الصحية والأبواب مصنفة بالشكل والمقاس، والأعداد محسوبة من الرسم\.$/);
    expect(facts).toContain("الأبواب: ص1=2");
    expect(facts.find((l) => l.startsWith("A: "))).toBe("A: 5 رمز، 0.6×0.3 م، طبقة P-SANITARY، الوسم WC-01 (4/5)، ص1=4 ص2=1");
    expect(facts).toContain("وسوم ص2: نوافذ W3×2");
  });

  it("a drawing without layers gives only its tags", () => {
    const c = census({ layered: false, scale: null, pages: [{ page: 1, boxes: [{ layer: "A-FURN", box: box(0, 0, 30) }], texts: [t("D-1", 0, 0)] }] });
    expect(c.types).toEqual([]);
    expect(c.tags).toEqual([pageTags(1, [t("D1", 0, 0)])]);
  });

  it("a smaller type tagged like a larger one on the same places becomes part of it", () => {
    const boxes: FormBox[] = [];
    const texts: PageText[] = [];
    for (let i = 0; i < 4; i++) {
      boxes.push({ layer: "A-FURN", box: box(i * 100, 0, 40) });
      texts.push(t("BED1", i * 100 + 20, 35));
      if (i < 3) {
        boxes.push({ layer: "A-FURN-2", box: box(i * 100 + 5, 5, 30, 20) });
      }
    }
    // boxes of the second layer merge only within their own layer
    const c = census({ layered: true, scale: null, pages: [{ page: 1, boxes, texts }] });
    const byLayer = new Map(c.types.map((x) => [x.layer, x]));
    expect(byLayer.get("A-FURN")!.tag?.text).toBe("BED1");
    expect(byLayer.get("A-FURN-2")!.part_of).toBe(byLayer.get("A-FURN")!.id);
    expect(byLayer.get("A-FURN-2")!.tag).toBeUndefined();
  });
});

describe("AI take-off inputs: plan warnings", () => {
  const facts = (over: Partial<PlanFacts>): PlanFacts => ({ sheets: 1, unnamedDynamic: 0, doors: 5, windows: 4, doorTags: 0, rooms: [{ name: "مجلس", area: 30 }], levels: 0, beams: 0, extras: 0, ...over });
  it.each([
    [{}, []],
    [{ sheets: 3 }, ["الملف فيه {n} لوحات"]],
    [{ unnamedDynamic: 2 }, ["الرموز الديناميكية"]],
    [{ doors: 0, windows: 0 }, ["لم يجد القارئ أبواباً"]],
    [{ doors: 10, doorTags: 13 }, ["عدد الأبواب المرسومة"]],
    [{ doors: 10, doorTags: 12 }, []],
    [{ rooms: [{ name: "ÛÑÝÉ", area: 10 }, { name: "ãØÈÎ", area: 10 }, { name: "مجلس", area: 10 }] }, ["غير مقروءة", "خطوط AutoCAD"]],
    [{ rooms: [{ name: "مستودع", area: 2500 }] }, ["أكبر من المعتاد"]],
    [{ labels: ["ÛÑÝÉ", "ãØÈÎ"] }, ["خطوط AutoCAD"]],
  ] as const)("facts %j warn of %j", (over, words) => {
    const { warnings } = planWarnings(facts(over as Partial<PlanFacts>));
    expect(warnings).toHaveLength(words.length);
    words.forEach((w, i) => expect(warnings[i]!.text).toContain(w));
  });

  it("an empty plan is reported as empty; garbled names are told apart", () => {
    expect(planWarnings(facts({ doors: 0, windows: 0, rooms: [] })).empty).toBe(true);
    expect(planWarnings(facts({})).empty).toBe(false);
    expect([looksGarbled("ÛÑÝÉ"), looksGarbled("غرفة نوم"), looksGarbled("Bedroom 2"), looksGarbled("###")]).toEqual([true, false, false, true]);
  });
});
