import { describe, expect, it } from "vitest";
import { fillArabic, setTranslator } from "../../data/language";
import { replaceCatalogueWords } from "./catalogueWord";
import { divisionAlias, divisionById, divisionsInOrder } from "./divisions";
import { NO_ITEMS, parseManifest, parseMarks, parseRoom, ResultError, sumTrust, parseTrust } from "./manifest";
import { classifySheet, floorNumbering, representativePages, type Sheet, sheetLabel } from "./sheets";
import { splitSpec } from "./specSplit";
import { normaliseUnit } from "./units";
import { fileKind } from "./vocab";

const answer = {
  id: "an-1",
  source: { kind: "pdf", files: ["a.pdf", 3] },
  items: [
    { key: "k1", evidence: "inferred", proposed: { description: "لياسة داخلية", unit: "sqm", qty: "0", market: { mid: "1500" } } },
    { proposed: { description: "باب خشب", unit: "nos", qty: 4, market: { low: 1 } }, basis: { kind: "pdf-text", confidence: 0.9 } },
  ],
  ai: { status: "weird", added: 2 },
  provider: "",
  room: { area: 6000, perimeter: 40 },
};

describe("manifest parser", () => {
  it("parses a wrapped and a bare answer the same", () => {
    expect(parseManifest({ manifest: answer })).toEqual(parseManifest(answer));
  });

  it("reads items: keys, quantities, units, market ranges, inferred confidence", () => {
    const r = parseManifest(answer);
    const [a, b] = r.items;
    expect(a!.key).toBe("k1");
    expect(b!.key).toBe("item-2");
    expect(a!.proposed).toMatchObject({ unit: "م²", qty: null, market: { low: 1500, mid: 1500, high: 1500, covers: "subcontract", sources: 0 } });
    expect(b!.proposed.qty).toBe(4);
    expect(b!.proposed.unit).toBe("عدد");
    expect(b!.proposed).not.toHaveProperty("market"); // no mid
    expect(a!.basis).toMatchObject({ kind: "estimate", confidence: 0.5, review: true });
    expect(b!.basis).toMatchObject({ kind: "pdf-text", confidence: 0.9, review: false });
    expect(r.source).toEqual({ kind: "pdf", files: ["a.pdf", "3"] });
    expect(r.ai).toEqual({ status: "partial", added: 2 });
    expect(r.room).toEqual({ perimeter: 40 });
  });

  it.each([
    ["not an object", "text", ResultError],
    ["no items", { manifest: { items: {} } }, NO_ITEMS],
    ["an item without a description", { items: [{ proposed: { description: "x" } }, { proposed: { description: "  " } }] }, "البند رقم 2 في رد التحليل بلا وصف."],
  ])("throws for %s", (_n, raw, want) => {
    expect(() => parseManifest(raw)).toThrow(want as string);
  });

  it("throws its message through the translation runtime", () => {
    setTranslator((t, v) => (t === NO_ITEMS ? "The analysis answer has no list of items (items)." : fillArabic(t, v)));
    try {
      expect(() => parseManifest({ items: null })).toThrow("The analysis answer has no list of items (items).");
    } finally {
      setTranslator(null);
    }
  });

  it("replaces the service's word for the catalogue in every text", () => {
    expect(replaceCatalogueWords({ a: ["من كتالوج بريسوتان", { b: "في الكتالوج" }], n: 3 })).toEqual({ a: ["من مكتبة أسعار بريسوتان", { b: "في مكتبة الأسعار" }], n: 3 });
  });

  it("keeps only valid marks and room measures", () => {
    const marks = parseMarks([
      { page: 1, kind: "box", points: [[0.1, 0.1], [1.2, 0.5], [0.3, 0.4]] },
      { page: 1, kind: "box", points: [[0.1, 0.1], [1.2, 0.5]] },
      { page: 0, kind: "point", points: [[0.5, 0.5]] },
      { page: 2, kind: "point", points: [[0.5, 0.5]], label: "x".repeat(50) },
      { page: 2, kind: "star", points: [[0.5, 0.5]] },
    ]);
    expect(marks).toEqual([
      { page: 1, kind: "box", points: [[0.1, 0.1], [0.3, 0.4]] },
      { page: 2, kind: "point", points: [[0.5, 0.5]], label: "x".repeat(40) },
    ]);
    expect(parseRoom({ area: 6000, height: 30 })).toBeNull();
    expect(parseRoom({ area: 12.345, pages: [1, "2", "x"] })).toEqual({ area: 12.35, pages: [1, 2] });
  });

  it("sums trust over results with names de-duplicated", () => {
    const a = parseTrust({ duplicates_merged: 2, stage_duplicates_merged: 1, inferred_names: ["أ", "ب"], codes_fixed: -1 });
    const b = parseTrust({ inferred_dropped: 3, inferred_names: ["ب", "ج"] });
    expect(sumTrust([a, null, b])).toEqual({ inferred_dropped: 3, duplicates_merged: 3, totals_dropped: 0, codes_fixed: 0, inferred_names: ["أ", "ب", "ج"] });
  });
});

