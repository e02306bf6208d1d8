import { describe, expect, it } from "vitest";
import { current, load } from "../store";
import { freshStoreEachTest } from "./freshStore.testing";
import { emptyCompany, line, memoryBackend, project } from "../testing";
import { saveLine, syncTakeoff, type TakeoffItem } from "./index";

const P = () => current().projects[0]!;
const item = (id: string, fields: Partial<TakeoffItem> = {}): TakeoffItem => ({ id, name: "بلاط أرضيات", unit: "م²", qty: 100, division: "finishes", ...fields });

freshStoreEachTest();

describe("take-off synchronisation", () => {
  it("lets only the first of two matching items adopt an unlinked line", async () => {
    const waiting = line("old", { description: "بلاط أرضيات", unit: "م²", qty: 100.8, division: "finishes" });
    await load(memoryBackend(emptyCompany({ projects: [project("p", [waiting])] })));
    syncTakeoff("p", "ab", [item("1"), item("2", { qty: 100.5 })], "مخطط: الدور الأرضي");
    const lines = P().lines;
    expect(lines).toHaveLength(2);
    expect(lines[0]).toMatchObject({ id: "old", srcKey: "tk:ab:1", qty: 100, qtySource: "مخطط: الدور الأرضي" });
    expect(lines[0]).not.toHaveProperty("fresh");
    expect(lines[1]).toMatchObject({ srcKey: "tk:ab:2", qty: 100.5, fresh: true, division: "finishes" });
  });

  it("does not adopt a line whose quantity is more than 1 % away, unless it waits for its quantity", async () => {
    const far = line("far", { description: "بلاط أرضيات", unit: "م²", qty: 102 });
    const pending = line("tpl", { description: "بلاط أرضيات", unit: "م²", qty: 0, qtyPending: true });
    await load(memoryBackend(emptyCompany({ projects: [project("p", [far, pending])] })));
    syncTakeoff("p", "ab", [item("1")], "s");
    expect(P().lines.map((l) => [l.id, l.srcKey ?? null, l.qty])).toEqual([["far", null, 102], ["tpl", "tk:ab:1", 100]]);
    expect(P().lines[1]).not.toHaveProperty("qtyPending");
  });

  it("follows the items, keeps the user's wording, orphans priced lines of gone items and drops the rest", async () => {
    await load(memoryBackend(emptyCompany({ projects: [project("p", [], { qtyStage: { status: "ready", version: 1 } })] })));
    syncTakeoff("p", "ab", [item("1"), item("2", { name: "دهان", code: "PT" }), item("3", { name: "وزرة", unit: "م.ط" }), item("4", { name: "سقف" })], "s");
    expect(P().qtyStage!.status).toBe("draft");
    const [l1, l2, l3] = P().lines;
    // The user edits a description and prices two lines.
    const priced = { materials: 10, labor: 0, equipment: 0, subcontract: 0 };
    const db = current();
    const edited = { ...db, projects: [{ ...P(), lines: [{ ...l1!, description: "بلاط بورسلان", descEdited: true }, { ...l2!, rates: priced }, { ...l3!, rates: priced }, P().lines[3]!] }] };
    await load(memoryBackend(edited));
    syncTakeoff("p", "ab", [item("1", { qty: 120 }), item("5", { name: "وزرة", unit: "م.ط", qty: 30 })], "s");
    const lines = P().lines;
    expect(lines.map((l) => [l.description, l.srcKey ?? null, l.qty, l.orphan ?? false, l.rates.materials])).toEqual([
      ["بلاط بورسلان", "tk:ab:1", 120, false, 0], // the user's wording stays
      ["دهان", null, 100, true, 10], // priced, its item gone: kept as an orphan
      ["وزرة", "tk:ab:5", 30, false, 10], // a new item of the same work takes the priced leftover's rates
    ]);
    expect(lines[2]).not.toHaveProperty("fresh");
  });

  it("never re-adds a row the user deleted, and gives linked items their library prices when pricing is on", async () => {
    const db = emptyCompany({
      items: [{ id: "lib", code: "", division: "finishes", category: "", name: "بلاط", spec: "", unit: "م²" }],
      prices: [{ id: "pr", itemId: "lib", source: "supplier", covers: "materials", price: 55, includesVat: false, date: "", city: "", note: "" }],
      projects: [project("p", [], { tkSkip: ["tk:ab:1"] }), project("q", [], { qtyStage: { status: "draft", version: 0 } })],
    });
    await load(memoryBackend(db));
    syncTakeoff("p", "ab", [item("1"), item("2", { itemId: "lib" }), item("3", { excluded: true })], "s");
    expect(P().lines.map((l) => [l.srcKey, l.itemId, l.tkItem, l.rates.materials, l.rateSources])).toEqual([["tk:ab:2", "lib", true, 55, { materials: "pr" }]]);
    syncTakeoff("q", "ab", [item("2", { itemId: "lib" })], "s");
    expect(current().projects[1]!.lines[0]!.rates.materials).toBe(0); // quantities are still being prepared
    syncTakeoff("p", "ab", [item("2")], "s");
    expect(P().lines[0]).not.toHaveProperty("tkItem");
    expect(P().lines[0]).not.toHaveProperty("itemId");
  });

  it("takes over a line of an earlier revision but never one of another live drawing", async () => {
    const lines = [line("rev", { srcKey: "tk:k1:7", description: "أ" }), line("other", { srcKey: "tk:k9:8", description: "ب" })];
    const drawings = [{ key: "k2", path: "", name: "", prev: "k1" }, { key: "k1", path: "", name: "", replaced: true }, { key: "k9", path: "", name: "" }];
    await load(memoryBackend(emptyCompany({ projects: [project("p", lines, { drawings })] })));
    syncTakeoff("p", "k2", [item("7", { name: "أ" }), item("8", { name: "ب" })], "s");
    expect(P().lines.map((l) => [l.id, l.srcKey])).toEqual([["rev", "tk:k2:7"], ["other", "tk:k9:8"], [expect.any(String), "tk:k2:8"]]);
  });

  it("follows the take-off's code until the user edits it", async () => {
    await load(memoryBackend(emptyCompany({ projects: [project("p", [])] })));
    syncTakeoff("p", "ab", [item("1", { code: "D1" })], "s");
    expect(P().lines[0]).toMatchObject({ code: "D1", tkCode: "D1" });
    syncTakeoff("p", "ab", [item("1", { code: "D2" })], "s");
    expect(P().lines[0]!.code).toBe("D2");
    saveLine("p", { ...P().lines[0]!, code: "X-9" });
    syncTakeoff("p", "ab", [item("1", { code: "D3" })], "s");
    expect(P().lines[0]!.code).toBe("X-9");
  });

  it("changes nothing when the same items come again", async () => {
    await load(memoryBackend(emptyCompany({ projects: [project("p", [])] })));
    syncTakeoff("p", "ab", [item("1")], "s");
    const before = current();
    syncTakeoff("p", "ab", [item("1")], "s");
    expect(current()).toBe(before);
  });
});
