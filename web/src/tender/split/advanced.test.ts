import { describe, expect, it } from "vitest";
import { coverage, type Distribution } from "../coverage";
import { mergeIntoTender, readBillFile, type BillStore } from "../bill";
import { withTrades } from "../importBills";
import { newTender, type TenderDoc } from "../store";
import { addSelected, advancedKey, filterItems, natureSelected, packageFromSelected, resetSelected, usesAdvanced } from "./advanced";
import { splitModel } from "./model";

const CSV = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,خرسانة مسلحة للقواعد,m3,40", "1.2,خرسانة مسلحة للأعمدة,m3,12", "2,أعمال متنوعة,,", "2.1,أعمال غامضة متفرقة,عدد,4"].join("\n");
async function tender(): Promise<TenderDoc> {
  const m = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(CSV), "b.csv")]);
  return withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc);
}
const items = (d: TenderDoc) => d.rows.filter((r) => r.kind === "item").map((r) => String(r.id));

describe("advanced mode", () => {
  it("keys its flag by the account and its company, 'local' without one", () => {
    expect(advancedKey({ user: { id: 7 }, company: { id: "c1" } })).toBe("brs-tender-adv:7:c1");
    expect(advancedKey(null)).toBe("brs-tender-adv:local:");
  });

  it("filters the items to review, unassigned and uncovered", async () => {
    const d = await tender();
    const ids = items(d);
    const cov = coverage(d as unknown as Distribution);
    expect(filterItems(d, ids, "unassigned", cov)).toEqual([ids[2]]);
    expect(filterItems(d, ids, "review", cov)).toContain(ids[2]);
    expect(filterItems(d, ids, "uncovered", cov)).toEqual([ids[2]]);
    expect(filterItems(d, ids, null, cov)).toEqual(ids);
  });

  it("makes a package of the selection that the export then sends as its own file, and sets it back", async () => {
    const d = await tender();
    const ids = items(d);
    const { doc, id } = packageFromSelected(d, [ids[2]], "أعمال خاصة", () => 0.5);
    expect(usesAdvanced(doc)).toBe(true);
    const m = splitModel(doc, String, "بلا مقاول");
    expect(m.packChecks?.reasons).toEqual([]);
    expect(m.plan.files.find((f) => f.pkg === id)).toMatchObject({ rel: "P-01 أعمال خاصة/بلا مقاول.xlsx", rows: [ids[2]] });
    const back = resetSelected(doc, [ids[2]]);
    expect(splitModel(back, String, "x").packChecks?.reasons[0]).toBe("uncovered");
  });

  it("sets a scope on rows and adds them to a package for one part only", async () => {
    const d = await tender();
    const ids = items(d);
    const supplyOnly = natureSelected(d, [ids[0]], "s");
    expect(supplyOnly.packUser?.[ids[0]]).toEqual({ nature: "s" });
    expect(natureSelected(supplyOnly, [ids[0]], null).packUser?.[ids[0]]).toBeUndefined();
    const added = addSelected(d, [ids[0], ids[1]], "t:plast");
    expect(added.packUser?.[ids[1]]).toEqual({ add: [{ pkg: "t:plast" }] });
  });
});
