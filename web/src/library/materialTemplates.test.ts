import { describe, expect, it } from "vitest";
import {
  BUILTIN_IDS, calculatorTemplates, deleteTemplate, hideBuiltin, keywordList, materialTemplates, MATERIAL_TEMPLATES_KEY,
  restoreBuiltin, saveTemplate, templateFits, type MaterialTemplate,
} from "./materialTemplates";
import { startMaterialRows } from "../pricing/calculators";
import type { Line, Settings } from "../pricing/model";

const base: Settings = { vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90, currency: "ر.س", materialPrices: { "لاصق رخام": 2 } };
const fit = (s: Record<string, unknown>, d: string) => materialTemplates(s).filter((t) => templateFits(t, d)).map((t) => t.id);

describe("material templates", () => {
  it.each([
    ["وزرة رخام ارتفاع 10 سم", ["skirting", "marble"]],
    ["توريد وتركيب نعلة", ["skirting"]],
    ["Granite flooring", ["marble"]],
    ["دهان خارجي للواجهات", ["paint-ext", "paint"]],
    ["قواطع جبس بورد", ["gypsum-board"]],
    ["مباني بلوك 20 سم", ["masonry"]],
    ["خرسانة مسلحة للقواعد", ["concrete"]],
    ["حفر وردم", []],
  ])("built-ins fitting %s", (d, ids) => {
    expect(fit(base, d)).toEqual(ids);
  });

  it("own templates come first and fit by any normalised keyword", () => {
    const own: MaterialTemplate = { id: "o1", label: "عزل", unit: "م²", keywords: "عزل مائي، Membrane\nبيتومين", rows: [{ name: "لفائف", unit: "م²", per: 1.1 }], builtin: false, edited: false };
    const s = saveTemplate(base, own);
    expect(keywordList(own.keywords)).toEqual(["عزل مائي", "membrane", "بيتومين"]);
    expect(materialTemplates(s)[0]!.id).toBe("o1");
    expect(fit(s, "عزل مائى للأسطح")).toEqual(["o1"]);
    expect(fit(s, "MEMBRANE sheets")).toEqual(["o1"]);
    expect(materialTemplates(deleteTemplate(s, "o1")).some((t) => t.id === "o1")).toBe(false);
  });

  it("an edit replaces its built-in in place; hiding removes it; restoring brings the original back", () => {
    const marble = materialTemplates(base).find((t) => t.id === "marble")!;
    const edited = saveTemplate(base, { ...marble, label: "رخام خاص", rows: [{ name: "رخام", unit: "م²", per: 1.1 }] });
    const list = materialTemplates(edited);
    expect(list.map((t) => t.id)).toEqual(BUILTIN_IDS.map((id) => (id === "marble" ? "b:marble" : id)));
    expect(list.find((t) => t.id === "b:marble")).toMatchObject({ label: "رخام خاص", edited: true, builtin: false });
    expect(fit(edited, "رخام كرارا")).toEqual(["b:marble"]);

    const hidden = hideBuiltin(edited, "marble");
    expect(materialTemplates(hidden).some((t) => t.id.endsWith("marble"))).toBe(false);
    const back = restoreBuiltin(hidden, "marble");
    expect(materialTemplates(back).find((t) => t.id === "marble")!.label).toBe("رخام وجرانيت");
    expect(back[MATERIAL_TEMPLATES_KEY]).toEqual([]);
  });

  it("stored entries of the wrong shape are dropped", () => {
    const s = { ...base, [MATERIAL_TEMPLATES_KEY]: [null, 5, { id: "" }, { id: "x", label: 3, rows: [{ name: "a", per: "z" }] }, { id: "x" }] };
    const own = materialTemplates(s).filter((t) => !t.builtin);
    expect(own).toEqual([{ id: "x", label: "", unit: "م²", keywords: "", rows: [{ name: "a", unit: "", per: 0 }], builtin: false, edited: false, hidden: false }]);
  });

  it("the calculator starts from the fitting template of the line's unit, with remembered prices", () => {
    const line = { id: "l", division: "finishes", description: "وزرة رخام", unit: "م²", qty: 1, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } } as Line;
    const rows = startMaterialRows(line, calculatorTemplates(base), base);
    expect(rows.map((x) => [x.name, x.per, x.price])).toEqual([["رخام", 1, 0], ["لاصق رخام", 6, 2], ["مادة ترويب", 0.3, 0]]);
  });
});
