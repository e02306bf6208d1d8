import { describe, expect, it } from "vitest";
import { addToList, nextStep, readAsBill, sortAdded, type PdfKind } from "./hubFiles";

const f = (name: string, path: string | undefined = `C:\\p\\${name}`) => ({ name, path });

describe("files added on the project page", () => {
  it("sorts bills by name, PDFs by their first page, IFC as models and the rest as drawings", async () => {
    const kinds: Record<string, PdfKind> = { "client.pdf": "bill", "plan.pdf": "drawing", "scan.pdf": "scan" };
    const s = await sortAdded([f("BOQ.xlsx"), f("client.pdf"), f("plan.pdf"), f("scan.pdf"), f("model.ifc"), f("site.dwg"), f("notes.docx")],
      async (x) => kinds[x.name]);
    expect(s.bills.map((x) => x.name)).toEqual(["BOQ.xlsx", "client.pdf"]);
    expect(s.models.map((x) => x.name)).toEqual(["model.ifc"]);
    expect(s.drawings.map((x) => x.name)).toEqual(["plan.pdf", "scan.pdf", "site.dwg"]);
    expect([...s.scanned].map((x) => x.name)).toEqual(["scan.pdf"]);
  });

  it("adds files with a path once, whatever the case and slashes", () => {
    const list = addToList([{ path: "C:/P/BOQ.xlsx", name: "BOQ.xlsx" }], [f("boq.xlsx", "c:\\p\\boq.xlsx"), { name: "x.pdf" }, f("y.pdf")]);
    expect(list.map((x) => x.name)).toEqual(["BOQ.xlsx", "y.pdf"]);
    const moved = readAsBill({ boqFiles: [], looseFiles: [{ path: "C:/p/y.pdf", name: "y.pdf" }] }, f("y.pdf"));
    expect(moved).toEqual({ boqFiles: [{ path: "C:\\p\\y.pdf", name: "y.pdf" }], looseFiles: [] });
  });

  it("opens a bill first, then a model, then one drawing straight or with the question", async () => {
    const none = async (): Promise<PdfKind> => "drawing";
    expect(nextStep(await sortAdded([f("a.dwg"), f("BOQ.csv")], none), true)).toMatchObject({ open: "analysis", billHint: true });
    expect(nextStep(await sortAdded([f("a.dwg"), f("m.ifc")], none), true)).toMatchObject({ open: "analysis", billHint: false });
    expect(nextStep(await sortAdded([f("a.dwg")], none), true)).toMatchObject({ open: "takeoff" });
    expect(nextStep(await sortAdded([f("a.dwg")], none), false)).toMatchObject({ open: "ask" });
    expect(nextStep(await sortAdded([f("s.pdf")], async () => "scan"), true)).toMatchObject({ open: "ask" });
    expect(nextStep(await sortAdded([f("a.dwg"), f("b.dxf")], none), true)).toEqual({ open: "none" });
  });
});
