import { describe, expect, it } from "vitest";
import { parseManifest, type ResultItem } from "../model/manifest";
import { finishByWords } from "./finishKind";
import { focusRooms } from "./focus";
import { settledText, typedNumber } from "./numbers";
import { applyRoomFinishes, heightFromLevels, measuresFromItems, openingsFromItems, roomWarnings, sizeOf, zoneFinishes, type FinishRow, type RoomInputs } from "./rooms";
import { coveredByStructure, defaultStructInputs, generatedKinds, structuralItems, structuralSummary, withStructure, type StructFacts } from "./structure";

const byKey = (items: readonly ResultItem[]) => new Map(items.map((i) => [i.key, i]));

describe("typed numbers", () => {
  it.each([["١٢٫٥", 12.5], ["3.25", 3.25], ["۴", 4], ["0", null], ["-2", null], ["abc", null], ["", null], ["1e3", null]])("%j -> %j", (t, n) =>
    expect(typedNumber(t)).toBe(n));
  it("a field is rewritten with two decimals when it loses focus", () => {
    expect(settledText("٣")).toBe("3.00");
    expect(settledText("x")).toBe("x");
  });
});

describe("structural items", () => {
  const facts: StructFacts = {
    scale: 100,
    pages: [
      { page: 2, kind: "foundation", footings: [{ w: 2, l: 2, type: "F1" }, { w: 2, l: 2, type: "F1" }, { w: 2, l: 2, type: "F2", review: true }], matched: 2,
        wallStrips: [{ width: 0.6, length: 10 }, { width: 0.6, length: 5 }] },
      { page: 3, kind: "grade_beams", beams: [{ width: 0.3, length: 20 }, { width: 0.4, length: 10 }] },
      { page: 4, kind: "columns", columns: [{ w: 0.3, d: 0.6 }, { w: 0.6, d: 0.3 }, { w: 0.3, d: 0.3 }] },
      { page: 5, kind: "slab", ribFields: [40, 60.5] },
    ],
  };

  it("computes blinding, footings, strips, beams, columns and slabs with their keys, units and confidences", () => {
    const inputs = { ...defaultStructInputs(), footingT: "0.5", pcOff: "0.1", pcT: "0.1", beamD: "0.6", colH: { 4: "3" }, rFt: "90", floors: { 4: "ground" as const, 5: "first" as const } };
    const items = byKey(structuralItems(facts, inputs));
    // 3 footings of 2 x 2 m, 0.1 m projection: 3 x 2.2 x 2.2 = 14.52 m² of blinding, 0.1 m thick
    expect(items.get("st-pc-2")!.proposed).toMatchObject({ unit: "م³", qty: 1.45 });
    expect(items.get("st-pc-2")!.basis.text).toContain("م من كل جهة.");
    expect(items.get("st-ft-2")!.proposed).toMatchObject({ description: "خرسانة مسلحة للقواعد", qty: 6, spec: "سماكة 0.5 م" });
    expect(items.get("st-ft-2")!.basis).toMatchObject({ kind: "pdf-vector", confidence: 0.85 });
    expect(items.get("st-ft-2")!.basis.text).toMatch(/3 قاعدة \(F1، F2\) مساحتها 12 م²، منها 2 تطابق أبعادها المكتوبة، و1 تحتاج مراجعة/);
    // 6 m³ at 90 kg/m³
    expect(items.get("st-rft-2")!.proposed).toMatchObject({ unit: "طن", qty: 0.54 });
    expect(items.get("st-rft-2")!.basis.confidence).toBe(0.6);
    expect(items.get("st-ftw-2-60")!.proposed.qty).toBe(4.5);
    expect(items.get("st-gb-3-30")!.proposed).toMatchObject({ qty: 3.6, spec: "0.3 × 0.6 م" });
    expect(items.get("st-gb-3-40")!.proposed.qty).toBe(2.4);
    expect(items.has("st-rgb-3")).toBe(false);
    expect(items.get("st-col-4")!.proposed).toMatchObject({ description: "خرسانة مسلحة للأعمدة - الدور الأرضي", qty: 1.35 });
    expect(items.get("st-col-4")!.basis.text).toContain("3 عموداً (2 × 30×60، 1 × 30×30)");
    expect(items.get("st-sl-5")!.proposed).toMatchObject({ unit: "م²", qty: 100.5, description: "بلاطة سقف الدور الأول" });
    for (const it of items.values()) expect(it.trade).toBe("structure");
  });

  it("without the dimensions the quantities stay empty and the texts ask for them; a rate alone gives reinforcement", () => {
    const items = byKey(structuralItems(facts, { ...defaultStructInputs(), pcT: "", rGb: "120" }));
    expect(items.get("st-pc-2")!.proposed.qty).toBeNull();
    expect(items.get("st-pc-2")!.basis.text).toContain("أدخل سماكة النظافة.");
    expect(items.get("st-pc-2")!.basis).toMatchObject({ kind: "missing" });
    expect(items.get("st-pc-2")!.basis.confidence).toBeUndefined();
    expect(items.get("st-ft-2")!.proposed.qty).toBeNull();
    expect(items.get("st-gb-3-30")!.basis.text).toContain("أدخل عمق الميدة من قطاعها.");
    expect(items.get("st-rgb-3")!.proposed.qty).toBeNull();
    expect(items.has("st-rft-2")).toBe(false);
    expect(items.get("st-col-4")!.proposed.description).toBe("خرسانة مسلحة للأعمدة - لوحة 4");
  });

  it("a rate of 90 on 10 m³ gives 0.9 t; several foundation pages name their page", () => {
    const two: StructFacts = { scale: 50, pages: [1, 2].map((page) => ({ page, kind: "foundation" as const, footings: [{ w: 2, l: 2.5 }] })) };
    const items = byKey(structuralItems(two, { ...defaultStructInputs(), footingT: "1", rFt: "٩٠" }));
    expect(items.get("st-rft-1")!.proposed.qty).toBe(0.45);
    expect(items.get("st-ft-2")!.proposed.description).toBe("خرسانة مسلحة للقواعد (2)");
    const ten = structuralItems({ scale: 50, pages: [{ page: 1, kind: "foundation", footings: [{ w: 2, l: 5 }] }] }, { ...defaultStructInputs(), footingT: "1", rFt: "90" });
    expect(byKey(ten).get("st-rft-1")!.proposed.qty).toBe(0.9);
    expect(structuralSummary(two, ten)).toMatch(/^حصر إنشائي من خطوط اللوحات بمقياس 1\/50: القواعد \(لوحة 1\): 1 قاعدة مساحتها 5 م²؛ .* عدد البنود 3\.$/);
  });

  it("the duplicate guard drops bill lines without quantity that the generated items cover", () => {
    const kinds = generatedKinds([{ key: "st-rft-1" }, { key: "st-pc-1" }, { key: "st-col-4" }, { key: "st-ftw-1-60" }]);
    expect([...kinds].sort()).toEqual(["col", "ftw", "pc", "rft"]);
    const cases: [string, boolean][] = [
      ["حديد تسليح القواعد", true],
      ["شدة خشبية وحديد تسليح القواعد", false],
      ["حديد تسليح الميدات", false],
      ["خرسانة عادية نظافة", true],
      ["عزل القواعد بالبيتومين", false],
      ["خرسانة مسلحة للأعمدة الدور الأول", false],
      ["خرسانة مسلحة للأعمدة الدور الأرضي والأول", true],
      ["خرسانة القواعد الشريطية", true],
      ["بلاطة هوردي", false],
    ];
    for (const [line, covered] of cases) expect([line, coveredByStructure(line, kinds)]).toEqual([line, covered]);
    const service = parseManifest({ items: [{ proposed: { description: "حديد تسليح القواعد" } }, { proposed: { description: "حديد تسليح القواعد", qty: 3, unit: "طن" } }, { proposed: { description: "دهان" } }] }).items;
    const { items, dropped } = withStructure(structuralItems({ scale: 50, pages: [{ page: 1, kind: "foundation", footings: [{ w: 1, l: 1 }] }] }, { ...defaultStructInputs(), rFt: "90" }), service);
    expect(dropped).toBe(1);
    expect(items.map((i) => i.key)).toEqual(["st-pc-1", "st-ft-1", "st-rft-1", "item-2", "item-3"]);
  });
});

