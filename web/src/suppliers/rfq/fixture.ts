// A small tender for the request and reply tests: two trades, one explicit package, headings and notes.
import { newTender, type TenderDoc } from "../../tender/store";

export const PROJECT_ID = "3f2b8c1e-4d5a-4b6c-8e9f-0a1b2c3d4e5f";
export const CREATED = new Date("2026-11-02T08:30:15.000Z");

type Row = { id: string; text: string; code?: string; unit?: string; qty?: number | string | null; path?: number[]; pre?: number[]; ref: string; kind?: string };

export function sampleTender(extra: Partial<TenderDoc> = {}, rows?: Row[]): TenderDoc {
  const base = newTender(CREATED);
  const list: Row[] = rows ?? [
    { id: "r1", ref: "J-00001", code: "3.1", text: "خرسانة مسلحة للقواعد", unit: "م³", qty: 10, path: [0, 1], pre: [0] },
    { id: "r2", ref: "J-00002", code: "3.2", text: "خرسانة مسلحة للأعمدة", unit: "م³", qty: 12.5, path: [0, 1], pre: [0] },
    { id: "r3", ref: "J-00003", code: "9.1", text: "بلاط بورسلين 60x60", unit: "م²", qty: 300, path: [2] },
    { id: "r4", ref: "J-00004", code: "9.2", text: "وزرة بورسلين", unit: "م.ط", qty: "حسب الطلب", path: [2] },
    { id: "r5", ref: "J-00005", code: "3.3", text: "خرسانة نظافة", unit: "م³", qty: 4, path: [0] },
  ];
  return {
    ...base,
    heads: [
      { id: "h0", text: "الأعمال الإنشائية", code: "3", level: 0 },
      { id: "h1", text: "الخرسانة المسلحة", code: "3.A", level: 1 },
      { id: "h2", text: "البلاط", code: "9", level: 0 },
    ],
    pres: [{ text: "الخرسانة بمقاومة 30 نيوتن", sheet: "S" }],
    rows: list.map((r) => ({ kind: "item", sheet: "S", file: "bill.xlsx", unit: "", code: "", path: [], pre: [], qty: null, ...r })),
    assign: { r1: { trade: "conc" }, r2: { trade: "conc" }, r3: { trade: "tile" }, r4: { trade: "tile" }, r5: { trade: "conc" } },
    parties: { "t:conc": ["c1", "c2"] },
    seq: list.length,
    ...extra,
  };
}
