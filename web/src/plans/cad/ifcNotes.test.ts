import { describe, expect, it } from "vitest";
import { reviewNotes, roofs, noAreaAndHollow } from "./ifcNotes";
import type { ClassRecord, QuantityResult } from "./ifcQuantities";
import { quantities } from "./ifcQuantities";
import { indexStep } from "./step";

const cls = (c: Partial<ClassRecord> & Pick<ClassRecord, "cls">): ClassRecord => ({ count: 1, length_m: 0, area_m2: 0, volume_m3: 0, byType: [], ...c });
const space = (name: string, area: number) => ({ name, area, fromShape: false, external: false });

describe("IFC review notes", () => {
  it("give only the rooms summary for a fully measured model", () => {
    const q: QuantityResult = {
      elements: [cls({ cls: "walls", count: 4, length_m: 20, area_m2: 60, volume_m3: 12 }), cls({ cls: "slabs", count: 1, area_m2: 40, volume_m3: 8 })],
      spaces: [space("Office", 25), space("Bath", 6.4)],
    };
    expect(reviewNotes(q)).toEqual(["فراغان في الملف، منها غرفتان مجموع مساحتها 31 م²."]);
  });

  it.each([
    [101, ""],
    [115, "مساحة الأسقف المائلة (السطح) 115 م² بجانب مسقطها 100 م²: الأولى لبنود التغطية والعزل والقرميد."],
  ])("a roof of 100 m² plan with %s m² sloped surface", (slope, note) => {
    expect(roofs({ elements: [cls({ cls: "roofs", area_m2: 100, slope_m2: slope })] })).toBe(note);
  });

  it("give the hand-entry advice for hollow-core slabs even when other slabs were measured", () => {
    const q: QuantityResult = { elements: [cls({ cls: "slabs", count: 5, area_m2: 300, hollow: 2 })] };
    expect(noAreaAndHollow(q)).toBe("2 بلاطة مفرّغة (Hollow-core) بلا مساحة مخزّنة: حجمها صافٍ بعد التجاويف فلا تُحسب مساحتها منه، فأدخل مساحتها بيدك.");
  });
});

