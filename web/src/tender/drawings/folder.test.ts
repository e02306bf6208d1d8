import { describe, expect, it } from "vitest";
import { tenderDrawings } from "./folder";

const f = (rel: string, size?: number) => ({ path: `/t/${rel}`, name: rel.split("/").pop()!, rel, ...(size ? { size } : {}) });

describe("the tender folder's drawings", () => {
  it("takes drawing types by path, leaves export folders out and makes pictures beside CAD files travel with them", () => {
    const got = tenderDrawings([
      f("MEP/E-101 lighting.dwg", 10), f("MEP/xref.png", 2), f("Arch/A-101 plan.pdf"), f("Photos/site.jpg"),
      f("BOQ.xlsx"), f("Villa - RFQ - 2026-03-01/01 x/المخططات/A-101 plan.pdf"), f("notes.docx"),
    ]);
    expect(got.drawings.map((d) => [d.key, d.cls.discipline])).toEqual([["Arch/A-101 plan.pdf", "arch"], ["MEP/E-101 lighting.dwg", "elec"], ["Photos/site.jpg", "unknown"]]);
    expect(got.aux.map((a) => [a.key, a.dir])).toEqual([["MEP/xref.png", "MEP"]]);
  });
});
