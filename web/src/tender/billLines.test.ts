import { describe, expect, it } from "vitest";
import { mergeIntoTender, readBillFile, type BillStore } from "./bill";
import { billLines } from "./billLines";
import { newTender, type TenderDoc } from "./store";

const CSV = [
  "م,الوصف,الوحدة,الكمية,السعر",
  "1,أعمال الخرسانة,,,",
  "1.1,خرسانة مسلحة للقواعد,m3,40,",
  "1.2,خرسانة مسلحة للأعمدة,م3,حسب الطبيعة,",
  "2,أعمال التشطيبات,,,",
  "2.1,دهان بلاستيك للجدران,م2,300,",
  "3,أعمال عامة,,,",
  "3.1,أعمال متفرقة حسب تعليمات المهندس,مقطوعية,1,",
  ",المجموع,,,",
].join("\n");

async function doc(): Promise<TenderDoc> {
  const m = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(CSV), "client.csv")]);
  return { ...newTender(), ...m.store } as unknown as TenderDoc;
}

describe("the client's bill as the project's lines", () => {
  it("gives each item row a line in bill order with its origin and section, headings and totals none", async () => {
    let n = 0;
    const lines = billLines(await doc(), [], () => `L${++n}`, new Map([["client.csv", new Map([["client.csv|6", "data:image/jpeg;base64,AA"]])]]));
    expect(lines.map((l) => [l.code, l.description, l.unit, l.qty, l.qtyPending ?? false, l.tkGroup, l.origin])).toEqual([
      ["1.1", "خرسانة مسلحة للقواعد", "م³", 40, false, "1 أعمال الخرسانة", { file: "client.csv", sheet: "client.csv", row: 3 }],
      ["1.2", "خرسانة مسلحة للأعمدة", "م³", 0, true, "1 أعمال الخرسانة", { file: "client.csv", sheet: "client.csv", row: 4 }],
      ["2.1", "دهان بلاستيك للجدران", "م²", 300, false, "2 أعمال التشطيبات", { file: "client.csv", sheet: "client.csv", row: 6 }],
      ["3.1", "أعمال متفرقة حسب تعليمات المهندس", "مقطوعية", 1, false, "3 أعمال عامة", { file: "client.csv", sheet: "client.csv", row: 8 }],
    ]);
    expect(lines[2].img).toBe("data:image/jpeg;base64,AA");
    // A row whose words name no trade waits in the architectural works, marked for the user to place;
    // it no longer takes the division of the line before it.
    expect(lines.map((l) => [l.division, l.noDiv ?? false])).toEqual([["structural", false], ["structural", false], ["finishes", false], ["architectural", true]]);
    // Read again, nothing is added twice.
    expect(billLines(await doc(), lines, () => "x")).toEqual([]);
  });
});
