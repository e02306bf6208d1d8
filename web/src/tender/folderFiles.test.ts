import { describe, expect, it } from "vitest";
import { classify, tenderFolderFiles } from "./folderFiles";

describe("tender files of the linked folder", () => {
  it.each([
    ["BOQ-Rev2.xlsx", "bill"],
    ["جدول كميات المشروع.pdf", "bill"],
    ["Specs Vol 1.pdf", "spec"],
    ["الشروط العامة.pdf", "spec"],
    ["special fittings.xlsx", "sheet"],
    ["site.jpg", "image"],
    ["plan.dwg", "other"],
  ])("%s is %s", (name, cls) => {
    expect(classify(name)).toBe(cls);
  });

  it("leaves out earlier export folders and orders bills, sheets, then by depth", () => {
    const files = [
      "drawings/plan.pdf",
      "a/b/BOQ.xlsx",
      "Villa - RFQ - 2026-03-01 (2)/P-01.xlsx",
      "old/00-Reconciliation.xlsx",
      "old/P-02.xlsx",
      "prices.xlsx",
      "BOQ main.xlsx",
      "x - RFQ - 2026-3-1/keep.xlsx",
    ].map((rel) => ({ path: `/p/${rel}`, name: rel.split("/").pop()!, rel }));
    expect(tenderFolderFiles(files).map((f) => f.entry.rel)).toEqual([
      "BOQ main.xlsx", "a/b/BOQ.xlsx", "prices.xlsx", "x - RFQ - 2026-3-1/keep.xlsx", "drawings/plan.pdf",
    ]);
  });
});
