import { describe, expect, it } from "vitest";
import { line } from "../testLines";
import { applyEstimates, estimateCandidates, estimateMessage, estimateRequest, referencesOf, runEstimates, ESTIMATE_NOTE } from "./estimate";

const TODAY = new Date(2026, 11, 31, 12);
const no = () => false;

describe("which lines are estimated", () => {
  it("leaves out priced, design, blank, take-off-named, viewed and suggested lines", () => {
    const plain = line({}, { description: "سور بلوك" });
    const named = line({}, { description: "جدار", stdDesc: "جدار" });
    const namedEdited = line({}, { description: "جدار بلوك", stdDesc: "جدار", descEdited: true });
    const lines = [
      plain,
      line({ labor: 3 }, { description: "مسعّر" }),
      line({}, { description: "مخطط", division: "design" }),
      line({}, { description: " " }),
      named,
      namedEdited,
    ];
    expect(estimateCandidates(lines, no, no).map((l) => l.id)).toEqual([plain.id, namedEdited.id]);
    expect(estimateCandidates(lines, (l) => l.id === plain.id, no).map((l) => l.id)).toEqual([namedEdited.id]);
    expect(estimateCandidates(lines, no, (l) => l.id === namedEdited.id).map((l) => l.id)).toEqual([plain.id]);
  });

  it("caps description and spec in the request and names the two providers", () => {
    const l = line({}, { description: "و".repeat(400), spec: "م".repeat(150), proposedSpec: "س".repeat(150), unit: "م³" });
    const body = estimateRequest([l], "جدة", "ar");
    expect(body.city).toBe("جدة");
    expect(body.providers.length).toBe(2);
    expect(body.items[0].description.length).toBe(300);
    expect(body.items[0].spec.length).toBe(200);
    expect(body.items[0].spec.startsWith("س")).toBe(true);
  });
});

describe("combining the providers' answers", () => {
  const asked = new Set(["a", "b", "c"]);
  it.each([
    // [answers per provider for "a", expected mid, models]
    [[[100], [104], [110]], 104.67, { n: 3, agree: true }],
    [[[100], [200], [120]], 120, { n: 3, agree: false }],
    [[[90], [110]], 100, { n: 2, agree: true }],
  ])("provider answers %j give mid %d", (values, mid, models) => {
    const by_provider = values.map((vs) => vs.map((v) => ({ key: "a", mid: v, covers: "subcontract" })));
    const ref = referencesOf({ items: [], by_provider }, asked, "الرياض", TODAY).get("a")!;
    expect(ref.mid).toBe(mid);
    expect(ref.models).toEqual(models);
    expect(ref).toMatchObject({ covers: "subcontract", estimated: true, note: ESTIMATE_NOTE, date: "2026-12-31", city: "الرياض" });
  });

  it("one provider gives no models; a component outside the four is a complete price; foreign keys are dropped", () => {
    const refs = referencesOf(
      { items: [{ key: "a", value: 50, covers: "materials", date: "2026-11-02", currency: "SAR" }, { key: "b", value: 70, covers: "tools" }, { key: "zzz", value: 9 }, { key: "c", value: -3 }] },
      asked,
      "",
      TODAY,
    );
    expect(refs.get("a")).toMatchObject({ covers: "materials", mid: 50, date: "2026-11-02", currency: "SAR" });
    expect(refs.get("a")?.models).toBeUndefined();
    expect(refs.get("b")?.covers).toBe("subcontract");
    expect([...refs.keys()].sort()).toEqual(["a", "b"]);
  });
});

describe("an estimating run", () => {
  it("goes in batches of 25, keeps what came before a failure, and reports it", async () => {
    const lines = Array.from({ length: 60 }, (_, i) => line({}, { description: `بند ${i}` }));
    const sizes: number[] = [];
    let call = 0;
    const service = {
      async estimateMarket(body: unknown) {
        const items = (body as { items: { key: string }[] }).items;
        sizes.push(items.length);
        if (call++ === 1) throw new Error("down");
        return { items: items.map((i) => ({ key: i.key, mid: 10 })), by_provider: [items.map((i) => ({ key: i.key, mid: 10 })), items.map((i) => ({ key: i.key, mid: 30 }))] };
      },
    };
    const run = await runEstimates(service, lines, { city: "الرياض", lang: "ar", errorText: () => "تعذّر الاتصال", today: TODAY });
    expect(sizes).toEqual([25, 25]);
    expect(run.refs.size).toBe(25);
    expect(estimateMessage(run)).toBe(
      "قُدّر سعر 25 من 60 بنداً. بقي 35 دون تقدير، ويمكن تقديرها لاحقاً. 25 منها معلَّمة «راجعه» (تقدير غير متّسق): راجعها واعتمدها بنداً بنداً. تعذّر الاتصال",
    );
    // Lines priced or re-described meanwhile keep their state.
    const now = lines.slice(0, 3).map((l, i) => (i === 1 ? { ...l, rates: { ...l.rates, labor: 4 } } : i === 2 ? { ...l, description: "آخر" } : l));
    const applied = applyEstimates(now, lines, run.refs);
    expect(applied.map((l) => !!l.marketRef)).toEqual([true, false, false]);
    expect(applied[0].marketRef?.forDesc).toBe(lines[0].description);
  });
});
