import { afterEach, describe, expect, it, vi } from "vitest";
import { learnedKey } from "../boq/assign";
import { learnTenderTrades } from "../data/actions/library";
import { load, resetForTests } from "../data/store";
import { emptyCompany, memoryBackend } from "../data/testing";
import { commitImport, learnedTrades, prepareImport, withTrades } from "./importBills";
import { learnedPairs } from "./split/learn";
import { loadTender, saveTender } from "./store";

const CSV = [
  "م,الوصف,الوحدة,الكمية,السعر",
  "03 00 00,الخرسانة,,,",
  "03 30 00,خرسانة مسلحة للأساسات,م3,120,",
  "03 20 00,حديد تسليح,طن,14,",
  "26 00 00,الأعمال الكهربائية,,,",
  "26 24 16,لوحة توزيع رئيسية,عدد,2,",
].join("\n");

function deps(files: Record<string, string>) {
  const data = new Map<string, string>();
  return {
    data,
    readBytes: vi.fn(async (f: { name: string }) => {
      if (!(f.name in files)) throw { code: "gone", message: "الملف غير موجود" };
      return new TextEncoder().encode(files[f.name]);
    }),
    store: {
      load: vi.fn(async (k: string) => data.get(k) ?? null),
      save: vi.fn(async (k: string, json: string) => (data.set(k, json), null)),
    },
    now: () => new Date("2026-05-01T10:00:00Z"),
  };
}

describe("importing bill files", () => {
  it("reads a CSV bill, saves nothing until committed, and keeps references on a second read", async () => {
    const d = deps({ "boq.csv": CSV, "notes.docx": "x" });
    const prepared = await prepareImport(d, "proj-1", [{ name: "boq.csv" }, { name: "notes.docx" }, { name: "lost.csv" }]);
    expect(prepared.failed.map((f) => f.name)).toEqual(["notes.docx", "lost.csv"]);
    expect(prepared.result.added).toBe(3);
    expect(prepared.doc.rows.map((r) => r.ref)).toEqual(["J-00001", "J-00002", "J-00003"]);
    expect(["csi", "other"]).toContain(prepared.detected);
    expect(d.store.save).not.toHaveBeenCalled();
    await commitImport(d, "proj-1", prepared.doc, "csi");
    const saved = await loadTender(d.store, "proj-1");
    expect(saved?.numbering).toBe("csi");
    expect(saved?.rows).toHaveLength(3);
    const again = await prepareImport(d, "proj-1", [{ name: "boq.csv" }]);
    expect([again.result.added, again.result.kept]).toEqual([0, 3]);
    expect(again.doc.numbering).toBe("csi");
  });
});

describe("trades on import", () => {
  it("treats a numbering not yet chosen as the company's own, as the screen says", async () => {
    // Headings coded as CSI divisions over rows whose words say nothing.
    const bill = ["م,الوصف,الوحدة,الكمية", "03,الخرسانة,,", "1,بند أول,م3,120", "2,بند ثان,طن,14", "26,الأعمال الكهربائية,,", "1,بند ثالث,عدد,2"].join("\n");
    const d = deps({ "b.csv": bill });
    const prepared = await prepareImport(d, "proj-n", [{ name: "b.csv" }]);
    expect(prepared.detected).toBe("csi");
    const rules = (doc: { rows: { id?: unknown }[]; assign: Record<string, { rule?: unknown }> }) => doc.rows.map((r) => String(doc.assign[r.id as string]?.rule ?? ""));
    const unchosen = rules(await commitImport(d, "proj-n", prepared.doc));
    const other = rules(await commitImport(d, "proj-n", prepared.doc, "other"));
    const csi = rules(await commitImport(d, "proj-n", prepared.doc, "csi"));
    expect(unchosen).toEqual(other);
    expect(csi).not.toEqual(other);
  });

  it("gives every item row its trade when committed, and keeps the user's own mark", async () => {
    const d = deps({ "boq.csv": CSV });
    const prepared = await prepareImport(d, "proj-2", [{ name: "boq.csv" }]);
    const saved = await commitImport(d, "proj-2", prepared.doc, "csi");
    const trades = saved.rows.map((r) => saved.assign[r.id as string]?.trade);
    expect(trades.every((t) => typeof t === "string" && t !== "")).toBe(true);
    expect(new Set(trades).size).toBeGreaterThan(1);
    const first = saved.rows[0].id as string;
    const marked = { ...saved, assign: { ...saved.assign, [first]: { trade: "paint", src: "user", conf: "user" } } };
    const again = await commitImport(d, "proj-2", marked);
    expect(again.assign[first]).toMatchObject({ trade: "paint", src: "user" });
    expect((await loadTender(d.store, "proj-2"))?.assign[first]).toMatchObject({ trade: "paint", src: "user" });
  });
});

