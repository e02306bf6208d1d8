import { describe, expect, it } from "vitest";
import { bookKeys, contentSignature, folderSignature, partsSignature, relate, type ReadBill } from "./relation";

const items = (prefix: string, n: number, qty = (i: number) => i) =>
  Array.from({ length: n }, (_, i) => ({ kind: "item", code: `${prefix}${i}`, text: `بند ${prefix}${i}`, qty: qty(i) }));
const bill = (key: string, rows: ReturnType<typeof items>, mtime?: number): ReadBill => ({ key, name: key.split("/").pop()!, mtime, ...bookKeys(rows) });

describe("relation between the folder's bills", () => {
  it("takes rev3 over rev2 of one bill and skips rev2 as older", () => {
    const r = relate([bill("BOQ rev2.xlsx", items("a", 10)), bill("BOQ rev3.xlsx", [...items("a", 9), ...items("b", 2)])]);
    expect(r).toEqual({ relation: "revisions", used: ["BOQ rev3.xlsx"], skipped: [{ key: "BOQ rev2.xlsx", name: "BOQ rev2.xlsx", reason: "older", newer: "BOQ rev3.xlsx" }] });
  });

  it("uses two bills with no common items as parts", () => {
    expect(relate([bill("A/building A.xlsx", items("a", 5)), bill("B/building B.xlsx", items("b", 5))])).toMatchObject({ relation: "parts", used: ["A/building A.xlsx", "B/building B.xlsx"] });
  });

  it.each<[string, ReadBill[], string]>([
    ["30 % shared items", [bill("x.xlsx", items("a", 10)), bill("y.xlsx", [...items("a", 3), ...items("b", 7)])], "overlap"],
    ["versions in two folders", [bill("A/boq rev1.xlsx", items("a", 10)), bill("B/boq rev2.xlsx", items("a", 10))], "folders"],
    ["versions whose quantities disagree", [bill("boq rev1.xlsx", items("a", 10)), bill("boq rev2.xlsx", items("a", 10, (i) => i + 100))], "quantities"],
    ["no revision and equal times", [bill("boq.xlsx", items("a", 10), 5), bill("boq final.xlsx", items("a", 10), 5)], "newest"],
  ])("asks the user for %s", (_, files, why) => {
    expect(relate(files)).toMatchObject({ relation: "unsure", why, used: [] });
  });

  it("decides by the modification time when names carry no revision, and tells it", () => {
    const r = relate([bill("boq.xlsx", items("a", 10), 5), bill("boq final.xlsx", items("a", 10), 9), bill("site.xlsx", items("s", 4))]);
    expect(r).toMatchObject({ relation: "mixed", used: ["boq final.xlsx", "site.xlsx"], byTime: true });
  });

  it("skips empty files, asks when an unread file looks newer, and follows a manual choice", () => {
    const files = [bill("boq rev1.xlsx", items("a", 10)), bill("notes.xlsx", [])];
    expect(relate(files)).toMatchObject({ relation: "single", used: ["boq rev1.xlsx"], skipped: [{ key: "notes.xlsx", reason: "empty" }] });
    expect(relate(files, [{ key: "boq rev2.xlsx", name: "boq rev2.xlsx" }])).toMatchObject({ relation: "unsure", why: "unread-newer" });
    expect(relate(files, [], ["notes.xlsx"])).toMatchObject({ relation: "manual", used: ["notes.xlsx"], skipped: [{ key: "boq rev1.xlsx", reason: "not-chosen" }] });
  });
});

describe("signatures", () => {
  it("changes with the files and their contents, never with their order", () => {
    const a = { key: "a.xlsx", size: 10, mtime: 1 };
    const b = { key: "b.xlsx", name: "b.xlsx", size: 20 };
    expect(folderSignature([{ ...a, name: "a" }, b])).toBe(folderSignature([b, { ...a, name: "a" }]));
    expect(folderSignature([{ ...a, name: "a", mtime: 2 }, b])).not.toBe(folderSignature([{ ...a, name: "a" }, b]));
    expect(folderSignature([])).toMatch(/^[0-9a-f]{16}$/);
    const bytes = new TextEncoder().encode("جدول");
    expect(contentSignature(bytes)).toMatch(/^[0-9a-f]{16}8$/);
    expect(contentSignature(bytes)).toBe(contentSignature(new Uint8Array(bytes)));
    expect(contentSignature(new Uint8Array([1, 2]))).not.toBe(contentSignature(new Uint8Array([2, 1])));
    expect(partsSignature(new Map([["a", "1"], ["b", "x"]]))).toBe(partsSignature(new Map([["b", "x"], ["a", "1"]])));
  });
});
