import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { logicalText, overlayLayerName, readOverlayDxf, writeOverlayDxf, type OverlayBlock, type OverlayEnt, type OverlayLayer } from "./overlay";

const here = path.dirname(fileURLToPath(import.meta.url));
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const dir = mkdtempSync(path.join(tmpdir(), "brs-overlay-"));
const unescape = (s: string) => s.replace(/\\U\+([0-9A-F]{4})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));

function ezdxf(text: string) {
  const file = path.join(dir, "overlay.dxf");
  writeFileSync(file, text);
  const r = spawnSync(python, [path.join(here, "fixtures", "read_overlay.py"), file], { encoding: "utf8" });
  expect(r.status, r.stderr).toBe(0);
  return JSON.parse(r.stdout);
}

const layers: OverlayLayer[] = [
  { name: "BRS_Walls", color: "#ff8000" },
  { name: "BRS_Doors", color: "#ff0000" },
  { name: "BRS_Bad", color: "not a colour" },
];
const blocks: OverlayBlock[] = [{ name: "DOT", desc: "Counted spot", ents: [{ k: "circle", layer: "BRS_Doors", c: [0, 0], r: 0.1 }] }];
const ents: OverlayEnt[] = [
  { k: "poly", layer: "BRS_Walls", pts: [[0, 0], [4.5, 0], [4.5, 3.25]], closed: true },
  { k: "poly", layer: "BRS_Walls", pts: [[9, 9]] },
  { k: "circle", layer: "BRS_Doors", c: [2, 2], r: 0.5 },
  { k: "insert", layer: "BRS_Doors", block: "DOT", at: [1, 1] },
  { k: "insert", layer: "BRS_Doors", block: "DOT", at: [3, 1], sx: 2, sy: 2, rot: 90 },
  { k: "text", layer: "BRS_Walls", at: [1, 2], h: 0.25, s: "باب\nخشب", center: true },
  { k: "text", layer: "BRS_Walls", at: [0, -1], h: 0.2, s: "Door D1 (x2)" },
];

