import { describe, expect, it } from "vitest";
import { mergeIntoTender, readBillFile, type BillStore } from "../bill";
import { withTrades } from "../importBills";
import { newTender, type TenderDoc } from "../store";
import { detectedNumbering, setAsItem, setHeadingTrade, setRowTrade, splitModel } from "./model";

const CSV = ["م,الوصف,الوحدة,الكمية,الإجمالي", "1,أعمال متنوعة,,,", "1.1,بند أول,m2,10,", "1.2,بند ثان,m2,5,", ",المجموع,,,1500"].join("\n");

async function tender(): Promise<TenderDoc> {
  const wb = await readBillFile(new TextEncoder().encode(CSV), "boq.csv");
  const m = mergeIntoTender(newTender() as unknown as BillStore, [wb]);
  return withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc);
}

describe("the split screen's changes to the tender", () => {
  it("gives a heading's rows its trade, keeps a row the user set, and stores an explicit no-trade", async () => {
    let d = await tender();
    const [first, second] = d.rows.filter((r) => r.kind === "item").map((r) => String(r.id));
    d = setRowTrade(d, [second], "paint");
    const head = String(d.heads.find((h) => h.code === "1")!.id);
    d = setHeadingTrade(d, head, "tile");
    expect(d.assign[first].trade).toBe("tile");
    expect(d.assign[second]).toMatchObject({ trade: "paint", src: "user" });
    const none = setHeadingTrade(d, head, null);
    expect(none.headTrade[head]).toBeNull();
    expect(none.assign[first].trade).toBeNull();
  });

  it("takes a summary row as an item and back, and the export checks count it", async () => {
    const d = await tender();
    const total = d.rows.find((r) => r.kind === "summary")!;
    const id = String(total.id);
    const before = splitModel(d, String, "x").checks;
    expect(before.summaryExcluded).toEqual([id]);
    const asItem = setAsItem(d, id, true);
    expect(asItem.asItem).toEqual([id]);
    expect(splitModel(asItem, String, "x").checks.source.count).toBe(before.source.count + 1);
    const back = setAsItem(asItem, id, false);
    expect(back.asItem).toEqual([]);
    expect(splitModel(back, String, "x").checks.summaryExcluded).toEqual([id]);
  });

  it("detects the numbering of a tender still undetected, and leaves a known one", async () => {
    const csi = ["م,الوصف,الوحدة,الكمية", "03,أعمال الخرسانة,,", "03.1,خرسانة مسلحة للقواعد,m3,10", "09,أعمال الدهانات,,", "09.1,دهان داخلي,m2,5", "26,الأعمال الكهربائية,,", "26.1,كابلات كهربائية,م.ط,100"].join("\n");
    const m = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(csi), "csi.csv")]);
    const d = { ...newTender(), ...m.store } as unknown as TenderDoc;
    expect(detectedNumbering(d)).toBe("csi");
    expect(detectedNumbering({ ...d, numbering: "pomi" })).toBeNull();
    expect(detectedNumbering(newTender())).toBeNull();
  });
});

describe("export checks with explicit packages", () => {
  const conc = ["م,الوصف,الوحدة,الكمية", "1,أعمال الخرسانة,,", "1.1,خرسانة مسلحة للقواعد,m3,40", "1.2,خرسانة مسلحة للأعمدة,m3,12"].join("\n");
  async function base(list: unknown[]): Promise<TenderDoc> {
    const m = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(conc), "c.csv")]);
    const d = withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc);
    return { ...d, pk: { list: list as never, fallback: false } };
  }
  const supply = { id: "p-s", code: "P-01", name: "توريد الخرسانة", scope: "s", trades: ["conc"] };
  const install = { id: "p-i", code: "P-02", name: "صب الخرسانة", scope: "i", trades: ["conc"] };

  it("passes supply and installation taken by two packages, each file taking its part", async () => {
    const m = splitModel(await base([supply, install]), String, "بلا مقاول");
    expect(m.packChecks?.reasons).toEqual([]);
    expect(m.packChecks?.partSplit).toBe(true);
    expect(m.packChecks?.byPack["p-s"]).toEqual({ s: 2, i: 0, all: 2 });
    expect(m.plan.files.map((f) => [f.rel, f.rows.length])).toEqual([["P-01 توريد الخرسانة/بلا مقاول.xlsx", 2], ["P-02 صب الخرسانة/بلا مقاول.xlsx", 2]]);
  });

  it.each<[string, unknown[], string[]]>([
    ["installation nobody takes", [supply], ["uncovered", "count_mismatch", "qty_mismatch"]],
    ["a package switched off", [supply, { ...install, off: true }], ["uncovered", "count_mismatch", "qty_mismatch", "disabled"]],
    ["two packages taking the same part", [supply, install, { ...supply, id: "p-s2", code: "P-03" }], ["overlap"]],
  ])("blocks for %s", async (_, list, reasons) => {
    const m = splitModel(await base(list), String, "x");
    expect(m.packChecks?.reasons).toEqual(reasons);
    expect(m.packChecks?.canExport).toBe(false);
  });
});

describe("scope hints", () => {
  it("warns of rows whose supply-only scope is only suggested, without blocking, until the user sets it", async () => {
    const csv = ["م,الوصف,الوحدة,الكمية", "1,أعمال البلاط,,", "1.1,توريد بلاط بورسلين,m2,100", "1.2,تركيب بلاط بورسلين مع المونة,m2,100"].join("\n");
    const m = mergeIntoTender(newTender() as unknown as BillStore, [await readBillFile(new TextEncoder().encode(csv), "t.csv")]);
    const d = withTrades({ ...newTender(), ...m.store } as unknown as TenderDoc);
    const supply = String(d.rows.find((r) => r.code === "1.1")!.id);
    expect((d.assign[supply] as { nHint?: string }).nHint).toBe("s");
    const install = String(d.rows.find((r) => r.code === "1.2")!.id);
    const c = splitModel(d, String, "x").checks;
    expect(c.hints).toEqual([supply, install]);
    expect(c.warnings).toEqual([{ key: "hint", ids: [supply, install] }]);
    expect(c.canExport).toBe(true);
    const set = { ...d, packUser: { [supply]: { nature: "s" as const } } };
    expect(splitModel(set, String, "x").checks.hints).toEqual([install]);
  });
});

describe("the export's name", () => {
  it("is the tender's name and the user's day, which a later folder scan leaves out as an earlier export", async () => {
    const { dayOf, rfqPlan } = await import("./rfqExport");
    const { tenderFolderFiles } = await import("../folderFiles");
    const name = rfqPlan(newTender(), { project: "برج الرياض", date: dayOf(new Date(2027, 0, 5, 23, 30)), partyName: String }).root;
    expect(name).toBe("برج الرياض - RFQ - 2027-01-05");
    const files = [{ path: `/f/${name}/01 x/a.xlsx`, name: "a.xlsx", rel: `${name}/01 x/a.xlsx` }, { path: "/f/BOQ.xlsx", name: "BOQ.xlsx", rel: "BOQ.xlsx" }];
    expect(tenderFolderFiles(files).map((f) => f.entry.rel)).toEqual(["BOQ.xlsx"]);
  });
});
