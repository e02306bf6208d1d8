import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import path from "node:path";
import { sharedFixtures } from "./testFixtures";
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
    expect(q.elements[0].split).toEqual({ external: { count: 3, length_m: 15, area_m2: 45, volume_m3: 0 } });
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

describe("IFC elements measured under another class", () => {
  it("sets the finish floors of a real Revit model lying on its slabs apart from the slabs", () => {
    const q = quantities(indexStep(readFileSync(path.join(sharedFixtures, "ifc", "duplex.ifc"), "utf8")))!;
    const fin = q.elements.find((e) => e.cls === "slab_finish")!;
    expect(fin.byType.map((t) => [t.name, t.count])).toEqual([["Floor:Finish Floor - Wood", 8], ["Floor:Finish Floor - Ceramic Tile", 6]]);
    const slabs = q.elements.find((e) => e.cls === "slabs")!;
    expect(slabs.count).toBe(7);
    expect(slabs.byType.some((t) => /Finish/.test(t.name))).toBe(false);
    expect(reviewNotes(q).join(" ")).toContain("14 طبقة رقيقة على بلاطات أثخن منها");
  });

  it("measures fascias as roof edges and trusses apart from members, and reports a thin slab lying on nothing", () => {
    let id = 100;
    const element = (entity: string, name: string, qs: [string, string, number][]) => {
      const e = id;
      const q = qs.map(([kind, n, v], i) => `#${e + 1 + i}=IFCQUANTITY${kind}('${n}',$,$,${v.toFixed(2)});`);
      const set = e + 1 + qs.length;
      const lines = [
        `#${e}=${entity}('g${e}',$,'${name}:${e}',$,'${name}',$,$,$,$);`, ...q,
        `#${set}=IFCELEMENTQUANTITY('q${e}',$,'BaseQuantities',$,$,(${qs.map((_, i) => `#${e + 1 + i}`).join(",")}));`,
        `#${set + 1}=IFCRELDEFINESBYPROPERTIES('r${e}',$,$,$,(#${e}),#${set});`,
      ];
      id += 10;
      return lines.join("\n");
    };
    const text = `ISO-10303-21;\nHEADER;\nFILE_NAME('m','',(''),(''),'','Revit','');\nENDSEC;\nDATA;\n` + [
      element("IFCMEMBER", "Fascia 200", [["LENGTH", "Length", 12.4], ["LENGTH", "Width", 0.2]]),
      element("IFCMEMBER", "Fascia 200", [["LENGTH", "Length", 8], ["LENGTH", "Width", 0.2]]),
      element("IFCMEMBER", "Roof Truss T1", [["LENGTH", "Length", 9], ["VOLUME", "NetVolume", 0.3]]),
      element("IFCMEMBER", "Mullion", [["LENGTH", "Length", 3]]),
      element("IFCSLAB", "Screed 20", [["LENGTH", "Width", 0.02], ["AREA", "NetArea", 10]]),
      element("IFCSLAB", "Concrete 200", [["LENGTH", "Width", 0.2], ["AREA", "NetArea", 40]]),
    ].join("\n") + "\nENDSEC;\n";
    const q = quantities(indexStep(text))!;
    const of = (c: string) => q.elements.find((e) => e.cls === c);
    expect([of("roof_edges")?.count, of("roof_edges")?.length_m, of("trusses")?.count, of("members")?.count]).toEqual([2, 20.4, 1, 1]);
    expect(of("slabs")!.thinAlone).toEqual({ count: 1, area: 10 });
    const notes = reviewNotes(q);
    expect(notes).toContain("حواف الأسقف (عنصران، تُسعّر بالمتر الطولي): Fascia 200 20 م.ط بعرض 0.2 م.");
    expect(notes.join(" ")).toContain("بلاطة واحدة رقيقة (3 سم أو أقل) لا تقع على بلاطة (10 م²)");
  });
});

