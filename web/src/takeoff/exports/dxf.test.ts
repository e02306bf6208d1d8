import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { cadMapOf, importDxf, readDxf, sheetDxf, transformOf, unitCode, type SheetGeometry } from "./dxf";
import { exportItems } from "./items";
import { SAMPLE, SCALE } from "./testItems";

const here = path.dirname(fileURLToPath(import.meta.url));
const script = path.join(here, "..", "..", "plans", "dxfwrite", "fixtures", "ezdxf_read.py");
const dir = mkdtempSync(path.join(tmpdir(), "brs-tkdxf-"));

function ezdxf(text: string, name: string) {
  const file = path.join(dir, name);
  writeFileSync(file, text);
  const r = spawnSync("/usr/bin/python3", [script, file], { encoding: "utf8" });
  expect(r.status, r.stderr).toBe(0);
  return JSON.parse(r.stdout) as { error?: string; insunits: number; errors: string[]; layers: Record<string, number>; blocks: Record<string, { ents: { type: string }[] }>; entities: Record<string, any>[] };
}

const items = () => exportItems(SAMPLE, { scaleOf: () => SCALE });
const sheet: SheetGeometry = { page: 1, width: 842, height: 595, scale: SCALE };
const close = (a: number[], b: number[], d = 0.02) => a.every((v, i) => Math.abs(v - b[i]!) <= d);

