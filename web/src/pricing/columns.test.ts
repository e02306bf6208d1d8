import { describe, expect, it } from "vitest";
import {
  addCustom,
  columnTitle,
  customValueCount,
  effectiveLayout,
  moveBy,
  moveTo,
  PRICE_COLUMNS,
  QTY_COLUMNS,
  removeCustom,
  rename,
  resizedWidth,
  setWidth,
  toggleHidden,
  toStored,
} from "./columns";
import { numberCommit, textCommit } from "./cellEdit";
import { cssString, printCss } from "./print";

const ids = (cols: { id: string }[]) => cols.map((c) => c.id);
const visible = (cols: { id: string; hidden: boolean }[]) => cols.filter((c) => !c.hidden).map((c) => c.id);

describe("stored layout merged with the defaults", () => {
  it.each([
    ["nothing stored", undefined, ["code", "desc", "unit", "qty", "src"], ["code", "desc", "unit", "qty", "src", "zone", "breakdown", "waste"]],
    ["not a list", { id: "x" }, ["code", "desc", "unit", "qty", "src"], ["code", "desc", "unit", "qty", "src", "zone", "breakdown", "waste"]],
    [
      "a layout lacking qty, desc hidden, unknown and duplicate ids",
      [{ id: "zone" }, { id: "desc", hidden: true }, { id: "bogus" }, { id: "zone", hidden: true }, { id: "c:7", name: "لون" }, { id: "code", hidden: true }],
      ["zone", "desc", "c:7", "unit", "qty", "src"],
      ["zone", "desc", "c:7", "code", "unit", "qty", "src", "breakdown", "waste"],
    ],
  ])("%s", (_n, stored, wantVisible, wantOrder) => {
    const cols = effectiveLayout(stored, QTY_COLUMNS);
    expect(visible(cols)).toEqual(wantVisible);
    expect(ids(cols)).toEqual(wantOrder);
  });

  it("adds custom quantity columns to the price columns, hidden", () => {
    const cols = effectiveLayout([{ id: "direct", hidden: true }], PRICE_COLUMNS, [{ id: "c:1", name: "لون" }, { id: "zone" }]);
    expect(cols.find((c) => c.id === "c:1")).toMatchObject({ hidden: true, name: "لون" });
    expect(visible(cols)).toEqual(["code"]);
    expect(cols.filter((c) => c.id === "zone")).toHaveLength(1);
  });

  it("titles a column by its name, else its label, else the custom title", () => {
    const cols = effectiveLayout([{ id: "code", name: "  " }, { id: "unit", name: "Unit" }, { id: "c:2" }], QTY_COLUMNS);
    expect(cols.slice(0, 3).map((c) => columnTitle(c))).toEqual(["الرمز", "Unit", "عمود إضافي"]);
  });

  it("clamps stored widths", () => {
    expect(effectiveLayout([{ id: "code", w: 10 }, { id: "desc", w: 5000.4 }], QTY_COLUMNS).slice(0, 2).map((c) => c.w)).toEqual([44, 900]);
  });
});

describe("layout operations", () => {
  const base = effectiveLayout(undefined, QTY_COLUMNS);

  it.each([
    ["one place forward", (c: typeof base) => moveBy(c, "desc", 1), ["code", "unit", "desc"]],
    ["not past the start", (c: typeof base) => moveBy(c, "code", -1), ["code", "desc", "unit"]],
    ["dragged forward lands after the target", (c: typeof base) => moveTo(c, "code", "unit"), ["desc", "unit", "code"]],
    ["dragged back lands before the target", (c: typeof base) => moveTo(c, "qty", "desc"), ["code", "qty", "desc"]],
  ])("moves %s", (_n, op, want) => {
    expect(ids(op(base)).slice(0, 3)).toEqual(want);
  });

  it("never hides a required column", () => {
    expect(visible(toggleHidden(base, "desc"))).toContain("desc");
    expect(visible(toggleHidden(base, "code"))).not.toContain("code");
  });

  it("renames, restores the default on an empty name, and keeps a custom column's name", () => {
    const named = rename(base, "code", " رقم ");
    expect(named[0].name).toBe("رقم");
    expect(rename(named, "code", "")[0].name).toBeUndefined();
    const custom = addCustom(base, "  لون  ", "x1");
    expect(custom.at(-1)).toMatchObject({ id: "c:x1", name: "لون", hidden: false });
    expect(rename(custom, "c:x1", " ").at(-1)?.name).toBe("لون");
    expect(addCustom(base, "  ", "x2")).toHaveLength(base.length);
    expect(removeCustom(custom, "c:x1")).toHaveLength(base.length);
    expect(removeCustom(custom, "code")).toHaveLength(custom.length);
  });

  it("keeps widths between 44 and 900, mirrored in right-to-left", () => {
    expect(setWidth(base, "code", 20)[0].w).toBe(44);
    expect(resizedWidth(140, 30, true)).toBe(110);
    expect(resizedWidth(140, 30, false)).toBe(170);
    expect(resizedWidth(50, 100, true)).toBe(44);
    expect(setWidth(setWidth(base, "code", 200), "code", undefined)[0].w).toBeUndefined();
  });

  it("stores plain column states", () => {
    expect(toStored(rename(base, "code", "ر")).slice(0, 2)).toEqual([{ id: "code", hidden: false, name: "ر" }, { id: "desc", hidden: false }]);
  });

  it("counts lines with a value in a custom column", () => {
    expect(customValueCount([{ extra: { "c:1": "أحمر" } }, { extra: { "c:1": " " } }, {}, { extra: { "c:1": "x" } }], "c:1")).toBe(2);
  });
});

describe("cell editors", () => {
  it.each([
    ["١٫٥", 0, 1.5],
    ["1,250.1234", 0, 1250.123],
    ["-2", 0, null],
    ["", 3, null],
    ["abc", 3, null],
    ["3.0000000001", 3, null],
    ["0", 3, 0],
    ["5", undefined, 5],
  ])("a typed quantity %j over %s commits %s", (typed, stored, want) => {
    expect(numberCommit(typed, stored)).toBe(want);
  });

  it.each([
    [" باب ", "باب", null],
    ["باب 2 ", "باب", "باب 2"],
    ["", "باب", ""],
  ])("a typed text %j over %j commits %j", (typed, stored, want) => expect(textCommit(typed, stored)).toBe(want));
});

describe("print set-up", () => {
  it("hides switched-off columns through escaped attribute selectors", () => {
    const css = printCss({ off: ["src", 'c:x"] body{color:red} [a="', "desc"], land: true }, ["desc"]);
    expect(css).toContain('.brs-qty-table [data-col="src"]');
    expect(css).toContain('[data-col="c:x\\"] body{color:red} [a=\\""]');
    expect(css).not.toContain('[data-col="desc"]');
    expect(css).toContain("size: A4 landscape");
    // Only the table reaches the paper.
    expect(css).toContain("body :not(:has(.brs-qty-table), .brs-qty-table, .brs-qty-table *) { display: none !important; }");
    expect(cssString("a\nb\\")).toBe('"a\\a b\\\\"');
  });
});