describe("thin walls", () => {
  // walls drawn as rectangles extruded 3 m: centre (x, y), length along x, thickness along y
  const model = (walls: [string, number, number, number, number, string?][]) => {
    let id = 100;
    const lines = ["#1=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);", "#2=IFCUNITASSIGNMENT((#1));"];
    for (const [name, x, y, len, t, material] of walls) {
      const w = id;
      // a material as layer sets carry it: wall -> usage -> set -> layer -> material
      if (material) lines.push(`#${w + 90001}=IFCMATERIAL('${material}',$,$);`, `#${w + 90002}=IFCMATERIALLAYER(#${w + 90001},${t},$,$,$,$,$);`,
        `#${w + 90003}=IFCMATERIALLAYERSET((#${w + 90002}),$,$);`, `#${w + 90004}=IFCMATERIALLAYERSETUSAGE(#${w + 90003},.AXIS2.,.POSITIVE.,0.,$);`,
        `#${w + 90005}=IFCRELASSOCIATESMATERIAL('m${w}',$,$,$,(#${w}),#${w + 90004});`);
      lines.push(
        `#${w + 1}=IFCCARTESIANPOINT((${x},${y},0.));`, `#${w + 2}=IFCAXIS2PLACEMENT3D(#${w + 1},$,$);`, `#${w + 3}=IFCLOCALPLACEMENT($,#${w + 2});`,
        `#${w + 4}=IFCCARTESIANPOINT((0.,0.));`, `#${w + 5}=IFCAXIS2PLACEMENT2D(#${w + 4},$);`,
        `#${w + 6}=IFCRECTANGLEPROFILEDEF(.AREA.,$,#${w + 5},${len},${t});`, `#${w + 7}=IFCEXTRUDEDAREASOLID(#${w + 6},$,$,3.);`,
        `#${w + 8}=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#${w + 7}));`, `#${w + 9}=IFCPRODUCTDEFINITIONSHAPE($,$,(#${w + 8}));`,
        `#${w}=IFCWALL('g${w}',$,'${name}:${w}',$,'${name}',#${w + 3},#${w + 9},$,$);`,
      );
      id += 10;
    }
    return `ISO-10303-21;\nHEADER;\nFILE_NAME('m','',(''),(''),'','x','');\nENDSEC;\nDATA;\n${lines.join("\n")}\nENDSEC;\n`;
  };
  it.each([
    ["against the face of a thicker wall, it is that wall's finish", 0.11, 1],
    ["5 cm away from the face, it stays a wall", 0.16, 0],
  ])("a 2 cm layer %s", (_, y, moved) => {
    const q = quantities(indexStep(model([["Block 200", 0, 0, 5, 0.2], ["Plaster 20", 0, y, 5, 0.02]])))!;
    expect(q.elements.find((e) => e.cls === "wall_finish")?.count ?? 0).toBe(moved);
    expect(q.elements.find((e) => e.cls === "walls")!.count).toBe(2 - moved);
    expect(reviewNotes(q).some((n) => n.includes("رقيقة ملاصقة لجدران أو أعمدة"))).toBe(moved === 1);
  });

  it.each([
    ["a finish material", "Gypsum plaster", 1],
    ["a masonry material", "Clay brick", 0],
  ])("a 4 cm layer of %s against a wall is its finish only by that material", (_, material, moved) => {
    const q = quantities(indexStep(model([["Block 200", 0, 0, 5, 0.2], ["Layer 40", 0, 0.12, 5, 0.04, material]])))!;
    const fin = q.elements.find((e) => e.cls === "wall_finish");
    expect(fin?.count ?? 0).toBe(moved);
    expect(fin?.finByMat ?? 0).toBe(moved);
    expect(q.elements.find((e) => e.cls === "walls")!.finByMat).toBeUndefined();
  });
});

