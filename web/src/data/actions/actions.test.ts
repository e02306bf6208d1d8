import { describe, expect, it, vi } from "vitest";
import { matchItems } from "../match";
import { type CompanyDb, projectPct } from "../model";
import { current, load } from "../store";
import { freshStoreEachTest } from "./freshStore.testing";
import { emptyCompany, line, memoryBackend, project } from "../testing";
import {
  addDrawing,
  adoptCompanyCurrency,
  applyAnalysis,
  clearSamples,
  deleteItem,
  deleteLines,
  deleteParty,
  duplicateLines,
  handOff,
  importPricedBoq,
  learnDwgCodes,
  learnQuotePrices,
  learnTenderTrades,
  moveLine,
  moveLinesTo,
  removeDrawing,
  renameDrawing,
  replaceAll,
  restoreLines,
  reviseDrawing,
  saveLine,
  saveProject,
  setQtyCols,
  stepLine,
  unskipTakeoff,
  addMarketEstimates,
  revertProject,
  attachBoqImages,
  attachImagesById,
  confirmImages,
  splitPricingOn,
} from "./index";

async function start(db: CompanyDb): Promise<void> {
  await load(memoryBackend(db));
}

const P = () => current().projects[0]!;

freshStoreEachTest();

describe("quantity stage rule", () => {
  const ready = () => project("p", [line("a", { division: "structural" }), line("b", { division: "structural" }), line("c", { division: "finishes" })], { qtyStage: { status: "ready", version: 2 } });
  const cases: [string, () => void, "ready" | "draft"][] = [
    ["quantity edited", () => saveLine("p", { ...P().lines[0]!, qty: 5 }), "draft"],
    ["description edited", () => saveLine("p", { ...P().lines[0]!, description: "جديد" }), "draft"],
    ["unit edited", () => saveLine("p", { ...P().lines[0]!, unit: "م²" }), "draft"],
    ["line added", () => saveLine("p", line("n")), "draft"],
    ["line removed", () => void deleteLines("p", ["b"]), "draft"],
    ["moved to another division", () => moveLinesTo("p", ["a"], "finishes"), "draft"],
    ["a rate edited", () => saveLine("p", { ...P().lines[0]!, rates: { ...P().lines[0]!.rates, materials: 9 } }), "ready"],
    ["notes edited", () => saveProject({ ...P(), notes: "ملاحظة" }), "ready"],
    ["stepped within its division", () => stepLine("p", "a", 1), "ready"],
    ["quantity edited on a copy of the project", () => saveProject(structuredClone({ ...P(), lines: [{ ...P().lines[0]!, qty: 8 }, ...P().lines.slice(1)] })), "draft"],
    ["an earlier copy restored", () => revertProject(structuredClone({ ...P(), lines: P().lines.slice(1) })), "ready"],
  ];
  it.each(cases)("%s", async (_name, act, status) => {
    await start(emptyCompany({ projects: [ready()] }));
    act();
    expect(P().qtyStage!.status).toBe(status);
    expect(P().qtyStage!.version).toBe(2);
  });

  it("a hand-off makes the stage ready with a snapshot and the differences since the last one", async () => {
    const db = emptyCompany({
      items: [{ id: "i", code: "", division: "structural", category: "", name: "خرسانة", spec: "", unit: "م³" }],
      prices: [{ id: "pr", itemId: "i", source: "catalog", covers: "materials", price: 300, includesVat: false, date: "2026-01-01", city: "", note: "" }],
      projects: [project("p", [line("a", { qty: 2, itemId: "i" }), line("b", { qty: 3 }), line("s", { itemId: "i", suggested: true })], { qtyStage: { status: "draft", version: 0 } })],
    });
    await start(db);
    expect(handOff("p")).toBe(1);
    expect(P().lines[0]!.rates.materials).toBe(300);
    expect(P().lines[2]!.rates.materials).toBe(0); // suggested lines wait for acceptance
    expect(P().qtyStage).toMatchObject({ status: "ready", version: 1 });
    expect(P().qtyStage!.lastDiff).toBeUndefined();
    saveLine("p", { ...P().lines[1]!, qty: 4 });
    void deleteLines("p", ["a"]);
    saveLine("p", line("n"));
    expect(P().qtyStage!.status).toBe("draft");
    handOff("p");
    expect(P().qtyStage!.version).toBe(2);
    expect(P().qtyStage!.lastDiff).toEqual({
      added: ["n"],
      removed: [{ id: "a", description: "بند a", unit: "م³", qty: 2, division: "structural" }],
      changed: [{ id: "b", from: 3, to: 4 }],
    });
  });

  it("an imported priced bill counts as a hand-off and may clear the markups", async () => {
    await start(emptyCompany({ projects: [project("p", [], { qtyStage: { status: "draft", version: 0 }, overheadPct: 5 })] }));
    importPricedBoq("p", [line("x")], true);
    expect(P().qtyStage).toMatchObject({ status: "ready", version: 1 });
    expect(P().qtyStage!.snapshot!.map((r) => r.id)).toEqual(["x"]);
    expect([P().overheadPct, P().contingencyPct, P().profitPct]).toEqual([0, 0, 0]);
  });

  it("new projects start with a draft stage only when the settings ask for it", async () => {
    const db = emptyCompany();
    db.settings.splitPricing = true;
    await start(db);
    saveProject(project("a", []));
    saveProject(project("d", [], { kind: "design" }));
    expect(current().projects.map((p) => p.qtyStage)).toEqual([{ status: "draft", version: 0 }, undefined]);
  });
});

