import { describe, expect, it } from "vitest";
import { mergeIntoTender, readBillFile, type BillStore } from "../bill";
import { withTrades } from "../importBills";
import { newTender, type TenderDoc } from "../store";
import { learnedPairs } from "./learn";
import { setRowTrade } from "./model";

const CSV = ["م,الوصف,الوحدة,الكمية", "1,أعمال متنوعة,,", "1.1,عزل مائي للحمامات بالبيتومين,m2,10", "1.2,بند آخر مختلف,m2,5"].join("\n");

describe("learning from the review", () => {
  it("teaches the row's words the trade the user gave, and forgets it again on undo", async () => {
    const m = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(CSV), "b.csv")]);
    const before = withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc);
    const id = String(before.rows[0].id);
    const after = setRowTrade(before, [id], "wpf");
    const taught = learnedPairs(before, after, {});
    expect(taught).toHaveLength(1);
    expect(taught[0][1]).toBe("wpf");
    const key = taught[0][0];
    expect(learnedPairs(after, before, { [key]: "wpf" })).toEqual([[key, null]]);
    // A key another decision changed since is left alone.
    expect(learnedPairs(after, before, { [key]: "tile" })).toEqual([]);
    expect(learnedPairs(before, { ...before }, {})).toEqual([]);
  });
});
