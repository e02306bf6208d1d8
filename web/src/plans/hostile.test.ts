// Hostile drawings through the page's readers and the DXF renderer: each ends within its time budget (the test's
// time-out) with a bounded result or a clear Arabic message, never a hang, a crash or an engine error.
import { describe, expect, it } from "vitest";
import { dxf } from "./cad/dxf";
import { scanDxf } from "./cad/scan";
import { ifc } from "./cad/ifc";
import { quantities } from "./cad/ifcQuantities";
import { indexStep } from "./cad/step";
import { dxfToPdf } from "./dxfpdf/render";
import { TOO_MANY_INSERTS } from "./dxfpdf/geometry";
import { FAR_AWAY } from "./dxfpdf/pages";
import { hostileDxf, ifcWithLongName } from "./testing/hostileDrawings";

const arabic = /[\u0600-\u06ff]/;

type Outcome = { pages: number; segments: number } | { message: string };
async function render(text: string): Promise<Outcome> {
  try {
    const r = await dxfToPdf(text, null);
    return { pages: r.scales.length, segments: r.stats.segments };
  } catch (e) {
    const message = (e as { message?: unknown }).message;
    return { message: typeof message === "string" ? message : String(e) };
  }
}

describe("DXF to PDF on hostile drawings", () => {
  const cases: [string, () => string, number, (o: Outcome) => void][] = [
    ["nine nested levels of ten inserts", hostileDxf.nested, 20_000, (o) => expect(o).toEqual({ message: TOO_MANY_INSERTS })],
    ["a block inserting itself ten times", hostileDxf.selfInsert, 10_000, (o) => expect(o).toMatchObject({ pages: 1 })],
    ["A inserting B inserting A", hostileDxf.cycle, 10_000, (o) => expect(o).toMatchObject({ pages: 1 })],
    ["a 600 x 600 array", hostileDxf.array, 30_000, (o) => expect(o).toMatchObject({ pages: 1, segments: 360_000 })],
    ["a polyline of two million vertices", () => hostileDxf.longPolyline(), 60_000, (o) => expect(o).toMatchObject({ pages: 1, segments: 1_999_999 })],
    ["NaN and infinite coordinates", hostileDxf.notNumbers, 10_000, (o) => expect(o).toMatchObject({ pages: 1 })],
    ["a line at x = 1e20", () => hostileDxf.farLine(1e20), 10_000, (o) => expect(o).toMatchObject({ pages: 1 })],
    ["a line reaching to 1e11", () => hostileDxf.farReach(1e11), 10_000, (o) => expect(o).toMatchObject({ pages: 1 })],
    ["a line reaching to 1e308", () => hostileDxf.farReach(1e308), 10_000, (o) => expect(o).toMatchObject({ pages: 1 })],
    ["a circle at 1e308", hostileDxf.farCircle, 10_000, (o) => expect(o).toMatchObject({ pages: 1 })],
    ["a drawing only at 1e20", hostileDxf.onlyFar, 10_000, (o) => expect(o).toEqual({ message: FAR_AWAY })],
  ];
  for (const [name, make, budget, expected] of cases) {
    it(`${name}, within ${budget / 1000} s`, async () => {
      const o = await render(make());
      if ("message" in o) expect(o.message).toMatch(arabic);
      expected(o);
    }, budget);
  }
});

describe("the plan reader on hostile drawings", () => {
  const texts: [string, () => string][] = [
    ["nine nested levels", hostileDxf.nested], ["a self-inserting block", hostileDxf.selfInsert], ["A inserting B inserting A", hostileDxf.cycle],
    ["NaN and infinite coordinates", hostileDxf.notNumbers], ["a line at x = 1e20", () => hostileDxf.farLine(1e20)],
    ["a line reaching to 1e308", () => hostileDxf.farReach(1e308)], ["a circle at 1e308", hostileDxf.farCircle],
  ];
  it.each(texts)("%s gives facts and the scan", (_, make) => {
    const text = make();
    const facts = dxf(text);
    expect(facts.entities).toBeGreaterThan(0);
    const extras = scanDxf(text, { rooms: facts.rooms ?? [], doors: 0, windows: 0 });
    expect(extras).toBeTruthy();
  }, 10_000);
});

describe("the IFC reader on hostile models", () => {
  it("a space named by 200,000 escaped characters keeps the ordinary rooms", () => {
    const f = ifc(ifcWithLongName());
    expect(f.rooms.map((r) => [r.name.length > 1000 ? "long" : r.name, r.area]).sort()).toEqual([["Bath", 4], ["Kitchen", 12.5], ["long", 9]]);
  }, 10_000);
});

describe("the IFC quantity engine on cyclic references", () => {
  it("placements, aggregates, mapped items and shells that refer back to themselves end bounded", () => {
    const data = [
      "#1=IFCLOCALPLACEMENT(#2,$);", "#2=IFCLOCALPLACEMENT(#1,$);",
      "#3=IFCRELAGGREGATES('a',$,$,$,#10,(#11));", "#4=IFCRELAGGREGATES('b',$,$,$,#11,(#10));",
      "#10=IFCBUILDINGSTOREY('s1',$,'One',$,$,#1,$,$,.ELEMENT.,0.);", "#11=IFCBUILDINGSTOREY('s2',$,'Two',$,$,#2,$,$,.ELEMENT.,3.);",
      "#20=IFCMAPPEDITEM(#21,$);", "#21=IFCREPRESENTATIONMAP($,#22);", "#22=IFCSHAPEREPRESENTATION($,'Body','MappedRepresentation',(#20));",
      "#23=IFCPRODUCTDEFINITIONSHAPE($,$,(#22));", "#24=IFCSLAB('x',$,'S',$,$,#1,#23,$,.FLOOR.);",
      "#30=IFCBOOLEANRESULT(.DIFFERENCE.,#30,#30);", "#31=IFCSHAPEREPRESENTATION($,'Body','CSG',(#30));", "#32=IFCPRODUCTDEFINITIONSHAPE($,$,(#31));",
      "#33=IFCWALL('w',$,'W',$,$,#2,#32,$,$);",
      "#40=IFCCLOSEDSHELL((#41));", "#41=IFCFACE((#42));", "#42=IFCFACEOUTERBOUND(#40,.T.);", "#43=IFCFACETEDBREP(#40);",
      "#44=IFCSHAPEREPRESENTATION($,'Body','Brep',(#43));", "#45=IFCPRODUCTDEFINITIONSHAPE($,$,(#44));", "#46=IFCCOLUMN('c',$,'C',$,$,#1,#45,$,$);",
    ];
    const text = `ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n${data.join("\n")}\nENDSEC;\nEND-ISO-10303-21;\n`;
    expect(ifc(text).kind).toBe("ifc");
    const q = quantities(indexStep(text));
    expect(q?.elements.map((e) => e.cls).sort()).toEqual(["columns", "slabs", "walls"]);
  }, 10_000);
});
