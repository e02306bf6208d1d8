// Small generated DXF and IFC texts: hostile ones (nested and self-inserting blocks, huge arrays and polylines,
// far-away and non-numeric coordinates, a long escaped IFC name) and plain ones the readers' tests share.

const pairs = (...kv: (string | number)[]) => {
  const out: string[] = [];
  for (let i = 0; i < kv.length; i += 2) out.push(String(kv[i]), String(kv[i + 1]));
  return out.join("\n") + "\n";
};

const line = (x1: number | string, y1: number | string, x2: number | string, y2: number | string, layer = "A") =>
  pairs(0, "LINE", 8, layer, 10, x1, 20, y1, 11, x2, 21, y2);
const insert = (name: string, x = 0, y = 0, extra: (string | number)[] = []) => pairs(0, "INSERT", 8, "A", 2, name, 10, x, 20, y, ...extra);
const block = (name: string, body: string) => pairs(0, "BLOCK", 8, "0", 2, name, 70, 0, 10, 0, 20, 0) + body + pairs(0, "ENDBLK", 8, "0");

export function dxfOf(blocks: string, entities: string, insunits = 6): string {
  return (
    pairs(0, "SECTION", 2, "HEADER", 9, "$INSUNITS", 70, insunits, 0, "ENDSEC") +
    pairs(0, "SECTION", 2, "BLOCKS") + blocks + pairs(0, "ENDSEC") +
    pairs(0, "SECTION", 2, "ENTITIES") + entities + pairs(0, "ENDSEC", 0, "EOF")
  );
}

// An ordinary room: four walls of 5 m and forty short strokes, enough for a page of its own.
export function room(x = 0, y = 0): string {
  let s = line(x, y, x + 5, y) + line(x + 5, y, x + 5, y + 5) + line(x + 5, y + 5, x, y + 5) + line(x, y + 5, x, y);
  for (let i = 0; i < 40; i++) s += line(x + 0.1 * i, y + 1, x + 0.1 * i, y + 1.2);
  return s;
}

const tenOf = (name: string) => Array.from({ length: 10 }, (_, i) => insert(name, i * 0.1, 0)).join("");

export const hostileDxf = {
  // nine levels of ten inserts each: a billion lines
  nested: () => {
    let blocks = block("B0", line(0, 0, 1, 0));
    for (let k = 1; k <= 9; k++) blocks += block(`B${k}`, tenOf(`B${k - 1}`));
    return dxfOf(blocks, room() + insert("B9"));
  },
  // a block that inserts itself ten times
  selfInsert: () => dxfOf(block("SELF", line(0, 0, 1, 0) + tenOf("SELF")), room() + insert("SELF")),
  // A inserts B inserts A
  cycle: () => dxfOf(block("A", line(0, 0, 1, 0) + tenOf("B")) + block("B", line(0, 0, 0, 1) + tenOf("A")), room() + insert("A")),
  // one insert of a 600 x 600 array
  array: () => dxfOf(block("P", line(0, 0, 0.05, 0)), insert("P", 0, 0, [70, 600, 71, 600, 44, 0.1, 45, 0.1])),
  // one polyline of two million vertices
  longPolyline: (vertices = 2_000_000) => {
    const v: string[] = [];
    for (let i = 0; i < vertices; i++) v.push(`10\n${(i % 1000) * 0.01}\n20\n${Math.floor(i / 1000) * 0.01}`);
    return dxfOf("", pairs(0, "LWPOLYLINE", 8, "A", 90, vertices, 70, 0) + v.join("\n") + "\n");
  },
  // coordinates that are not numbers
  notNumbers: () => dxfOf("", room() + line("nan", "NaN", "inf", "-Infinity") + line("1e999", 0, 0, "x")),
  // one line far away beside an ordinary room
  farLine: (x: number) => dxfOf("", room() + line(x, 0, x + 1, 0)),
  // a line from the room out to a far point
  farReach: (x: number) => dxfOf("", room() + line(0, 0, x, 0)),
  // a circle at the edge of what a number holds
  farCircle: () => dxfOf("", room() + pairs(0, "CIRCLE", 8, "A", 10, 1e308, 20, 1e308, 40, 1e308)),
  // nothing but a far-away drawing
  onlyFar: () => dxfOf("", room(1e20, 1e20)),
};

// An IFC model of named spaces, each with its net floor area.
export function ifcRooms(rooms: [string, number][]): string {
  const lines: string[] = [];
  rooms.forEach(([name, area], i) => {
    const id = 10 + i * 10;
    const g = (k: number) => String(id + k).padStart(22, "0");
    lines.push(
      `#${id}=IFCSPACE('${g(0)}',$,'${name}',$,$,$,$,$,.ELEMENT.,$,$);`,
      `#${id + 1}=IFCQUANTITYAREA('NetFloorArea',$,$,${area},$);`,
      `#${id + 2}=IFCELEMENTQUANTITY('${g(2)}',$,'Qto_SpaceBaseQuantities',$,$,(#${id + 1}));`,
      `#${id + 3}=IFCRELDEFINESBYPROPERTIES('${g(3)}',$,$,$,(#${id}),#${id + 2});`,
    );
  });
  return ["ISO-10303-21;", "HEADER;", "FILE_SCHEMA(('IFC4'));", "ENDSEC;", "DATA;", ...lines, "ENDSEC;", "END-ISO-10303-21;"].join("\n");
}

// Two ordinary rooms and one whose name is a very long \X2\ escape.
export function ifcWithLongName(units = 200_000): string {
  return ifcRooms([["Kitchen", 12.5], ["Bath", 4], ["\\X2\\" + "0628".repeat(units) + "\\X0\\", 9]]);
}

// Two rooms closed by wall lines with their tags (a name over its written area) and a third tag with no walls.
export function roomTagsPlan(): string {
  const text = (t: string, x: number, y: number) => pairs(0, "TEXT", 8, "T", 10, x, 20, y, 40, 0.2, 1, t);
  const tag = (x: number, y: number, name: string, area: string) => text(name, x, y) + text(area, x, y - 0.3);
  const walls = [[0, 0, 7, 0], [7, 0, 7, 3], [7, 3, 0, 3], [0, 3, 0, 0], [4, 0, 4, 3]].map(([a, b, c, d]) => line(a, b, c, d, "A-WALL")).join("");
  return dxfOf("", walls + tag(1.5, 1.8, "Office", "12 m²") + tag(5, 1.8, "Kitchen", "9 m²") + tag(20, 20, "Store", "4 m²"));
}