describe("the correction counters of walls", () => {
  const wall = (id: number, qs: string[], opts: { external?: boolean; pierced?: boolean } = {}) => [
    `#${id}=IFCWALL('w${id}',$,'Basic Wall:200:${id}',$,'Basic Wall:200',$,$,$,.STANDARD.);`,
    ...qs.map((q, i) => `#${id + 1 + i}=${q};`),
    `#${id + 6}=IFCELEMENTQUANTITY('q${id}',$,'Qto_WallBaseQuantities',$,$,(${qs.map((_, i) => `#${id + 1 + i}`).join(",")}));`,
    `#${id + 7}=IFCRELDEFINESBYPROPERTIES('r${id}',$,$,$,(#${id}),#${id + 6});`,
    ...(opts.external === undefined ? [] : [`#${id + 8}=IFCPROPERTYSINGLEVALUE('IsExternal',$,IFCBOOLEAN(${opts.external ? ".T." : ".F."}),$);`,
      `#${id + 9}=IFCPROPERTYSET('p${id}',$,'Pset_WallCommon',$,(#${id + 8}));`, `#${id + 10}=IFCRELDEFINESBYPROPERTIES('s${id}',$,$,$,(#${id}),#${id + 9});`]),
    ...(opts.pierced ? [`#${id + 11}=IFCOPENINGELEMENT('o${id}',$,$,$,$,$,$,$,.OPENING.);`, `#${id + 12}=IFCRELVOIDSELEMENT('v${id}',$,$,$,#${id},#${id + 11});`] : []),
  ].join("\n");
  const engine = (walls: string[]) => quantities(indexStep(`ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n${walls.join("\n")}\nENDSEC;\n`))!.elements.find((e) => e.cls === "walls")!;
  const L = "IFCQUANTITYLENGTH('Length',$,$,5.)", H = "IFCQUANTITYLENGTH('Height',$,$,3.)";
  const area = (kind: string, v: number) => `IFCQUANTITYAREA('${kind}SideArea',$,$,${v}.)`;

  it.each([
    ["no stored length: the face over the height", [wall(100, [area("Net", 15), H])], { lenFixed: 1 }, 5],
    ["a stored length is kept", [wall(100, [L, area("Net", 15), H])], { lenFixed: undefined }, 5],
    ["an opening cut and the net face equal to the gross", [wall(100, [L, area("Net", 15), area("Gross", 15)], { pierced: true })], { openDoubt: 1 }, 5],
    ["an opening cut and the net face below the gross", [wall(100, [L, area("Net", 13), area("Gross", 15)], { pierced: true })], { openDoubt: undefined }, 5],
    ["no opening and the net face equal to the gross", [wall(100, [L, area("Net", 15), area("Gross", 15)])], { openDoubt: undefined }, 5],
    ["20 walls all flagged external", Array.from({ length: 20 }, (_, i) => wall(100 + i * 20, [L, area("Net", 15)], { external: true })), { extDoubt: 20 }, 100],
    ["flags that differ", [wall(100, [L, area("Net", 15)], { external: true }), wall(120, [L, area("Net", 15)], { external: false })], { extDoubt: undefined }, 10],
  ])("%s", (_, walls, counters, length) => {
    const w = engine(walls);
    expect(w).toMatchObject(Object.fromEntries(Object.entries(counters).filter(([, v]) => v !== undefined)));
    for (const [k, v] of Object.entries(counters)) if (v === undefined) expect(w[k]).toBeUndefined();
    expect(w.length_m).toBe(length);
  });
});