describe("take-off DXF of a sheet", { timeout: 60_000 }, () => {
  it("metres mode: layers by item, metres from the lower-left corner, read by ezdxf without errors", () => {
    const { text, items: n, mode } = sheetDxf(items(), sheet);
    expect([n, mode]).toEqual([3, "m"]);
    const read = ezdxf(text, "m.dxf");
    expect(read.error).toBeUndefined();
    expect(read.errors).toEqual([]);
    // the R12-style overlay names its unit in a comment, as CAD programs of that version have no unit variable
    expect(text).toContain("999\r\nbrs-units=6\r\n");
    expect(Object.keys(read.layers).filter((l) => l.startsWith("BRS")).sort()).toEqual(["BRS1", "BRS2_D1", "BRS3_W-20_EXT"]);
    expect(read.layers.BRS2_D1).toBe(1); // red
    const room = read.entities.find((e) => e.type === "POLYLINE" && e.layer === "BRS1")!;
    expect(room.closed).toBe(true);
    // (100, 100) on the page is 100 points from the left and 495 up, at 0.0352778 m per point
    expect(close(room.pts[0], [3.5278, (595 - 100) * 0.0352778])).toBe(true);
    const inserts = read.entities.filter((e) => e.type === "INSERT");
    // the excluded position and the one on sheet 2 are left out; the turned one keeps its turn
    expect(inserts).toHaveLength(3);
    expect(inserts.map((e) => Math.round(e.rot))).toEqual([0, 45, 0]);
    expect(read.blocks.BRS2_D1_SYM!.ents.map((e) => e.type)).toEqual(["CIRCLE", "TEXT"]);
    const label = read.entities.find((e) => e.type === "TEXT" && e.layer === "BRS1");
    expect(label).toBeDefined();
  });

  it("map mode: the drawing's own coordinates and unit from the keywords", () => {
    // millimetre drawing: 1 point = 10 mm, origin shifted
    const keywords = "brs-cad-scale=100 brs-cad-map=0.1,0,0,0.1,20,30|1,0,0,1,0,0 brs-cad-um=0.001";
    const map = cadMapOf(keywords, 1)!;
    expect(map.unitM).toBe(0.001);
    const g: SheetGeometry = { ...sheet, map };
    expect(unitCode(g)).toBe(4);
    const tr = transformOf(g);
    // page (20, 595 − 30) is PDF (20, 30): the drawing's origin
    expect(close(tr.to([20, 565]), [0, 0])).toBe(true);
    expect(close(tr.to([30, 555]), [100, 100])).toBe(true);
    const overlay = sheetDxf(items(), g).text;
    const read = ezdxf(overlay, "map.dxf");
    expect(overlay).toContain("999\r\nbrs-units=4\r\n");
    const room = read.entities.find((e) => e.type === "POLYLINE" && e.layer === "BRS1")!;
    expect(close(room.pts[0], [800, (595 - 100 - 30) * 10], 0.5)).toBe(true);
    // with the drawing underneath: an external reference at 0,0 clipped to the sheet outline
    const under = ezdxf(sheetDxf(items(), g, { underlay: "C:\\plans\\ground.dwg" }).text, "under.dxf");
    expect(under.errors).toEqual([]);
    expect(under.blocks.BRS_SOURCE).toMatchObject({ xref: true, path: "C:\\plans\\ground.dwg" });
    const ref = under.entities.find((e) => e.type === "INSERT" && e.block === "BRS_SOURCE")!;
    expect(ref.clip.map((p: number[]) => p.map(Math.round))).toEqual([[-200, 5650], [8220, 5650], [8220, -300], [-200, -300]]);
    // the sheet-points mode has no drawing to lay underneath
    expect(sheetDxf(items(), sheet, { underlay: "x.dwg" }).text).not.toContain("BRS_SOURCE");
    expect(cadMapOf("brs-cad-um=0.001", 1)).toBeNull();
    expect(cadMapOf(keywords, 3)).toBeNull();
  });

  it.each([
    ["m", sheet],
    ["raw", { ...sheet, scale: null }],
    ["map", { ...sheet, map: { m: [0.1, 0, 0, 0.1, 20, 30], unitM: 0.001 } }],
  ] as const)("%s mode exported and imported again gives the shapes at the same places", (mode, g) => {
    const before = items();
    const { text } = sheetDxf(before, g as SheetGeometry);
    expect(readDxf(text).mode).toBe(mode);
    const back = importDxf(text, () => ({ ...(g as SheetGeometry), scale: 50 }), "m1");
    expect(back.map((m) => [m.name, m.kind, m.code ?? ""])).toEqual([["غرفة النوم", "area", ""], ["باب خشب", "count", "D1"], ["جدار بلوك", "length", "w-20 ext"]]);
    const poly = (back[0]!.areas as { poly: number[][] }[])[0]!.poly;
    expect(poly.every((p, i) => close(p, (SAMPLE[0]!.areas as { poly: number[][] }[])[0]!.poly[i]!))).toBe(true);
    const hits = back[1]!.hits as { cx: number; cy: number; box: number[]; quad?: number[][] }[];
    expect(hits.map((h) => [h.cx, h.cy])).toEqual([[120, 120], [130, 130], [500, 500]]);
    expect(close(hits[0]!.box, [115, 115, 125, 125], 0.05)).toBe(true);
    expect(hits[1]!.quad).toBeDefined();
    expect(back[1]!.mk).toBe("ci");
    expect(back[1]!.color).toBe("#dc2626");
    const pts = (back[2]!.lines as { pts: number[][] }[])[0]!.pts;
    expect(close(pts[1]!, [283.46, 0])).toBe(true);
  });

  it("without definitions the kind comes from the geometry: tags and labelled shapes are counts", () => {
    const dxf = (layer: string, body: string) => `0\r\nSECTION\r\n2\r\nENTITIES\r\n${body}0\r\nENDSEC\r\n0\r\nEOF\r\n`.replace(/@L/g, layer);
    const poly = (pts: number[][], closed: boolean) => `0\r\nLWPOLYLINE\r\n8\r\n@L\r\n90\r\n${pts.length}\r\n70\r\n${closed ? 1 : 0}\r\n` + pts.map((p) => `10\r\n${p[0]}\r\n20\r\n${p[1]}\r\n`).join("");
    const txt = (s: string, x: number, y: number) => `0\r\nTEXT\r\n8\r\n@L\r\n10\r\n${x}\r\n20\r\n${y}\r\n40\r\n1\r\n1\r\n${s}\r\n`;
    const raw: SheetGeometry = { ...sheet, scale: null };
    const read = (text: string) => importDxf(text, () => raw, "m1").map((m) => [m.name, m.kind, ((m.hits ?? m.areas ?? m.lines) as unknown[]).length]);
    expect(read(dxf("BRS7_DOORS", txt("D1", 10, 10) + txt("D-2", 50, 10)))).toEqual([["DOORS", "count", 2]]);
    expect(read(dxf("BRS2_LAMPS", poly([[0, 0], [10, 0], [10, 10], [0, 10]], true) + txt("L1", 5, 5) + poly([[20, 0], [30, 0], [30, 10], [20, 10]], true) + txt("L1", 25, 5)))).toEqual([["LAMPS", "count", 2]]);
    expect(read(dxf("BRS3_SLAB", poly([[0, 0], [100, 0], [100, 100]], true)))).toEqual([["SLAB", "area", 1]]);
    expect(read(dxf("BRS4_KERB", poly([[0, 0], [100, 0]], false) + txt("kerb stone", 0, 0)))).toEqual([["KERB", "length", 1]]);
  });

  it("a DXF without prefixed layers holds no take-off", () => {
    const plain = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLWPOLYLINE\r\n8\r\nWALLS\r\n90\r\n2\r\n70\r\n0\r\n10\r\n0\r\n20\r\n0\r\n10\r\n5\r\n20\r\n5\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    expect(importDxf(plain, () => sheet, "m1")).toEqual([]);
    expect(importDxf("not a dxf at all", () => sheet, "m1")).toEqual([]);
  });
});