describe("the learned trade map on import", () => {
  afterEach(() => resetForTests());
  const ODD = ["م,الوصف,الوحدة,الكمية", "1,قطع ويدجت مخصصة للواجهة,عدد,4", "2,خرسانة مسلحة للأعمدة,م3,12"].join("\n");
  const UNDER_HEADING = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,قطع ويدجت مخصصة للواجهة,عدد,4"].join("\n");

  it("gives a row the trade the user taught on the split screen, and only where nothing nearer decides", async () => {
    await load(memoryBackend(emptyCompany()));
    const d = deps({ "a.csv": ODD, "b.csv": ODD, "c.csv": UNDER_HEADING });
    const first = await commitImport(d, "pa", (await prepareImport(d, "pa", [{ name: "a.csv" }])).doc);
    const odd = String(first.rows[0].id);
    expect(first.assign[odd]).toMatchObject({ trade: null });

    // The user marks the row on the split screen; the difference teaches the learned map.
    const marked = { ...first, assign: { ...first.assign, [odd]: { trade: "facade", src: "user", conf: "manual" } } };
    const pairs = learnedPairs(first, marked, {});
    expect(pairs).toEqual([[learnedKey("قطع ويدجت مخصصة للواجهة"), "facade"]]);
    learnTenderTrades(pairs);

    const cases: [string, string, Record<string, unknown>][] = [
      ["b.csv", "a new bill with the same row", { trade: "facade", src: "rule", rule: "learn" }],
      // A heading whose words give one trade still decides; the learned trade is told as a conflict.
      ["c.csv", "the row under a concrete heading", { trade: "conc", conf: "confirmed", conflict: expect.arrayContaining(["facade"]) }],
    ];
    for (const [file, what, want] of cases) {
      const saved = await commitImport(d, `p-${file}`, (await prepareImport(d, `p-${file}`, [{ name: file }])).doc);
      const row = saved.rows.find((r) => r.text === "قطع ويدجت مخصصة للواجهة")!;
      expect(saved.assign[String(row.id)], what).toMatchObject(want);
    }
    // Forgetting the key gives the row back to its own words.
    learnTenderTrades([[pairs[0][0], null]]);
    const again = await commitImport(d, "p-b.csv", (await prepareImport(d, "p-b.csv", [{ name: "b.csv" }])).doc);
    expect(again.assign[String(again.rows[0].id)]).toMatchObject({ trade: null });
  });

  it("applies a map given to it over the company's, and ignores one that is not a map of trade ids", async () => {
    const d = deps({ "a.csv": ODD });
    const doc = (await prepareImport(d, "pz", [{ name: "a.csv" }])).doc;
    const key = learnedKey("قطع ويدجت مخصصة للواجهة");
    expect(withTrades(doc, new Map([[key, "paint"]])).assign[String(doc.rows[0].id)]).toMatchObject({ trade: "paint", rule: "learn" });
    expect(learnedTrades({ tenderTrades: { [key]: "paint", bad: 3 } })).toEqual(new Map([[key, "paint"]]));
    for (const junk of [null, [], "x", { tenderTrades: [[key, "paint"]] }]) expect(learnedTrades(junk as never).size).toBe(0);
    // A trade that is no longer in the list is not given.
    expect(withTrades(doc, new Map([[key, "nosuch"]])).assign[String(doc.rows[0].id)]).toMatchObject({ trade: null });
  });
});

