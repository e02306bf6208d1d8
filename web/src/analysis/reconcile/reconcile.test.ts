import { describe, expect, it } from "vitest";
import { parseManifest, type AnalysisResult, type ResultItem } from "../model/manifest";
import { foldComponents, normaliseCode } from "./components";
import { mergeResults, mergeRooms, providerRank } from "./merge";
import { pairDuplicates, type SourcedRow } from "./pairs";
import { sameWork, wordsOf } from "./score";

type Raw = { d: string; u?: string; q?: number | null; code?: string; zone?: string; key?: string; spec?: string; component?: { parent_code: string } };
const raw = (x: Raw) => ({
  key: x.key, zone: x.zone,
  proposed: { description: x.d, unit: x.u ?? "م²", qty: x.q ?? null, code: x.code ?? "", spec: x.spec ?? "", component: x.component },
});
const result = (provider: string, items: Raw[], extra: Record<string, unknown> = {}): AnalysisResult =>
  parseManifest({ provider, items: items.map(raw), ...extra });
const item = (x: Raw): ResultItem => result("p", [x]).items[0]!;

describe("same-work score", () => {
  it.each([
    ["door tags D1 and D2 never merge", { d: "باب خشب D1", u: "عدد" }, { d: "باب خشب D2", u: "عدد" }, 0],
    ["D1 and D-1 are one tag", { d: "باب خشب D1", u: "عدد" }, { d: "باب D-1 خشب زان", u: "عدد" }, 1],
    ["floor tiles and ceiling boards", { d: "بلاط بورسلين أرضيات الصالة" }, { d: "ألواح جبس سقف الصالة" }, 0],
    ["different units", { d: "دهان حوائط", u: "م²" }, { d: "دهان حوائط", u: "م.ط" }, 0],
    ["one dedupe key", { d: "أ" }, { d: "ب" }, 1],
    ["different rooms", { d: "دهان حوائط", zone: "غرفة النوم" }, { d: "دهان حوائط", zone: "المطبخ" }, 0],
  ])("%s", (name, a, b, want) => {
    const x = item(a), y = item(b);
    if (name === "one dedupe key") x.dedupeKey = y.dedupeKey = "k1";
    expect(sameWork(x, y)).toBe(want);
  });

  it("reads plural and variant forms as one word and drops stop words", () => {
    expect([...wordsOf("شبابيك الألمنيوم مع الزجاج")]).toEqual(["نافذه", "المنيوم", "زجاج"]);
    expect(wordsOf("نوافذ").has("نافذه")).toBe(true);
    expect(wordsOf("جدران").has("حائط")).toBe(true);
    // similar zones: at least half of the smaller zone's words in the other
    expect(sameWork(item({ d: "دهان حوائط", zone: "منطقة 2 الاستقبال" }), item({ d: "دهان حوائط", zone: "الاستقبال الرئيسي" }))).toBeGreaterThan(0.45);
  });
});

describe("merging the readings of two models", () => {
  it.each([
    [100, 104, "agreed", 0.95, true, false, ""],
    [100, 106, "differed", 0.4, false, true, "6٪"],
  ])("%d and %d read for one item: %s", (a, b, kind, conf, confirmed, review, pct) => {
    const m = mergeResults([result("openai-gpt", [{ d: "دهان حوائط داخلية", q: a }]), result("anthropic-claude", [{ d: "دهان الحوائط الداخلية", q: b }])]);
    expect(m.items).toHaveLength(1);
    expect(m.vote).toMatchObject({ [kind]: 1, single: 0 });
    const basis = m.items[0]!.basis;
    expect(basis.confidence).toBe(conf);
    expect([basis.confirmed, basis.review]).toEqual([confirmed, review]);
    expect(basis.text).toContain(pct);
    expect(m.items[0]!.proposed.qty).toBe(a);
    expect(basis.sources).toEqual(["openai-gpt", "anthropic-claude"]);
  });

  it("orders models by preference, keeps single and one-quantity items with their marks, and merges rooms and trades", () => {
    const second = result("anthropic-claude", [
      { d: "دهان حوائط", q: 50 }, { d: "مغاسل رخام", u: "عدد", q: 3 }, { d: "سقف جبس معلق", q: null },
    ], { trades: [{ id: "finishes" }, { id: "mep" }], room: { area: 20, perimeter: 18 }, zone_name: "" });
    const first = result("openai-gpt", [{ d: "دهان حوائط", q: 50 }, { d: "سقف جبس معلق", q: 22, key: "c1" }], {
      trades: [{ id: "finishes" }], room: { area: 22, height: 3 }, zone_name: "الصالة",
    });
    const m = mergeResults([second, first]);
    expect(providerRank("OpenAI-4o")).toBe(0);
    expect(m.provider).toBe("openai-gpt + anthropic-claude");
    expect(m.vote).toEqual({ providers: ["openai-gpt", "anthropic-claude"], agreed: 1, close: 1, differed: 0, single: 1 });
    const basin = m.items.find((i) => i.proposed.description === "مغاسل رخام")!;
    expect(basin.key).toMatch(/^v2-/);
    expect(basin.basis.confidence).toBeLessThanOrEqual(0.5);
    expect(basin.basis.text.startsWith("ذكره نموذج واحد فقط.")).toBe(true);
    const ceiling = m.items.find((i) => i.key === "c1")!;
    expect(ceiling.proposed.qty).toBe(22);
    expect(ceiling.basis.text).toContain("كميته من نموذج واحد فقط.");
    expect(m.trades.map((t) => t.id)).toEqual(["finishes", "mep"]);
    expect(m.zone_name).toBe("الصالة");
    expect(m.room).toEqual({ area: 22, height: 3, perimeter: 18, disagree: ["area"], alt: { area: [22, 20] } });
  });

  it("a single reading gets no vote summary", () => {
    const one = result("openai", [{ d: "دهان", q: 1 }]);
    expect(mergeResults([one])).toBe(one);
    expect(mergeResults([one]).vote).toBeUndefined();
  });

  it("room measures within 5 % do not disagree; a missing one is filled", () => {
    expect(mergeRooms({ area: 100, pages: [1] }, { area: 104, height: 3, pages: [2] })).toEqual({ area: 100, height: 3, pages: [1, 2] });
  });
});