describe("overlay DXF", () => {
  const text = writeOverlayDxf({ layers, ents, units: 6, notes: ["brs-map=1,0,0,1", "حصر"], blocks });

  it("is an R12 file that ezdxf reads without errors", () => {
    expect(text.endsWith("\r\n")).toBe(true);
    expect(text.split("\r\n").every((l, i, a) => i === a.length - 1 || !l.includes("\n"))).toBe(true);
    const d = ezdxf(text);
    expect(d.version).toBe("AC1009");
    expect(d.errors).toEqual([]);
    expect(d.layers).toMatchObject({ "0": 7, BRS_Walls: 30, BRS_Doors: 1, BRS_Bad: 7 });
    expect(d.blocks.DOT).toEqual([{ type: "CIRCLE", layer: "0", c: [0, 0], r: 0.1 }]);
    expect(d.block_info.DOT).toEqual({ flags: 0, desc: "Counted spot", xref: false });
    const types = d.entities.map((e: { type: string }) => e.type);
    expect(types).toEqual(["POLYLINE", "CIRCLE", "INSERT", "INSERT", "TEXT", "TEXT"]);
    expect(d.entities[0]).toMatchObject({ pts: [[0, 0], [4.5, 0], [4.5, 3.25]], closed: true });
    expect(d.entities[2]).toMatchObject({ name: "DOT", at: [1, 1], scale: [1, 1], rot: 0 });
    expect(d.entities[3]).toMatchObject({ scale: [2, 2], rot: 90 });
    expect(d.entities[4]).toMatchObject({ style: "BRS_TEXT", h: 0.25, align: [1, 2] });
    // presentation forms in visual order: the word's first letter (ب initial) stands at the right end
    const shown = unescape(d.entities[4].text);
    expect([...shown].every((c) => c === " " || c.charCodeAt(0) >= 0xfe70)).toBe(true);
    expect(shown.charCodeAt(shown.length - 1)).toBe(0xfe91);
    expect(unescape(d.entities[5].text)).toBe("Door D1 (x2)");
  });

  it("reads its own file back to logical text, notes, units and layers", () => {
    const r = readOverlayDxf(text);
    expect(r.units).toBe(6);
    expect(r.note).toBe("brs-map=1,0,0,1");
    expect(r.notes).toContain("حصر");
    expect(r.layers.get("BRS_Walls")).toBe(30);
    expect(r.blocks.get("DOT")).toEqual([{ k: "circle", layer: "0", c: [0, 0], r: 0.1 }]);
    expect(r.descs.get("DOT")).toBe("Counted spot");
    expect(r.ents.map((e) => e.k)).toEqual(["poly", "circle", "insert", "insert", "text", "text"]);
    expect(r.ents[4]).toEqual({ k: "text", layer: "BRS_Walls", at: [1, 2], h: 0.25, s: "باب خشب", center: true });
    expect(r.ents[3]).toEqual({ k: "insert", layer: "BRS_Doors", block: "DOT", at: [3, 1], sx: 2, sy: 2, rot: 90 });
  });

  it.each([["brs-map=1,0,0,1", "brs-map=1,0,0,1"], ["BRS m page=2 w=800 h=600 s=100", "BRS m page=2 w=800 h=600 s=100"], ["BRS-def {}", null], ["brs-mapping", null]])(
    "takes the note %s as the map note: %s", (n, want) => expect(readOverlayDxf(writeOverlayDxf({ layers: [], ents: [], units: 0, notes: [n] })).note).toBe(want));

  it("writes an empty overlay with unit extents and reads LWPOLYLINE and INSUNITS from other files", () => {
    const empty = writeOverlayDxf({ layers: [], ents: [], units: 4 });
    expect(empty).toContain("$EXTMAX\r\n10\r\n1\r\n20\r\n1");
    expect(ezdxf(empty).errors).toEqual([]);
    const other = ["0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "4", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
      "0", "LWPOLYLINE", "8", "A", "90", "2", "70", "1", "10", "0", "20", "0", "10", "5", "20", "2", "0", "ENDSEC", "0", "EOF"].join("\n");
    const r = readOverlayDxf(other);
    expect(r.units).toBe(4);
    expect(r.ents).toEqual([{ k: "poly", layer: "A", pts: [[0, 0], [5, 2]], closed: true }]);
  });

  it.each([
    ["الأعمدة"], ["لا إله"], ["غرفة النوم (1)"], ["مطبخ"], ["Room"],
  ])("gives back %s from its shaped visual form", (s) => {
    const r = readOverlayDxf(writeOverlayDxf({ layers: [], ents: [{ k: "text", layer: "0", at: [0, 0], h: 1, s }], units: 0 }));
    expect((r.ents[0] as { s: string }).s).toBe(s);
    expect(logicalText(s)).toBe(s);
  });

  it.each([["بلاط أرضيات", undefined], ["بلاط", "d1"], ["غرفة النوم (1)", "R-1"]])("a layer and block named for %s read back as written", (name, tag) => {
    const layer = overlayLayerName(name, tag);
    const r = readOverlayDxf(writeOverlayDxf({ layers: [{ name: layer, color: 3 }], blocks: [{ name: layer + "_SYM", ents: [] }],
      ents: [{ k: "insert", layer, block: layer + "_SYM", at: [0, 0] }], units: 0 }));
    expect([...r.layers.keys()]).toEqual(["0", layer]);
    expect(r.ents[0]).toMatchObject({ layer, block: layer + "_SYM" });
    expect([...r.blocks.keys()]).toEqual([layer + "_SYM"]);
  });

  it.each([
    ["بلاط", "d1", "BRS_بلاط_D1"], ["Walls", "w/1 a..b", "BRS_Walls_W_1_A_B"], ["X", "__", "BRS_X"], ["X", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "BRS_X_ABCDEFGHIJKLMNOPQRST"],
  ])("layer of %s tagged %s is %s", (name, tag, want) => expect(overlayLayerName(name, tag)).toBe(want));
});