describe("IFC quantity engine", () => {
  const file = (data: string[]) => `ISO-10303-21;\nHEADER;\nFILE_NAME('m','',(''),(''),'','Revit','');\nENDSEC;\nDATA;\n${data.join("\n")}\nENDSEC;\n`;
  const walls = (n: number, external: boolean) =>
    Array.from({ length: n }, (_, i) => {
      const id = 100 + i * 10;
      return [
        `#${id}=IFCWALL('w${id}',$,'Basic Wall:Ext:1',$,$,$,$,$,.STANDARD.);`,
        `#${id + 1}=IFCQUANTITYLENGTH('Length',$,$,5.);`,
        `#${id + 2}=IFCQUANTITYAREA('NetSideArea',$,$,15.);`,
        `#${id + 3}=IFCELEMENTQUANTITY('q${id}',$,'Qto_WallBaseQuantities',$,$,(#${id + 1},#${id + 2}));`,
        `#${id + 4}=IFCRELDEFINESBYPROPERTIES('r${id}',$,$,$,(#${id}),#${id + 3});`,
        `#${id + 5}=IFCPROPERTYSINGLEVALUE('IsExternal',$,IFCBOOLEAN(${external ? ".T." : ".F."}),$);`,
        `#${id + 6}=IFCPROPERTYSET('p${id}',$,'Pset_WallCommon',$,(#${id + 5}));`,
        `#${id + 7}=IFCRELDEFINESBYPROPERTIES('s${id}',$,$,$,(#${id}),#${id + 6});`,
      ].join("\n");
    });

  it("drops the external split when 30 walls all say external", () => {
    const q = quantities(indexStep(file(walls(30, true))))!;
    const w = q.elements.find((e) => e.cls === "walls")!;
    expect([w.count, w.length_m, w.area_m2]).toEqual([30, 150, 450]);
    expect(w.split).toBeUndefined();
    expect(q.extUniform).toBe(true);
    expect(q.author).toBe("Revit");
  });

  it("splits walls by placement when the flags differ", () => {
    const q = quantities(indexStep(file([...walls(3, true)])))!;
    expect(q.elements[0].split).toEqual({ "خارجي": { count: 3, length_m: 15, area_m2: 45, volume_m3: 0 } });
  });

  it("removes a space that holds three rooms of its storey named like them, and measures a room without an area", () => {
    let id = 1000;
    const rect = (x: number, y: number, w: number, h: number) => {
      const pt = id++, ax = id++, pl = id++, p2 = id++, a2 = id++, prof = id++, solid = id++, rep = id++, shape = id++;
      return {
        lines: [
          `#${pt}=IFCCARTESIANPOINT((${x},${y},0.));`, `#${ax}=IFCAXIS2PLACEMENT3D(#${pt},$,$);`, `#${pl}=IFCLOCALPLACEMENT(#7,#${ax});`,
          `#${p2}=IFCCARTESIANPOINT((${w / 2},${h / 2}));`, `#${a2}=IFCAXIS2PLACEMENT2D(#${p2},$);`,
          `#${prof}=IFCRECTANGLEPROFILEDEF(.AREA.,$,#${a2},${w},${h});`, `#${solid}=IFCEXTRUDEDAREASOLID(#${prof},$,$,3000.);`,
          `#${rep}=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#${solid}));`, `#${shape}=IFCPRODUCTDEFINITIONSHAPE($,$,(#${rep}));`,
        ],
        pl, shape,
      };
    };
    const lines: string[] = ["#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);", "#5=IFCCARTESIANPOINT((0.,0.,0.));", "#6=IFCAXIS2PLACEMENT3D(#5,$,$);",
      "#7=IFCLOCALPLACEMENT(#8,#6);", "#8=IFCLOCALPLACEMENT(#7,#6);", "#9=IFCBUILDINGSTOREY('s',$,'GF',$,$,$,$,$,.ELEMENT.,0.);"];
    const spaces: number[] = [];
    const add = (name: string, long: string, r: ReturnType<typeof rect>) => {
      const sp = id++;
      lines.push(...r.lines, `#${sp}=IFCSPACE('${sp}',$,'${name}',$,$,#${r.pl},#${r.shape},'${long}',.ELEMENT.,.INTERNAL.,$);`);
      spaces.push(sp);
    };
    add("Z1", "Flat A", rect(0, 0, 10000, 6000));
    add("1", "Flat A", rect(500, 500, 4000, 5000));
    add("2", "Flat A", rect(5000, 500, 4000, 2000));
    add("3", "Flat A", rect(5000, 3000, 4000, 2500));
    lines.push(`#900=IFCRELAGGREGATES('g',$,$,$,#9,(${spaces.map((s) => `#${s}`).join(",")}));`);
    const q = quantities(indexStep(file(lines)))!;
    expect(q.zones).toEqual({ count: 1, area: 60, names: ["Z1 Flat A"] });
    expect(q.spaces!.map((s) => [s.name, s.area, s.fromShape])).toEqual([["1 Flat A", 20, true], ["3 Flat A", 10, true], ["2 Flat A", 8, true]]);
  });

  it("reads space areas with the net value first and the storey", () => {
    const q = quantities(indexStep(file([
      "#1=IFCBUILDINGSTOREY('s',$,'GF',$,$,$,$,$,.ELEMENT.,0.);",
      "#2=IFCSPACE('a',$,'101',$,$,$,$,'Kitchen',.ELEMENT.,.INTERNAL.,$);",
      "#3=IFCQUANTITYAREA('GrossFloorArea',$,$,12.);", "#4=IFCQUANTITYAREA('NetFloorArea',$,$,11.5);",
      "#5=IFCELEMENTQUANTITY('q',$,'BaseQuantities',$,$,(#3,#4));", "#6=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#2),#5);",
      "#7=IFCRELAGGREGATES('g',$,$,$,#1,(#2));",
    ])))!;
    expect(q.spaces).toEqual([{ name: "101 Kitchen", area: 11.5, gross: 12, storey: "GF", fromShape: false, external: false }]);
  });
});

describe("IFC quantity engine geometry", () => {
  it("measures a wall and a slab without stored quantities from their extruded profiles, marked estimated", () => {
    const data = [
      "#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);", "#3=IFCDIRECTION((0.,0.,1.));",
      "#10=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,5000.,200.);", "#11=IFCEXTRUDEDAREASOLID(#10,$,#3,3000.);",
      "#12=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#11));", "#13=IFCPRODUCTDEFINITIONSHAPE($,$,(#12));",
      "#14=IFCWALL('w',$,'W1',$,$,$,#13,$,$);",
      "#20=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,4000.,5000.);", "#21=IFCEXTRUDEDAREASOLID(#20,$,#3,250.);",
      "#22=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#21));", "#23=IFCMAPPEDITEM(#25,$);", "#24=IFCSHAPEREPRESENTATION($,'Body','MappedRepresentation',(#23));",
      "#25=IFCREPRESENTATIONMAP($,#22);", "#26=IFCPRODUCTDEFINITIONSHAPE($,$,(#24));", "#27=IFCSLAB('s',$,'S1',$,$,$,#26,$,.FLOOR.);",
    ];
    const q = quantities(indexStep(`ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n${data.join("\n")}\nENDSEC;\n`))!;
    const wall = q.elements.find((e) => e.cls === "walls")!, slab = q.elements.find((e) => e.cls === "slabs")!;
    expect([wall.length_m, wall.area_m2, wall.volume_m3, wall.estimated]).toEqual([5, 15, 3, true]);
    expect([slab.area_m2, slab.volume_m3, slab.estimated]).toEqual([20, 5, true]);
  });
});

describe("IFC quantity engine on bodies of faces", () => {
  // a box of w x d x h at the origin as 8 points and its 6 faces, wound outwards
  const corners = (w: number, d: number, h: number) => [[0, 0, 0], [w, 0, 0], [w, d, 0], [0, d, 0], [0, 0, h], [w, 0, h], [w, d, h], [0, d, h]];
  const QUADS = [[1, 4, 3, 2], [5, 6, 7, 8], [1, 2, 6, 5], [2, 3, 7, 6], [3, 4, 8, 7], [4, 1, 5, 8]];
  const list = (pts: number[][]) => `(${pts.map((p) => `(${p.map((v) => v.toFixed(1)).join(",")})`).join(",")})`;
  const product = (id: number, type: string, item: number, extra = "$") =>
    [`#${id}=IFCSHAPEREPRESENTATION($,'Body','Tessellation',(#${item}));`, `#${id + 1}=IFCPRODUCTDEFINITIONSHAPE($,$,(#${id}));`,
      `#${id + 2}=${type}('${type}${id}',$,'${type}',$,$,$,#${id + 1},$,${extra});`];

  it("measures a triangulated slab, a faceted wall and a polygonal column without stored quantities", () => {
    const tri = QUADS.flatMap(([a, b, c, d]) => [[a, b, c], [a, c, d]]);
    const wallPts = corners(6, 0.2, 3).map((p, i) => `#${200 + i}=IFCCARTESIANPOINT((${p.join(",")}));`);
    const wallFaces = QUADS.map((q, i) => [`#${210 + i * 3}=IFCPOLYLOOP((${q.map((n) => `#${199 + n}`).join(",")}));`,
      `#${211 + i * 3}=IFCFACEOUTERBOUND(#${210 + i * 3},.T.);`, `#${212 + i * 3}=IFCFACE((#${211 + i * 3}));`]).flat();
    const data = [
      "#1=IFCCARTESIANPOINTLIST3D(" + list(corners(4, 5, 0.2)) + ");",
      `#2=IFCTRIANGULATEDFACESET(#1,$,.T.,(${tri.map((t) => `(${t.join(",")})`).join(",")}),$);`,
      ...product(10, "IFCSLAB", 2, ".FLOOR."),
      ...wallPts, ...wallFaces,
      `#250=IFCCLOSEDSHELL((${QUADS.map((_, i) => `#${212 + i * 3}`).join(",")}));`, "#251=IFCFACETEDBREP(#250);",
      ...product(260, "IFCWALL", 251),
      "#300=IFCCARTESIANPOINTLIST3D(" + list(corners(0.3, 0.3, 3)) + ");",
      ...QUADS.map((q, i) => `#${310 + i}=IFCINDEXEDPOLYGONALFACE((${q.join(",")}));`),
      `#320=IFCPOLYGONALFACESET(#300,.T.,(${QUADS.map((_, i) => `#${310 + i}`).join(",")}),$);`,
      ...product(330, "IFCCOLUMN", 320),
    ];
    const q = quantities(indexStep(`ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n${data.join("\n")}\nENDSEC;\n`))!;
    const of = (c: string) => q.elements.find((e) => e.cls === c)!;
    expect([of("slabs").area_m2, of("slabs").volume_m3, of("slabs").estimated]).toEqual([20, 4, true]);
    expect([of("walls").length_m, of("walls").area_m2, of("walls").volume_m3]).toEqual([6, 18, 3.6]);
    expect([of("columns").length_m, of("columns").volume_m3]).toEqual([3, 0.27]);
  });

  it("gives no volume for a shell that does not close", () => {
    const open = QUADS.slice(0, 5).flatMap(([a, b, c, d]) => [[a, b, c], [a, c, d]]);
    const data = ["#1=IFCCARTESIANPOINTLIST3D(" + list(corners(4, 5, 0.2)) + ");",
      `#2=IFCTRIANGULATEDFACESET(#1,$,.F.,(${open.map((t) => `(${t.join(",")})`).join(",")}),$);`, ...product(10, "IFCSLAB", 2, ".FLOOR.")];
    const slab = quantities(indexStep(`ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n${data.join("\n")}\nENDSEC;\n`))!.elements[0];
    expect([slab.area_m2, slab.volume_m3]).toEqual([20, 0]);
  });
});

describe("IFC quantity corrections", () => {
  it("divides quantities stored in a smaller unit, checked against the body, and notes it", () => {
    const data = [
      "#3=IFCDIRECTION((0.,0.,1.));", "#10=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,5.,0.2);", "#11=IFCEXTRUDEDAREASOLID(#10,$,#3,3.);",
      "#12=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#11));", "#13=IFCPRODUCTDEFINITIONSHAPE($,$,(#12));", "#14=IFCWALL('w',$,'W1',$,$,$,#13,$,$);",
      "#20=IFCQUANTITYAREA('NetSideArea',$,$,150000.);", "#21=IFCQUANTITYVOLUME('NetVolume',$,$,3000000.);", "#22=IFCQUANTITYLENGTH('Length',$,$,5.);",
      "#23=IFCELEMENTQUANTITY('q',$,'Qto_WallBaseQuantities',$,$,(#20,#21,#22));", "#24=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#14),#23);",
    ];
    const q = quantities(indexStep(`ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n${data.join("\n")}\nENDSEC;\n`))!;
    const wall = q.elements[0];
    expect([wall.length_m, wall.area_m2, wall.volume_m3, wall.unitFix]).toEqual([5, 15, 3, 1]);
    expect(reviewNotes(q)).toContain("كميات الملف بوحدة أصغر من المعلنة، صُحّحت: 1 جداراً.");
  });
});