describe("reading a bill file again", () => {
  const V1 = ["م,الوصف,الوحدة,الكمية", "1,خرسانة مسلحة للقواعد,م3,40", "2,بند غامض للموقع,عدد,4", "3,دهان داخلي,م2,300"].join("\n");
  const V2 = ["م,الوصف,الوحدة,الكمية", "1,خرسانة مسلحة للقواعد,م3,40", "3,دهان داخلي,م2,300"].join("\n");

  it("keeps the user's trade marks on rows that went missing, and gives them back when the rows return", async () => {
    const files: Record<string, string> = { "boq.csv": V1 };
    const d = deps(files);
    const first = await commitImport(d, "pm", (await prepareImport(d, "pm", [{ name: "boq.csv" }])).doc);
    const [footing, odd, paint] = first.rows.map((r) => String(r.id));
    const marked = { ...first, assign: { ...first.assign, [odd]: { trade: "elv", src: "user", conf: "manual" }, [paint]: { trade: "plast", src: "user", conf: "manual" } } };
    await saveTender(d.store, "pm", marked);

    files["boq.csv"] = V2;
    const second = await prepareImport(d, "pm", [{ name: "boq.csv" }]);
    expect(second.result.missing.map((r) => r.id)).toEqual([odd]);
    const saved = await commitImport(d, "pm", second.doc);
    expect(saved.rows.map((r) => String(r.id))).toEqual([footing, paint]);
    const stored = (await loadTender(d.store, "pm"))!;
    expect(stored.assign[odd]).toMatchObject({ trade: "elv", src: "user" });
    expect(stored.assign[paint]).toMatchObject({ trade: "plast", src: "user" });

    files["boq.csv"] = V1;
    const back = await commitImport(d, "pm", (await prepareImport(d, "pm", [{ name: "boq.csv" }])).doc);
    expect(back.rows.map((r) => String(r.id))).toEqual([footing, odd, paint]);
    expect(back.assign[odd]).toMatchObject({ trade: "elv", src: "user" });
    // Only the user's marks are kept for rows that left; the recognition's own answers go with them.
    const gone = await commitImport(d, "pm", { ...back, rows: back.rows.filter((r) => String(r.id) !== footing) });
    expect(gone.assign[footing]).toBeUndefined();
  });
});

describe("scope from the bill's notes", () => {
  it("gives the rows under a preamble note saying supply only the supply scope", async () => {
    const bill = [
      "م,الوصف,الوحدة,الكمية",
      "1,الأعمال الكهربائية,,",
      ",جميع البنود التالية توريد فقط بدون تركيب حيث يقوم مقاول آخر بالتركيب حسب المواصفات,,",
      "1.1,لوحة توزيع رئيسية,عدد,2",
      "1.2,كابلات نحاسية,م.ط,300",
    ].join("\n");
    const d = deps({ "b.csv": bill });
    const prepared = await prepareImport(d, "proj-s", [{ name: "b.csv" }]);
    expect(prepared.doc.pres.length).toBe(1);
    const saved = await commitImport(d, "proj-s", prepared.doc, "other");
    expect(saved.rows.map((r) => (saved.assign[r.id as string] as { nature?: string }).nature)).toEqual(["s", "s"]);
  });
});

describe("rows that point back", () => {
  it("reads an \"as above\" row with the description of the row it points back at", async () => {
    const bill = ["م,الوصف,الوحدة,الكمية", "1.1,خرسانة مسلحة للقواعد,م3,40", "1.2,كذلك ولكن للأعمدة,م3,12", "1.3,كذلك للسقف,م3,30"].join("\n");
    const d = deps({ "b.csv": bill });
    const prepared = await prepareImport(d, "proj-r", [{ name: "b.csv" }]);
    const saved = await commitImport(d, "proj-r", prepared.doc, "other");
    expect(saved.rows.map((r) => saved.assign[r.id as string]?.trade)).toEqual(["conc", "conc", "conc"]);
  });
});