const zone = (z: Partial<RoomInputs>): RoomInputs => ({ area: "", perim: "", h: "", openL: "", openA: "", ...z });

describe("room finishes", () => {
  it("walls take off the openings, skirting the door widths, never below zero", () => {
    expect(zoneFinishes(zone({ area: "16", perim: "20", h: "3", openA: "6", openL: "25" }))).toEqual({ floor: 16, ceiling: 16, walls: 54, skirting: 0, cornice: 20 });
    expect(zoneFinishes(zone({ perim: "20" }))).toEqual({ skirting: 20, cornice: 20 });
  });

  it.each([
    ["وزرة رخام", "م.ط", "skirting"], ["كرنيش جبس", "م.ط", "cornice"], ["إطار رخام حول الأرضية", "م²", null], ["سقف جبس بورد معلق", "م²", "ceiling"],
    ["سقف جبس مائل", "م²", null], ["دهان حوائط بلاستيك", "م²", "walls"], ["تكسية حوائط بالرخام", "م²", null], ["أرضيات بورسلين", "م²", "floor"], ["أرضيات", "م³", null],
  ])("%s in %s reads as %s", (d, u, k) => expect(finishByWords(d, u)).toBe(k));

  it("level marks, openings and areas are read from texts and AI items", () => {
    expect(heightFromLevels(["منسوب السقف +3.20", "FFL +0.00", "CEILING LEVEL +3,45", "+9.00 سقف", "level +2.10"])).toBe(3.45);
    expect(heightFromLevels(["+3.20"])).toBeNull();
    expect(sizeOf("باب 900×2100")).toEqual({ w: 0.9, h: 2.1 });
    expect(sizeOf("نافذة 1.2 x 1.5")).toEqual({ w: 1.2, h: 1.5 });
    expect(sizeOf("باب 1 م")).toEqual({ w: 1, h: null });
    expect(sizeOf("12 م²")).toBeNull();
    const items = parseManifest({ items: [
      { proposed: { description: "باب خشب 900×2100", unit: "عدد", qty: 2 } },
      { proposed: { description: "باب D3 عرض 1 م", unit: "عدد", qty: 1 } },
      { proposed: { description: "نافذة ألمنيوم 1200×1500", unit: "عدد", qty: 2 } },
      { proposed: { description: "نافذة بلا مقاس", unit: "عدد", qty: 1 } },
      { proposed: { description: "مقابض أبواب", unit: "عدد", qty: 5 } },
      { proposed: { description: "نافذة سماوية 1000×1000", unit: "عدد", qty: 1 } },
      { proposed: { description: "أرضيات بورسلين", unit: "م²", qty: 30 } },
      { proposed: { description: "أرضيات رخام", unit: "م²", qty: 12 } },
      { proposed: { description: "وزرة", unit: "م.ط", qty: 22 } },
    ] }).items;
    // doors: 2 x 0.9 + 1 = 2.8 m of width; 2 x 0.9 x 2.1 + 1 x 2.1 = 5.88 m²; windows 2 x 1.8 = 3.6 m²
    expect(openingsFromItems(items)).toEqual({ openL: 2.8, openA: 9.48, doors: 3, windows: 3, noSize: 1 });
    expect(measuresFromItems(items)).toEqual({ area: 30, perim: 22 });
  });

  it("fills a zone's quantities into its rows, adds what no row covers, and keeps rows that have their own quantities", () => {
    const row = (key: string, description: string, unit: string, qty: number | null, z: string, kind = "estimate"): FinishRow => {
      const item = parseManifest({ items: [{ key, zone: z, proposed: { description, unit, qty }, basis: { kind } }] }).items[0]!;
      return { key, include: true, division: "finishes", code: "", description, spec: "", unit, qty, item };
    };
    const rows = [
      row("a", "أرضيات بورسلين", "م²", null, "الصالة"),
      row("b", "سقف جبس مستوي", "م²", null, "الصالة"),
      row("c", "سقف جبس", "م²", null, "الصالة"),
      row("d", "دهان حوائط", "م²", 70, "الصالة"),
      row("rm-الصالة-cornice", "كرنيش الصالة", "م.ط", 1, "الصالة", "room"),
      row("rm-المطبخ-floor", "أرضيات المطبخ", "م²", 9, "المطبخ", "room"),
    ];
    const { rows: out, filled } = applyRoomFinishes(rows, { "الصالة": zone({ area: "25", perim: "20", h: "3", openA: "4", measured: true }) });
    const get = (k: string) => out.find((r) => r.key === k);
    expect(get("a")!.qty).toBe(25);
    expect(get("a")!.item.basis).toMatchObject({ kind: "room", confidence: 0.7 });
    expect(get("b")!.qty).toBe(25);
    expect(get("c")!.qty).toBeNull();
    expect(get("d")!.qty).toBe(70);
    expect(get("rm-الصالة-cornice")!.qty).toBe(20);
    expect(get("rm-المطبخ-floor")).toBeUndefined();
    expect(get("rm-الصالة-skirting")).toMatchObject({ qty: 20, unit: "م.ط", include: true });
    expect(out.map((r) => r.key).filter((k) => k.startsWith("rm-")).sort()).toEqual(["rm-الصالة-cornice", "rm-الصالة-skirting"]);
    expect(filled).toBe(4);
    const onlyFloors = applyRoomFinishes([], { "غرفة": zone({ area: "10", perim: "12" }) }, ["flooring"]).rows;
    expect(onlyFloors.map((r) => [r.key, r.include, r.item.basis.confidence])).toEqual([["rm-غرفة-floor", true, 0.9], ["rm-غرفة-skirting", true, 0.9]]);
    expect(applyRoomFinishes([], { z: zone({ perim: "12" }) }).rows.find((r) => r.key === "rm-z-cornice")!.include).toBe(false);
  });

  it("warns of a missing height, disagreeing readings, far site readings and windows without size", () => {
    const w = roomWarnings(zone({ area: "30", perim: "20", openFromAi: { doors: 1, windows: 2, noSize: 2 } }), { area: 25 }, ["area"]);
    expect(w.map((x) => x.text)).toEqual([
      "أدخل الارتفاع لحساب مساحة الحوائط.", "اختلفت القراءتان في الأبعاد، فراجعها مع اللوحة: {v}",
      "المساحة المدخلة تبعد أكثر من 10٪ عن قراءة الموقع ({v} م²).", "{n} نافذة بلا مقاس لم تُطرح من الحوائط، فأضفها يدوياً.",
    ]);
    expect(roomWarnings(zone({ area: "26", perim: "20", h: "3.1" }), { area: 25, height: 3 })).toEqual([]);
  });
});

describe("the focus instruction", () => {
  const rooms = ["غرفة نوم رئيسية", "غرفة نوم 2", "حمام رئيسي", "مطبخ", "غرفة الخادمة", "Master Bedroom", "WC-2", "مجلس الرجال"];
  const pick = (text: string) => focusRooms(text, rooms, (r) => r);
  it.each([
    ["", rooms, true],
    ["كل الغرف ما عدا الحمامات", rooms.filter((r) => !["حمام رئيسي", "WC-2"].includes(r)), true],
    ["احصر غرف النوم فقط", ["غرفة نوم رئيسية", "غرفة نوم 2", "Master Bedroom"], true],
    ["bedrooms except master", ["غرفة نوم رئيسية", "غرفة نوم 2"], true],
    ["المطبخ والمجلس", ["مطبخ", "مجلس الرجال"], true],
    ["احصر كل الغرف", rooms, true],
    ["الغرف الزرقاء", rooms, false],
    ["غرف النوم باستثناء الرئيسية", ["غرفة نوم 2", "Master Bedroom"], true],
  ])("%j", (text, want, understood) => {
    const r = pick(text);
    expect(r.rooms).toEqual(want);
    expect(r.understood).toBe(understood);
  });
});