describe("component items", () => {
  it("ten components of one parent show eight in the spec and the count of the rest", () => {
    const comps: Raw[] = Array.from({ length: 10 }, (_, i) => ({ d: `مكون ${i + 1}`, u: "عدد", q: i + 0.555, component: { parent_code: "item-07" } }));
    const out = foldComponents(result("p", [{ d: "وحدة مطبخ", u: "عدد", q: 1, code: "7", spec: "خشب" }, ...comps]).items);
    expect(out).toHaveLength(1);
    const spec = out[0]!.proposed.spec;
    expect(spec.startsWith("خشب. يشمل للوحدة الواحدة: مكون 1 0.56 عدد، مكون 2 1.56 عدد")).toBe(true);
    expect(spec.endsWith("مكون 8 7.56 عدد و2")).toBe(true);
    expect(out[0]!.basis.text).toContain("10");
  });

  it("a component without its parent stays, unmarked and flagged for review", () => {
    const out = foldComponents(result("p", [{ d: "مقبض", u: "عدد", component: { parent_code: "X9" } }]).items);
    expect(out[0]!.component).toBeUndefined();
    expect(out[0]!.basis.review).toBe(true);
    expect(out[0]!.basis.text).toMatch(/^مكوّن لم يُعثر/);
  });

  it.each([["ITEM-07", "7"], [" items_12 ", "12"], ["a-1", "A-1"], ["007", "7"]])("code %j reads as %j", (c, want) => expect(normaliseCode(c)).toBe(want));
});

describe("pairing duplicates in one list", () => {
  const row = (key: string, source: string, x: Raw): SourcedRow => {
    const it = item({ ...x, key });
    return { key, source, qty: it.proposed.qty, unit: it.proposed.unit, spec: it.proposed.spec, description: it.proposed.description, item: it };
  };
  it("pairs close quantities of one work across sources, the trusted source first, and leaves unrelated rows alone", () => {
    const rows = [
      row("a", "anthropic", { d: "دهان حوائط داخلية", q: 100 }),
      row("b", "openai", { d: "دهان الحوائط الداخلية", q: 103 }),
      row("c", "anthropic", { d: "باب خشب D1", u: "عدد", q: 4 }),
      row("d", "openai", { d: "مغسلة رخام", u: "عدد", q: 4 }),
      row("e", "openai", { d: "بلاط أرضيات", q: 30 }),
      row("f", "anthropic", { d: "بلاط أرضيات", q: 10 }),
    ];
    const out = pairDuplicates(rows);
    expect(out.map((r) => r.key)).toEqual(["b", "c", "d", "e", "f"]);
    const kept = out[0]!;
    expect(kept.qty).toBe(103);
    expect(kept.item.basis.text).toContain("اتفقت النماذج (");
    expect(kept.item.basis.confidence).toBe(0.9);
    expect(kept.item.basis.sources).toEqual(expect.arrayContaining(["openai", "anthropic"]));
  });

  it("quantities more than 5 % apart are kept for review", () => {
    const out = pairDuplicates([row("a", "openai", { d: "دهان حوائط", q: 100 }), row("b", "table", { d: "دهان حوائط", q: 80 })]);
    expect(out).toHaveLength(1);
    expect(out[0]!.item.basis).toMatchObject({ confidence: 0.4, review: true });
    expect(out[0]!.item.basis.text).toMatch(/^راجع: الكمية 100 و80/);
  });
});
