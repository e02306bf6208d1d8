import { describe, expect, it } from "vitest";
import { mergeIntoTender, readBillFile, type BillStore } from "../bill";
import { withTrades } from "../importBills";
import { newTender, type TenderDoc } from "../store";
import { carryOver, folderChanged, updateFromFolder } from "./carryOver";

const V2 = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,خرسانة مسلحة للقواعد,m3,40", "1.2,خرسانة مسلحة للأعمدة,m3,12", "2,أعمال الكهرباء,,", "2.1,تمديد كابلات,م.ط,300", "2.2,لوحة توزيع,عدد,2"].join("\n");
// The client moved rows, changed a quantity, dropped one row and added one.
const V3 = ["م,الوصف,الوحدة,الكمية", "2,أعمال الكهرباء,,", "2.1,تمديد كابلات,م.ط,320", "2.3,كشافات إنارة,عدد,10", "1,أعمال الخرسانة,,", "1.2,خرسانة مسلحة للأعمدة,m3,12", "1.1,خرسانة مسلحة للقواعد,m3,40"].join("\n");

const book = (name: string, csv: string) => readBillFile(new TextEncoder().encode(csv), name);

async function tender(): Promise<TenderDoc> {
  const m = mergeIntoTender(newTender() as unknown as BillStore, [await book("BOQ rev2.csv", V2)]);
  return withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc);
}
const byCode = (d: TenderDoc, code: string) => d.rows.find((r) => r.code === code)!;

describe("updating a tender from a new version of the client's bill", () => {
  it("keeps references, the user's trades, offers, confirmations and heading trades on rows that stayed the same", async () => {
    let d = await tender();
    const footing = String(byCode(d, "1.1").id);
    const cable = String(byCode(d, "2.1").id);
    const panel = String(byCode(d, "2.2").id);
    const elecHead = String(d.heads.find((h) => h.code === "2")!.id);
    d = {
      ...d,
      assign: { ...d.assign, [footing]: { trade: "pile", src: "user", conf: "manual" }, [panel]: { trade: "elv", src: "user", conf: "manual" } },
      offers: { c1: { [`${footing}@t:pile`]: { price: 250 }, [`${panel}@t:elec`]: { price: 900 } } },
      ok: { [cable]: "t:elec" },
      headTrade: { [elecHead]: "elv" },
      parties: { "t:pile": ["c1"] },
    };
    const refs = Object.fromEntries(d.rows.map((r) => [r.code, r.ref]));

    const r = updateFromFolder(d, { books: [await book("BOQ rev3.csv", V3)], update: ["BOQ rev2.csv"], sig: "s3" });
    const n = r.doc;
    expect(n.sources.map((s) => s.name)).toEqual(["BOQ rev3.csv"]);
    expect([r.carried, r.added, r.missing]).toEqual([3, 1, 1]);
    const newFooting = String(byCode(n, "1.1").id);
    expect(newFooting).not.toBe(footing);
    expect(byCode(n, "1.1").ref).toBe(refs["1.1"]);
    expect(byCode(n, "1.2").ref).toBe(refs["1.2"]);
    expect(n.assign[newFooting]).toMatchObject({ trade: "pile", src: "user" });
    expect(n.offers.c1[`${newFooting}@t:pile`]).toEqual({ price: 250 });
    // The panel left: its offer stays under its old id, in case it comes back.
    expect(n.offers.c1[`${panel}@t:elec`]).toEqual({ price: 900 });
    expect(n.assign[panel]).toMatchObject({ trade: "elv", src: "user" });
    // A changed quantity is still the same row (same code, text and unit).
    const newCable = String(byCode(n, "2.1").id);
    expect(byCode(n, "2.1").qty).toBe(320);
    expect(n.ok?.[newCable]).toBe("t:elec");
    const newHead = String(n.heads.find((h) => h.code === "2")!.id);
    expect(n.headTrade[newHead]).toBe("elv");
    expect(byCode(n, "2.3").ref).not.toBe(undefined);
    expect(n.parties).toEqual({ "t:pile": ["c1"] });
    expect(folderChanged(n, "s3", [])).toBe(false);
    expect(folderChanged(n, "s4", [])).toBe(true);
  });

  it("pairs each row once, in order, and counts added rows equal to rows of another file as duplicates", async () => {
    const twice = ["م,الوصف,الوحدة,الكمية", "1,بند مكرر,m2,5", "1,بند مكرر,m2,5"].join("\n");
    const m = mergeIntoTender(newTender() as unknown as BillStore, [await book("a.csv", twice)]);
    const before = { ...newTender(), ...m.store } as unknown as TenderDoc;
    const [first, second] = before.rows.map((r) => String(r.id));
    const marked = { ...before, assign: { [first]: { trade: "tile", src: "user" }, [second]: { trade: "paint", src: "user" } } };
    const next = mergeIntoTender(marked as unknown as BillStore, [await book("b.csv", twice), await book("a.csv", ["م,الوصف,الوحدة,الكمية"].join("\n"))]);
    const r = carryOver(marked, { ...marked, ...next.store } as unknown as TenderDoc);
    expect(r.carried).toBe(2);
    const ids = r.doc.rows.map((x) => String(x.id));
    expect(ids.map((id) => r.doc.assign[id].trade)).toEqual(["tile", "paint"]);
  });

  it("refuses to update while a newer version cannot be read, changing nothing", async () => {
    const d = await tender();
    let thrown: unknown = null;
    try {
      updateFromFolder(d, { books: [], update: ["BOQ rev2.csv"], sig: "x", unreadNewer: "BOQ rev4.xlsx" });
    } catch (e) {
      thrown = e;
    }
    expect(thrown).toEqual({ code: "tender_unread_newer", message: "تعذّرت قراءة «BOQ rev4.xlsx» الآن، فلا يُحدَّث التوزيع من المجلد حتى يُقرأ. «اقرأ من جديد» بعد أن يتاح الملف." });
    expect(d.sources.map((s) => s.name)).toEqual(["BOQ rev2.csv"]);
  });
});
