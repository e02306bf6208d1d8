import { describe, expect, it } from "vitest";
import { line } from "../testLines";
import { item } from "../testDb";
import {
  applyLibraryAnswers,
  descKey,
  inBatches,
  matchCandidates,
  mergeRun,
  poolItems,
  readMatchAnswer,
  runLibraryMatch,
  STARTER_PREFIX,
  type StarterItem,
} from "./match";

const LIBRARY = [
  item("i-paint", "دهان حوائط داخلي بلاستيك", "م²"),
  item("i-tile", "بلاط بورسلان أرضيات 60×60", "م²"),
  item("i-block", "بلوك خرساني مفرغ 20 سم", "م²"),
];

const STARTER: StarterItem[] = [
  { code: "WP-001", ar: "عزل مائي للأسطح بالبيتومين", en: "Bitumen roof waterproofing", unit: "م²", scope: "SI", ref: { low: 40, mid: 48, high: 55, date: "2026-10-01", sources: 3 } },
  { code: "PT-009", ar: "دهان واجهات خارجي", en: "External paint", unit: "م²", scope: "S" },
];

const errorOf = (e: unknown) => (e && typeof e === "object" ? (e as { code: string; message: string }) : { code: "", message: String(e) });

describe("which lines go to the matcher", () => {
  it("takes unpriced described lines whose match is missing or made for another text", () => {
    const fresh = line({}, { description: "دهان حوائط" });
    const stale = line({}, { description: "بلاط أرضيات", libMatch: { key: descKey({ description: "بلاط قديم" }), item: null } });
    const current = line({}, { description: "بلوك", libMatch: { key: descKey({ description: "بلوك" }), item: "i-block" } });
    const priced = line({ materials: 5 }, { description: "دهان" });
    const blank = line({}, { description: "  " });
    expect(matchCandidates([fresh, stale, current, priced, blank]).map((l) => l.id)).toEqual([fresh.id, stale.id]);
  });

  it("cuts batches at 30 items and at the character limit, keeping the order", () => {
    const many = Array.from({ length: 65 }, (_, i) => i);
    expect(inBatches(many, 30, 1e9, () => 1).map((b) => b.length)).toEqual([30, 30, 5]);
    // Items of 200k characters: two fit under 560k, the third opens a new batch.
    expect(inBatches([1, 2, 3, 4, 5], 30, 560_000, () => 200_000)).toEqual([[1, 2], [3, 4], [5]]);
    // One item over the limit still goes, alone.
    expect(inBatches([1, 2], 30, 10, (x) => (x === 1 ? 50 : 1))).toEqual([[1], [2]]);
  });
});

describe("reading answers", () => {
  it("keeps only asked keys and offered items, once each, with the reason capped", () => {
    const l1 = line({}, { description: "دهان حوائط داخلي" });
    const l2 = line({}, { description: "بلاط بورسلان" });
    const batch = poolItems([l1, l2], LIBRARY);
    expect(batch.map((b) => b.key)).toEqual([l1.id, l2.id]);
    const got = readMatchAnswer(
      {
        items: [
          { key: l1.id, item: "i-paint", conf: "high", why: "x".repeat(400) },
          { key: l1.id, item: "i-tile", conf: "high" },
          { key: l2.id, item: "not-offered", conf: "high" },
          { key: "someone-else", item: "i-paint" },
          "junk",
        ],
      },
      batch,
    );
    expect(got.map((a) => [a.key, a.item, a.conf, a.why.length])).toEqual([
      [l1.id, "i-paint", "high", 160],
      [l2.id, null, "high", 0],
    ]);
  });
});

describe("a matching run", () => {
  it("stores company matches for the current text, sends the rest to the starter library as market references", async () => {
    const paint = line({}, { description: "دهان حوائط داخلي بلاستيك" });
    const roof = line({}, { description: "عزل مائي للأسطح" });
    const bodies: { items: { key: string; candidates: { id: string }[] }[] }[] = [];
    const service = {
      async libraryMatch(body: unknown) {
        const b = body as (typeof bodies)[number];
        bodies.push(b);
        return {
          items: b.items.map((it) => ({ key: it.key, item: it.candidates[0].id.startsWith(STARTER_PREFIX) || it.key === paint.id ? it.candidates[0].id : null, conf: "high" })),
        };
      },
    };
    const run = await runLibraryMatch(service, [paint, roof], [paint, roof], { lang: "ar", library: LIBRARY, starter: STARTER, errorOf });
    expect(run.error).toBeUndefined();
    const [p, r] = run.lines;
    expect(p.libMatch).toEqual({ key: descKey(paint), item: "i-paint", conf: "high", why: "" });
    expect(r.libMatch?.item ?? null).toBeNull();
    // Only the starter item with a market range takes part; its scope SI is a complete price.
    expect(bodies[1].items.map((i) => i.candidates.map((c) => c.id))).toEqual([[STARTER_PREFIX + "WP-001"]]);
    expect(r.marketRef).toMatchObject({ covers: "subcontract", low: 40, mid: 48, high: 55, ref: true, refCode: "WP-001", date: "2026-10-01" });
    expect(run.tally).toEqual({ high: 1, other: 0, unmatched: 0, starter: 1 });
  });

  it("a failure keeps what was answered and reports the rest, by kind of failure", async () => {
    const lines = Array.from({ length: 35 }, (_, i) => line({}, { description: `دهان حوائط داخلي ${i}` }));
    let calls = 0;
    const failing = (code: string) => ({
      async libraryMatch(body: unknown) {
        if (calls++ === 1) throw { code, message: "الخادم مشغول" };
        return { items: (body as { items: { key: string }[] }).items.map((i) => ({ key: i.key, item: "i-paint", conf: "low" })) };
      },
    });
    calls = 0;
    const offline = await runLibraryMatch(failing("offline"), lines, lines, { lang: "ar", library: LIBRARY, starter: [], errorOf });
    expect(offline.lines.filter((l) => l.libMatch).length).toBe(30);
    expect(offline.error).toBe("انقطع الاتصال قبل أن تكتمل المطابقة مع مكتبتك. البنود الباقية (5) تُطابَق حين يعود الاتصال.");
    calls = 0;
    const other = await runLibraryMatch(failing("busy"), lines, lines, { lang: "ar", library: LIBRARY, starter: [], errorOf });
    expect(other.error).toBe("لم تكتمل مطابقة 5 بنود: الخادم مشغول. طابقها بزر «طابق مع مكتبتك»، أو سعّرها بتقدير AI أو يدوياً.");
    // The unanswered lines are still candidates for the next run.
    expect(matchCandidates(other.lines).length).toBe(5);
  });

  it("an edit while the service answered keeps the edit, and the edited text is matched again", () => {
    const a = line({}, { description: "دهان حوائط" });
    const matched = applyLibraryAnswers([a], [{ key: a.id, item: "i-paint", conf: "high", why: "" }]);
    const edited = { ...a, description: "دهان واجهات" };
    expect(mergeRun([edited], [a], matched)).toEqual([edited]);
    expect(mergeRun([a], [a], matched)[0].libMatch?.item).toBe("i-paint");
    // A stored match becomes stale when the description changes.
    expect(matchCandidates([{ ...matched[0], description: "دهان واجهات" }]).length).toBe(1);
  });
});