describe("spec splitter", () => {
  it("keeps a short clean spec whole", () => {
    expect(splitSpec("خرسانة C30 مقاومة للكبريتات")).toEqual({ spec: "خرسانة C30 مقاومة للكبريتات", note: "" });
  });

  it("turns a strength in MPa into a concrete-strength phrase and keeps the original as the note", () => {
    const raw = "حسب المخطط خرسانة مسلحة بمقاومة ٣٥ MPa للأعمدة مع مقاومة للكبريتات";
    expect(splitSpec(raw)).toEqual({ spec: "مقاومة خرسانة 35 ميجا باسكال، مقاوم للكبريتات", note: raw });
    expect(splitSpec("steel yield strength 420 MPa as shown on drawing").spec).toBe("إجهاد خضوع 420 ميجا باسكال");
  });

  it("cuts a long spec without facts to whole clauses of at most 60 characters", () => {
    const long = "دهان بلاستيك مطفي ثلاثة أوجه مع معجون وصنفرة، " + "لون حسب اختيار المالك والمهندس المشرف على المشروع بعد اعتماد العينات" + "، وجه أساس";
    expect(long.length).toBeGreaterThan(90);
    const out = splitSpec(long);
    expect(out.spec).toBe("دهان بلاستيك مطفي ثلاثة أوجه مع معجون وصنفرة، وجه أساس");
    expect(out.note).toBe(long);
  });
});

describe("units and vocabularies", () => {
  it.each([
    ["sqm", "م²"], ["m2", "م²"], ["M²", "م²"], ["nos", "عدد"], ["m", "م.ط"], ["LM", "م.ط"], ["cu.m", "م³"], ["م3", "م³"],
    ["Tons", "طن"], ["kg", "كجم"], ["L.S", "مقطوعية"], ["TR", "طن تبريد"], ["شكارة", "كيس"], ["trip", "نقلة"], [" طن ", "طن"], ["furlong", "furlong"],
  ])("%s -> %s", (raw, unit) => {
    expect(normaliseUnit(raw)).toBe(unit);
  });

  it("maps divisions, their aliases and the user's order", () => {
    expect(divisionAlias(" Landscape ")).toBe("site");
    expect(divisionAlias("أثاث")).toBe("finishes");
    expect(divisionAlias("poetry")).toBeNull();
    expect(divisionById("nope").id).toBe("structural");
    expect(divisionsInOrder(["site", "x", "design"]).map((d) => d.id)).toEqual(["site", "design", "structural", "architectural", "finishes", "electrical", "mechanical"]);
  });

  it("tells file kinds by the last extension", () => {
    expect(["a.PDF", "b.tar.dxf", "c.xls", "d.WebP", "e", "f.docx"].map(fileKind)).toEqual(["pdf", "dxf", "boq", "image", "none", "none"]);
  });
});

describe("sheets", () => {
  it.each([
    ["R.C.P. - First Floor", "ceiling", "first"],
    ["RCP ground floor", "ceiling", "ground"],
    ["Drawing list", "index", null],
    ["مخطط أرضيات الدور الأول", "flooring", "first"],
    ["مسقط الدور الأرضي", "plan", "ground"],
    ["Lighting layout - basement", "electrical", "basement"],
    ["Drainage plan FP-01", "plumbing", null],
    ["مخطط القواعد", "structural", null],
    ["North elevation 1", "elevation", null],
    ["Section A-A first floor", "section", null],
    ["Furniture layout roof", "furniture", "roof"],
    ["Zoning study", "other", null],
  ])("%s is %s on floor %s", (title, type, floor) => {
    expect(classifySheet(title)).toEqual({ type, floor, label: "", auto: true });
  });

  it("falls back to the page text when there is no title", () => {
    expect(classifySheet("  ", "GROUND FLOOR PLAN scale 1:100").type).toBe("plan");
  });

  it("labels a sheet with its zone, type or sub-kind, and floor", () => {
    expect(sheetLabel({ page: 1, type: "structural", sub: "foundation", zone: "المبنى أ" })).toBe("المبنى أ: إنشائي: مخطط القواعد");
    expect(sheetLabel({ page: 1, type: "plan", floor: "first" })).toBe("مسقط معماري - الأول");
    expect(sheetLabel({ page: 1, type: "plan", label: " مخطط خاص " })).toBe("مخطط خاص");
    // Stored sheets of an unknown shape fall back to the generic label.
    expect(sheetLabel({ page: 1, type: "constructor", floor: "toString" } as unknown as Sheet)).toBe("أخرى");
  });

  it("chooses representative pages in page order", () => {
    const set: Sheet[] = [
      { page: 1, type: "index" },
      { page: 2, type: "plan", floor: "ground" },
      { page: 3, type: "furniture", floor: "ground" },
      { page: 4, type: "plan", floor: "first" },
      { page: 5, type: "ceiling", floor: "ground" },
      { page: 6, type: "elevation", title: "Elevation details" },
      { page: 7, type: "elevation", title: "Elevation 2" },
      { page: 8, type: "electrical", title: "Power" },
      { page: 9, type: "electrical", title: "Lighting" },
    ];
    expect(representativePages(set)).toEqual([2, 3, 5, 7]);
    expect(representativePages(set, 6)).toEqual([2, 3, 5, 7, 8, 9]);
  });

  it("numbers chosen floor plans only when none has a floor", () => {
    const plans: Sheet[] = [{ page: 5, type: "plan" }, { page: 2, type: "elevation" }, { page: 9, type: "plan" }, { page: 12, type: "section" }];
    expect([...floorNumbering(plans)]).toEqual([[2, 1], [5, 1], [9, 2], [12, 2]]);
    expect(floorNumbering([{ page: 1, type: "plan", floor: "ground" }, { page: 2, type: "plan" }]).size).toBe(0);
    expect(floorNumbering([{ page: 1, type: "plan" }, { page: 2, type: "section" }]).size).toBe(0);
  });
});
