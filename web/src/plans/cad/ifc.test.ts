import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import path from "node:path";
import { ifc, ifcExtras } from "./ifc";
import { sharedFixtures } from "./testFixtures";
import { webIfcSpaceAreas } from "../../../bench/webIfcPeer";
import { decodeStepString } from "./step";

const real = ["duplex.ifc", "AC20-FZK-Haus.ifc", "IfcOpenHouse_IFC4.ifc"];

describe("ifc reader on real models", () => {
  it.each(real)("%s: every space with its stored area, every storey and element count, as web-ifc reads them", async (name) => {
    const bytes = readFileSync(path.join(sharedFixtures, "ifc", name));
    const ours = ifc(bytes.toString("utf8"));
    const theirs = await webIfcSpaceAreas(new Uint8Array(bytes));
    expect(ours.spaces).toBe(theirs.spaces);
    expect(ours.roomsCount).toBe(theirs.areas.size);
    const areas = (list: number[]) => list.map((a) => Math.round(a * 100) / 100).sort((a, b) => a - b);
    expect(areas(ours.rooms.map((r) => r.area))).toEqual(areas([...theirs.areas.values()]).slice(-40));
    expect(ours.storeys ?? 0).toBe(theirs.storeys);
    expect(ours.doors).toBe(theirs.doors);
    expect(ours.walls).toBe(theirs.walls);
  });

  it("reads the IFC2x3 duplex: 21 spaces with areas, four storeys by elevation", () => {
    const f = ifc(readFileSync(path.join(sharedFixtures, "ifc", "duplex.ifc"), "utf8"));
    expect([f.spaces, f.roomsCount, f.roomsTotal]).toEqual([21, 21, 422.06]);
    expect(f.levels).toEqual([
      { name: "T/FDN", elevation_m: -1.25 },
      { name: "Level 1", elevation_m: 0 },
      { name: "Level 2", elevation_m: 3.1 },
      { name: "Roof", elevation_m: 6 },
    ]);
  });
});

const step = (units: string, data: string) =>
  `ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n${units}\n${data}\nENDSEC;\nEND-ISO-10303-21;\n`;
const space = (id: number, name: string) => `#${id}=IFCSPACE('${String(id).padStart(22, "0")}',$,'${name}',$,$,$,$,'${name} long',.ELEMENT.,.INTERNAL.,$);`;
const qset = (id: number, items: [number, string, number][], of: number[], ifc2x3 = false) =>
  items.map(([q, n, v]) => `#${q}=IFCQUANTITYAREA('${n}',$,$,${v}${ifc2x3 ? "" : ",$"});`).join("\n") +
  `\n#${id}=IFCELEMENTQUANTITY('q${id}',$,'BaseQuantities',$,$,(${items.map(([q]) => `#${q}`).join(",")}));` +
  `\n#${id + 50}=IFCRELDEFINESBYPROPERTIES('r${id}',$,$,$,(${of.map((o) => `#${o}`).join(",")}),#${id});`;

describe("ifc reader on hand-written models", () => {
  it("reads 25,000,000 mm² as 25 m² in a model in millimetres", () => {
    const f = ifc(step("#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);", space(10, "Hall") + "\n" + qset(20, [[21, "NetFloorArea", 25_000_000]], [10])));
    expect(f.rooms).toEqual([{ name: "Hall", area: 25 }]);
  });

  it("prefers NetFloorArea over the gross area, in either order", () => {
    const f = ifc(step("", space(10, "A") + "\n" + qset(20, [[21, "GrossFloorArea", 30], [22, "NetFloorArea", 27.5]], [10])));
    expect(f.rooms).toEqual([{ name: "A", area: 27.5 }]);
  });

  it("reads an IFC2x3 area quantity, whose value is the last attribute", () => {
    const f = ifc(step("", space(10, "Bedroom") + "\n" + qset(20, [[21, "GrossFloorArea", 14.25]], [10], true)));
    expect(f.rooms).toEqual([{ name: "Bedroom", area: 14.25 }]);
  });

  it("notes spaces without stored areas, and lists storeys at one elevation once, converted to metres", () => {
    const data = [space(10, "A"), "#30=IFCBUILDINGSTOREY('a',$,'GF',$,$,$,$,$,.ELEMENT.,0.);", "#31=IFCBUILDINGSTOREY('b',$,'L1',$,$,$,$,$,.ELEMENT.,3000.);", "#32=IFCBUILDINGSTOREY('c',$,'L1 copy',$,$,$,$,$,.ELEMENT.,3000.);"].join("\n");
    const f = ifc(step("#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);", data));
    expect(f.notes).toEqual(["الملف يحتوي غرفا بلا مساحات مخزنة."]);
    expect(f.levels).toEqual([{ name: "GF", elevation_m: 0 }, { name: "L1", elevation_m: 3 }]);
    expect(f.storeys).toBe(3);
    expect(ifcExtras(step("", data)).units).toBe("m");
  });

  it("keeps strings with semicolons, quotes and parentheses inside one instance", () => {
    const f = ifc(step("", "#10=IFCSPACE('0000000000000000000010',$,'Bed; (main) ''A''',$,$,$,$,$,.ELEMENT.,$,$);\n" + qset(20, [[21, "Area", 9]], [10])));
    expect(f.rooms).toEqual([{ name: "Bed; (main) 'A'", area: 9 }]);
  });

  it.each([
    ["K\\X2\\00FC\\X0\\che", "Küche"],
    ["\\X2\\062D0645062706450020\\X0\\1", "حمام 1"],
    ["\\X4\\0001F600\\X0\\", "😀"],
    ["\\S\\D", "Ä"],
    ["\\X\\E9", "é"],
    ["it''s", "it's"],
  ])("decodes %s", (raw, text) => expect(decodeStepString(raw)).toBe(text));
});