describe("the quantities-first choice", () => {
  it("is the setting when set, else the older flag, else the local preference", () => {
    const prefs = new Map<string, string>();
    vi.stubGlobal("localStorage", { getItem: (k: string) => prefs.get(k) ?? null });
    try {
      const cases: Array<[Record<string, unknown>, string | null, boolean]> = [
        [{ splitPricing: true }, null, true],
        [{ splitPricing: false, qtyFirst: true }, "1", false],
        [{ qtyFirst: true }, null, true],
        [{}, "1", true],
        [{}, "0", false],
        [{}, null, false],
      ];
      for (const [settings, pref, on] of cases) {
        prefs.clear();
        if (pref !== null) prefs.set("brs-split-pricing", pref);
        expect(splitPricingOn({ ...emptyCompany().settings, ...settings }), JSON.stringify([settings, pref])).toBe(on);
      }
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("lines", () => {
  it("deleteLines then restoreLines puts the lines back where they were and un-skips their take-off rows", async () => {
    const lines = ["a", "b", "c", "d", "e"].map((id) => line(id, id === "b" ? { srcKey: "tk:ab12:7" } : {}));
    await start(emptyCompany({ projects: [project("p", lines)] }));
    const removed = deleteLines("p", ["d", "b", "e"]);
    expect(P().lines.map((l) => l.id)).toEqual(["a", "c"]);
    expect(P().tkSkip).toEqual(["tk:ab12:7"]);
    restoreLines("p", [...removed].reverse());
    expect(P().lines.map((l) => l.id)).toEqual(["a", "b", "c", "d", "e"]);
    expect(P().tkSkip).toEqual([]);
  });

  it("moves a line before another (taking its division) or to the end of a division", async () => {
    const lines = [line("a", { division: "structural" }), line("b", { division: "finishes" }), line("c", { division: "structural" }), line("d", { division: "electrical" })];
    await start(emptyCompany({ projects: [project("p", lines)] }));
    moveLine("p", "d", "b", "ignored");
    expect(P().lines.map((l) => `${l.id}:${l.division}`)).toEqual(["a:structural", "d:finishes", "b:finishes", "c:structural"]);
    moveLine("p", "a", null, "finishes");
    expect(P().lines.map((l) => l.id)).toEqual(["d", "b", "a", "c"]);
    stepLine("p", "c", -1); // the nearest structural line above: none left
    expect(P().lines.map((l) => l.id)).toEqual(["d", "b", "a", "c"]);
    stepLine("p", "d", 1);
    expect(P().lines.map((l) => l.id)).toEqual(["b", "d", "a", "c"]);
  });

  it("duplicates without take-off and analysis links, after the last selected line", async () => {
    const lines = [line("a", { srcKey: "tk:ab:1", fresh: true, suggested: true, tkItem: true, itemId: "i" }), line("b"), line("c")];
    await start(emptyCompany({ projects: [project("p", lines)] }));
    const ids = duplicateLines("p", ["a", "b"]);
    expect(P().lines.map((l) => l.id)).toEqual(["a", "b", ...ids, "c"]);
    const copy = P().lines[2]!;
    expect(copy).toMatchObject({ description: "بند a", itemId: "i" });
    for (const k of ["srcKey", "fresh", "suggested", "tkItem"]) expect(copy).not.toHaveProperty(k);
  });

  it("an edited description is remembered against its standard wording, and forgotten when it returns", async () => {
    await start(emptyCompany({ projects: [project("p", [line("a", { description: "لياسة", stdDesc: "لياسة", fresh: true, noDiv: true })])] }));
    saveLine("p", { ...P().lines[0]!, description: "لياسة أسمنتية" });
    expect(P().lines[0]).toMatchObject({ descEdited: true });
    expect(P().lines[0]).not.toHaveProperty("fresh");
    expect(P().lines[0]).toHaveProperty("noDiv"); // the division did not change
    expect(current().settings.descMap).toEqual({ لياسة: "لياسة أسمنتية" });
    saveLine("p", { ...P().lines[0]!, description: "لياسة", division: "finishes" });
    expect(current().settings.descMap).toEqual({});
    expect(P().lines[0]).not.toHaveProperty("noDiv");
  });

  it("keeps a description map key that looks like a prototype key as plain data", async () => {
    await start(emptyCompany({ projects: [project("p", [line("a", { description: "x", stdDesc: "__proto__" })])] }));
    saveLine("p", { ...P().lines[0]!, description: "y" });
    const map = current().settings.descMap!;
    expect(Object.getPrototypeOf(map)).toBe(Object.prototype);
    expect(Object.keys(map)).toEqual(["__proto__"]);
    expect(JSON.parse(JSON.stringify(current().settings)).descMap).toEqual(JSON.parse('{"__proto__":"y"}'));
  });

  it("attaches pictures by sheet row or line id, only as PNG, JPEG or WebP data", async () => {
    const png = "data:image/png;base64,iVBORw0KGgo=";
    await start(emptyCompany({ projects: [project("p", [line("a", { origin: { sheet: "BOQ", row: 4 } }), line("b", { origin: { sheet: "BOQ", row: 5 } }), line("c")])] }));
    expect(attachBoqImages("p", "BOQ", new Map([["BOQ|4", png], ["BOQ|5", "javascript:alert(1)"]]))).toBe(1);
    expect(attachImagesById("p", { c: "data:image/svg+xml;base64,PHN2Zz4=", constructor: png })).toBe(0);
    expect(attachImagesById("p", { c: png })).toBe(1);
    expect(P().lines.map((l) => [l.img ?? null, l.imgGuess ?? false])).toEqual([[png, false], [null, false], [png, true]]);
    confirmImages("p", false);
    expect(P().lines[2]).not.toHaveProperty("img");
    expect(P().lines[0]!.img).toBe(png);
  });

  it("drops custom column values whose column is gone", async () => {
    await start(emptyCompany({ projects: [project("p", [line("a", { extra: { "c:color": "أحمر", "c:size": "ك" } })])] }));
    setQtyCols("p", [{ id: "code" }, { id: "c:size" }]);
    expect(P().lines[0]!.extra).toEqual({ "c:size": "ك" });
  });
});

describe("library", () => {
  it("deleting an item removes its three prices; lines that used it keep their rates", async () => {
    const price = (id: string, itemId: string) => ({ id, itemId, source: "supplier", covers: "materials" as const, price: 5, includesVat: false, date: "", city: "", note: "" });
    await start(emptyCompany({
      items: [{ id: "i", code: "", division: "", category: "", name: "n", spec: "", unit: "م²" }],
      prices: [price("1", "i"), price("2", "i"), price("3", "i"), price("4", "other")],
      projects: [project("p", [line("a", { itemId: "i", rates: { materials: 5, labor: 0, equipment: 0, subcontract: 0 } })])],
    }));
    deleteItem("i");
    expect(current().items).toEqual([]);
    expect(current().prices.map((p) => p.id)).toEqual(["4"]);
    expect(P().lines[0]!.rates.materials).toBe(5);
  });

  it("deleting a party removes its prices and clears it as a client", async () => {
    await start(emptyCompany({
      parties: [{ id: "c", kind: "client", name: "ع" }],
      prices: [{ id: "1", itemId: "i", partyId: "c", source: "supplier", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "" }],
      projects: [project("p", [], { clientId: "c" })],
    }));
    deleteParty("c");
    expect(current().prices).toEqual([]);
    expect(P()).not.toHaveProperty("clientId");
  });

  it.each([
    ["ر.س", "AED", false, false, "AED"],
    ["ر. س.", "EGP", false, false, "EGP"],
    ["ريال سعودي", "KWD", false, false, "KWD"],
    ["sar", "USD", false, false, "USD"],
    ["ر.س", "SAR", false, false, "ر.س"], // a riyal form is not a change
    ["ر.س", "AED", true, false, "ر.س"], // the user edited the currency
    ["ج.م", "AED", false, false, "ج.م"], // not a riyal now
    ["ر.س", "AED", false, true, "ر.س"], // a real project exists
  ])("currency %s + company %s (edited %s, project %s) -> %s", async (now, code, edited, real, want) => {
    const db = emptyCompany({ projects: real ? [project("p", [])] : [project("s", [], { isSample: true })] });
    db.settings.currency = now;
    if (edited) db.settings.currencyEdited = true;
    await start(db);
    adoptCompanyCurrency(code);
    expect(current().settings.currency).toBe(want);
  });

  it("clears the samples and every price left without its item", async () => {
    await start(emptyCompany({
      items: [{ id: "s", isSample: true, code: "", division: "", category: "", name: "", spec: "", unit: "" }, { id: "u", code: "", division: "", category: "", name: "", spec: "", unit: "" }],
      prices: [
        { id: "1", itemId: "s", source: "", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "" },
        { id: "2", itemId: "u", isSample: true, source: "", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "" },
        { id: "3", itemId: "u", source: "", covers: "labor", price: 1, includesVat: false, date: "", city: "", note: "" },
      ],
      projects: [project("s", [], { isSample: true }), project("u", [])],
    }));
    clearSamples();
    expect(current().items.map((i) => i.id)).toEqual(["u"]);
    expect(current().prices.map((p) => p.id)).toEqual(["3"]);
    expect(current().projects.map((p) => p.id)).toEqual(["u"]);
  });

  it("a restored backup without resources does not keep today's resources", async () => {
    const stage = { status: "ready" as const, version: 3 };
    await start(emptyCompany({ resources: [{ id: "today" }], projects: [project("old", [line("a")], { qtyStage: stage })] }));
    replaceAll({ version: 1, settings: { companyName: "أمس", designSeeded: true }, parties: [], items: [], prices: [], projects: [project("old", [], { qtyStage: stage })] });
    expect(P().qtyStage!.status).toBe("ready"); // restored as it was
    expect(current().resources).toBeUndefined();
    expect(current().settings.companyName).toBe("أمس");
    expect(current().settings.vatPct).toBe(15); // repaired like a load
    expect(current().projects.map((p) => p.id)).toEqual(["old"]);
  });

  it("refuses a damaged backup and keeps today's tree", async () => {
    await start(emptyCompany({ projects: [project("p", [])] }));
    expect(() => replaceAll({ version: 1, projects: {} })).toThrow();
    expect(P().id).toBe("p");
  });

  it("learns trades and drawing codes, newest last", async () => {
    await start(emptyCompany());
    learnTenderTrades([["a", "concrete"], ["b", "steel"]]);
    learnTenderTrades([["a", "masonry"], ["b", null]]);
    expect(current().settings.tenderTrades).toEqual({ a: "masonry" });
    learnDwgCodes([["D1", "باب"], ["W1", "نافذة"]]);
    learnDwgCodes([["D1", "باب خشب"]]);
    expect(current().settings.dwgLearn).toEqual([["W1", "نافذة"], ["D1", "باب خشب"]]);
  });

  it("prices a project's percentages from the company only when they are null", async () => {
    await start(emptyCompany({ projects: [project("n", []), project("z", [], { overheadPct: 0 })] }));
    const [n, z] = current().projects;
    expect(projectPct(current(), n!, "overheadPct")).toBe(8);
    expect(projectPct(current(), z!, "overheadPct")).toBe(0);
  });
});

describe("learning from saved lines", () => {
  const item = { id: "i", code: "", division: "architectural", category: "", name: "باب خشب داخلي", spec: "", unit: "عدد" };
  const priced = { materials: 900, labor: 0, equipment: 0, subcontract: 0 };

  it("a learnt alias matches the same text with its code later, with score 1", async () => {
    await start(emptyCompany({ items: [item], projects: [project("p", [])] }));
    saveLine("p", line("a", { description: "D02 باب غرفة نوم مقاس 90", unit: "عدد", itemId: "i", rates: priced }));
    expect(current().items[0]!.aliases).toEqual(["باب غرفه نوم مقاس 90"]);
    const [best] = matchItems("d07 باب غرفة نوم مقاس ٩٠", "عدد", current().items);
    expect(best).toMatchObject({ score: 1 });
    expect(best!.item.id).toBe("i");
  });

  it("samples and unpriced lines teach nothing; at most 40 aliases are kept", async () => {
    const many = { ...item, aliases: Array.from({ length: 40 }, (_, i) => "اسم " + i) };
    await start(emptyCompany({ items: [many], projects: [project("s", [], { isSample: true }), project("p", [])] }));
    saveLine("s", line("a", { description: "نص جديد", itemId: "i", rates: priced }));
    saveLine("p", line("b", { description: "نص ثان", itemId: "i" }));
    expect(current().items[0]!.aliases).toHaveLength(40);
    saveLine("p", line("c", { description: "نص ثالث", itemId: "i", rates: priced }));
    const aliases = current().items[0]!.aliases!;
    expect(aliases).toHaveLength(40);
    expect(aliases[0]).toBe("اسم 1");
    expect(aliases.at(-1)).toBe("نص ثالث");
  });

  it("keeping a market estimate's middle price records it in the library", async () => {
    await start(emptyCompany({ items: [item], projects: [project("p", [line("a", { itemId: "i", unit: "عدد" }), line("b", { itemId: "i", unit: "عدد" })])] }));
    addMarketEstimates("p", [
      { id: "a", covers: "materials", low: 800, mid: 950.004, high: 1100 },
      { id: "b", covers: "materials", low: 800, mid: 950, high: 1100 },
    ]);
    expect(P().lines[0]!.marketRef).toMatchObject({ pending: true, estimated: true, forDesc: "بند a", city: "الرياض" });
    saveLine("p", { ...P().lines[0]!, rates: { ...priced, materials: 950 } });
    saveLine("p", { ...P().lines[1]!, rates: { ...priced, materials: 940 } });
    expect(current().prices.map((p) => [p.source, p.price])).toEqual([["market", 950.004]]);
    expect(P().lines[0]!.rateSources).toEqual({ materials: current().prices[0]!.id });
    expect(P().lines[0]).not.toHaveProperty("marketRef");
    expect(P().lines[1]!.marketRef).toBeDefined();
  });

  it("prices taught by a priced bill become items and prices, and the lines point at them", async () => {
    await start(emptyCompany({ items: [item], projects: [project("p", [line("a"), line("b")], { name: " برج ", city: "جدة" })] }));
    learnQuotePrices("p", {
      newItems: [{ code: "K1", division: "finishes", name: "بلاط", unit: "م²", rates: { materials: 40, labor: 15 }, lineIds: ["a"] }],
      updates: [{ itemId: "i", covers: "labor", price: 70, lineIds: ["b"] }],
    });
    const db = current();
    expect(db.items).toHaveLength(2);
    const fresh = db.items[1]!;
    expect(fresh).toMatchObject({ code: "K1", division: "finishes", category: "", spec: "", name: "بلاط" });
    expect(db.prices.map((p) => [p.itemId, p.covers, p.price, p.source, p.city, p.fromProject])).toEqual([
      [fresh.id, "materials", 40, "catalog", "جدة", "برج"],
      [fresh.id, "labor", 15, "catalog", "جدة", "برج"],
      ["i", "labor", 70, "catalog", "جدة", "برج"],
    ]);
    expect(P().lines[0]).toMatchObject({ itemId: fresh.id, rateSources: { materials: db.prices[0]!.id, labor: db.prices[1]!.id } });
    expect(P().lines[1]).toMatchObject({ itemId: "i", rateSources: { labor: db.prices[2]!.id } });
  });
});

describe("accepting an analysis", () => {
  it("replaces lines of the same source, keeping their id and prices, and adds custom columns", async () => {
    const old = line("a", { srcKey: "ai:1", rates: { materials: 5, labor: 0, equipment: 0, subcontract: 0 }, itemId: "i", wastePct: 7, qty: 1 });
    await start(emptyCompany({ projects: [project("p", [old], { qtyStage: { status: "ready", version: 1 } })] }));
    applyAnalysis(P(), [line("x", { srcKey: "ai:1", qty: 9, rates: { materials: 1, labor: 2, equipment: 0, subcontract: 0 }, extra: { "c:lvl": "1" } }), line("y")], [], [], { id: "an1" });
    const p = P();
    expect(p.lines.map((l) => [l.id, l.qty, l.rates.materials, l.itemId, l.wastePct])).toEqual([
      ["a", 9, 5, "i", 7],
      ["y", 1, 0, undefined, undefined],
    ]);
    expect(p.qtyCols).toEqual([{ id: "c:lvl", name: "lvl" }]);
    expect(p.qtyStage!.status).toBe("draft");
    expect(p.lastAnalysis).toEqual({ id: "an1" });
  });

  it("adds a new project; with a quantity stage the incoming rates are dropped", async () => {
    const db = emptyCompany();
    db.settings.splitPricing = true;
    await start(db);
    applyAnalysis(project("n", []), [line("x", { rates: { materials: 3, labor: 0, equipment: 0, subcontract: 0 }, rateSources: { materials: "q" } })], [], []);
    expect(P().qtyStage).toEqual({ status: "draft", version: 0 });
    expect(P().lines[0]!.rates.materials).toBe(0);
    expect(P().lines[0]).not.toHaveProperty("rateSources");
  });
});

describe("drawings", () => {
  it("adding a drawing again keeps the user's rename, its copy and its place in the revision chain", async () => {
    await start(emptyCompany({ projects: [project("p", [], { drawings: [{ key: "k1", path: "/a.pdf", name: "مسقط", renamed: true, prev: "k0", copy: "/c/a.pdf", copySize: 10 }, { key: "k2", path: "/b.pdf", name: "b" }] })] }));
    removeDrawing("p", "k2");
    expect(P().droppedDrawings).toEqual(["k2"]);
    addDrawing("p", { key: "k2", path: "/b.pdf", name: "b" });
    addDrawing("p", { key: "k1", path: "/a.pdf", name: "a.pdf" });
    expect(P().drawings).toEqual([
      { key: "k1", path: "/a.pdf", name: "مسقط", renamed: true, prev: "k0", copy: "/c/a.pdf", copySize: 10 },
      { key: "k2", path: "/b.pdf", name: "b" },
    ]);
    expect(P().droppedDrawings).toEqual([]);
    renameDrawing("p", "k2", "   ");
    expect(P().drawings![1]!.name).toBe("b");
  });

  it("a new version at the path of a replaced one is added beside it, not over it", async () => {
    await start(emptyCompany({ projects: [project("p", [], { drawings: [{ key: "k1", path: "/a.pdf", name: "a", replaced: true, copy: "/c/a.pdf", copySize: 10 }] })] }));
    addDrawing("p", { key: "k2", path: "/a.pdf", name: "a" });
    expect(P().drawings).toEqual([
      { key: "k2", path: "/a.pdf", name: "a" },
      { key: "k1", path: "/a.pdf", name: "a", replaced: true, copy: "/c/a.pdf", copySize: 10 },
    ]);
  });

  it("a revision takes over the take-off lines and skipped rows of the drawing it revises", async () => {
    await start(emptyCompany({ projects: [project("p", [line("a", { srcKey: "tk:k1:5" }), line("b", { srcKey: "tk:k10:5" })], {
      tkSkip: ["tk:k1:6"],
      drawings: [{ key: "k2", path: "", name: "" }, { key: "k1", path: "", name: "", prev: "k0" }, { key: "k0", path: "", name: "", copy: "/c", copySize: 1 }],
    })] }));
    reviseDrawing("p", "k1", "k2");
    expect(P().lines.map((l) => l.srcKey)).toEqual(["tk:k2:5", "tk:k10:5"]);
    expect(P().tkSkip).toEqual(["tk:k2:6"]);
    expect(P().drawings).toEqual([{ key: "k2", path: "", name: "", prev: "k1" }, { key: "k1", path: "", name: "", prev: "k0", replaced: true }, { key: "k0", path: "", name: "" }]);
    unskipTakeoff("p", "k2");
    expect(P().tkSkip).toEqual([]);
  });
});