describe("copies", () => {
  it("keep one of the elements written twice at the same place with the same quantities, and twins elsewhere", () => {
    const wall = (id: number, x: number) => [
      `#${id}=IFCWALL('g${id}',$,'Basic Wall:200:7001',$,'Basic Wall:200',#${id + 3},$,$,$);`,
      `#${id + 1}=IFCCARTESIANPOINT((${x},0.,0.));`, `#${id + 2}=IFCAXIS2PLACEMENT3D(#${id + 1},$,$);`, `#${id + 3}=IFCLOCALPLACEMENT($,#${id + 2});`,
      `#${id + 4}=IFCQUANTITYLENGTH('Length',$,$,5.);`, `#${id + 5}=IFCQUANTITYAREA('NetSideArea',$,$,15.);`,
      `#${id + 6}=IFCELEMENTQUANTITY('q${id}',$,'Qto_WallBaseQuantities',$,$,(#${id + 4},#${id + 5}));`,
      `#${id + 7}=IFCRELDEFINESBYPROPERTIES('r${id}',$,$,$,(#${id}),#${id + 6});`,
    ].join("\n");
    const text = `ISO-10303-21;\nHEADER;\nFILE_NAME('m','',(''),(''),'','x','');\nENDSEC;\nDATA;\n${[wall(100, 0), wall(200, 0), wall(300, 0), wall(400, 8)].join("\n")}\nENDSEC;\n`;
    const q = quantities(indexStep(text))!;
    const w = q.elements.find((e) => e.cls === "walls")!;
    expect([w.count, w.length_m, w.area_m2, w.dup]).toEqual([2, 10, 30, 2]);
    expect(reviewNotes(q)).toContain("2 جداراً مكررة في الملف بالكميات نفسها وفي المكان نفسه: عُدّ كل منها مرة واحدة.");
  });
});

describe("generic elements", () => {
  it("are listed by type with the volumes of their types", () => {
    const q: QuantityResult = {
      elements: [cls({
        cls: "generic", count: 3, volume_m3: 2.5,
        byType: [{ name: "Chimney", count: 2, length_m: 0, area_m2: 0, volume_m3: 2.5 }, { name: "Shade", count: 1, length_m: 0, area_m2: 0, volume_m3: 0 }],
      })],
    };
    expect(reviewNotes(q)).toContain("3 عناصر من أصناف أخرى (Chimney ×2، Shade ×1)؛ أحجامها: Chimney: 2، 2.5 م³.");
  });
});

describe("roof slabs", () => {
  it("leave the slabs when their roof has an area of its own, and stay when it has none", () => {
    const model = (roofArea: number | null) => {
      const q = roofArea === null ? [] : [`#11=IFCQUANTITYAREA('NetArea',$,$,${roofArea}.);`, "#12=IFCELEMENTQUANTITY('q',$,'BaseQuantities',$,$,(#11));", "#13=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#10),#12);"];
      return `ISO-10303-21;\nHEADER;\nFILE_NAME('m','',(''),(''),'','x','');\nENDSEC;\nDATA;\n` + [
        "#10=IFCROOF('g10',$,'Roof',$,$,$,$,$,.FLAT_ROOF.);", ...q,
        "#20=IFCSLAB('g20',$,'Roof slab',$,$,$,$,$,.ROOF.);", "#21=IFCQUANTITYAREA('NetArea',$,$,100.);",
        "#22=IFCELEMENTQUANTITY('q2',$,'BaseQuantities',$,$,(#21));", "#23=IFCRELDEFINESBYPROPERTIES('r2',$,$,$,(#20),#22);",
        "#30=IFCRELAGGREGATES('a',$,$,$,#10,(#20));",
      ].join("\n") + "\nENDSEC;\n";
    };
    const owned = quantities(indexStep(model(100)))!;
    expect(owned.elements.find((e) => e.cls === "slabs")).toMatchObject({ count: 0, area_m2: 0, inRoof: 1 });
    expect(owned.elements.find((e) => e.cls === "roofs")!.area_m2).toBe(100);
    expect(reviewNotes(owned)).toContain("بلاطة واحدة من مكوّنات سقف له مساحته في الملف: عُدّت ضمن الأسقف لا البلاطات.");
    const bare = quantities(indexStep(model(null)))!;
    expect(bare.elements.find((e) => e.cls === "slabs")).toMatchObject({ count: 1, area_m2: 100 });
  });
});
