// A generated IFC4 model for the benchmark: storeys, spaces with NetFloorArea quantities, walls and doors with placements.
export function makeBenchIfc(spacesPerStorey: number, storeys: number): string {
  const out: string[] = [
    "ISO-10303-21;", "HEADER;", "FILE_DESCRIPTION(('ViewDefinition [ReferenceView]'),'2;1');",
    "FILE_NAME('bench.ifc','2026-01-01T00:00:00',(''),(''),'bench','bench','');", "FILE_SCHEMA(('IFC4'));", "ENDSEC;", "DATA;",
    "#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);", "#2=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);", "#3=IFCUNITASSIGNMENT((#1,#2));",
    "#4=IFCPROJECT('0000000000000000000004',$,'Bench',$,$,$,$,$,#3);",
    "#5=IFCCARTESIANPOINT((0.,0.,0.));", "#6=IFCAXIS2PLACEMENT3D(#5,$,$);", "#7=IFCLOCALPLACEMENT($,#6);",
  ];
  let id = 100;
  const gid = (n: number) => n.toString(36).padStart(22, "0");
  for (let s = 0; s < storeys; s++) {
    const storey = id++;
    out.push(`#${storey}=IFCBUILDINGSTOREY('${gid(storey)}',$,'Level ${s}',$,$,#7,$,$,.ELEMENT.,${s * 3000}.);`);
    const contained: number[] = [];
    for (let i = 0; i < spacesPerStorey; i++) {
      const pt = id++, ax = id++, pl = id++, sp = id++, q = id++, qs = id++, rel = id++, wall = id++, wpl = id++, door = id++, dpl = id++;
      out.push(`#${pt}=IFCCARTESIANPOINT((${i * 5000}.,${s * 100}.,0.));`);
      out.push(`#${ax}=IFCAXIS2PLACEMENT3D(#${pt},$,$);`);
      out.push(`#${pl}=IFCLOCALPLACEMENT(#7,#${ax});`);
      out.push(`#${sp}=IFCSPACE('${gid(sp)}',$,'${s}${String(i).padStart(4, "0")}',$,$,#${pl},$,'Room ${i}',.ELEMENT.,.SPACE.,$);`);
      out.push(`#${q}=IFCQUANTITYAREA('NetFloorArea',$,$,${(8 + (i % 40) * 0.5).toFixed(2)},$);`);
      out.push(`#${qs}=IFCELEMENTQUANTITY('${gid(qs)}',$,'Qto_SpaceBaseQuantities',$,$,(#${q}));`);
      out.push(`#${rel}=IFCRELDEFINESBYPROPERTIES('${gid(rel)}',$,$,$,(#${sp}),#${qs});`);
      out.push(`#${wpl}=IFCLOCALPLACEMENT(#${pl},#6);`);
      out.push(`#${wall}=IFCWALL('${gid(wall)}',$,'Wall ${i}',$,$,#${wpl},$,$,.STANDARD.);`);
      out.push(`#${dpl}=IFCLOCALPLACEMENT(#${wpl},#6);`);
      out.push(`#${door}=IFCDOOR('${gid(door)}',$,'Door ${i}',$,$,#${dpl},$,$,2100.,900.,.DOOR.,$,$);`);
      contained.push(sp, wall, door);
    }
    out.push(`#${id++}=IFCRELCONTAINEDINSPATIALSTRUCTURE('${gid(id)}',$,$,$,(${contained.map((c) => `#${c}`).join(",")}),#${storey});`);
  }
  out.push("ENDSEC;", "END-ISO-10303-21;");
  return out.join("\n") + "\n";
}
