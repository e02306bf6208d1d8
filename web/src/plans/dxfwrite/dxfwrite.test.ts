import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { cadVisual, shapeArabic, visualRuns } from "./arabic";
import { aciOf, dxfString, num, writeDxf2000, type DxfBlockDef, type DxfEnt, type DxfLayer } from "./writeDxf2000";

const here = path.dirname(fileURLToPath(import.meta.url));
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; // the Debian python carries ezdxf
// this ezdxf leaves the "\\U+" escapes of a text as they are
const unescape = (s: string) => s.replace(/\\U\+([0-9A-F]{4})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
const dir = mkdtempSync(path.join(tmpdir(), "brs-dxfw-"));

interface Read {
  error?: string; version: string; insunits: number; handseed: string; errors: string[]; fixes: string[];
  layers: Record<string, number>; styles: string[];
  blocks: Record<string, { xref: boolean; path: string; ents: Record<string, unknown>[] }>;
  entities: Record<string, any>[];
}

function readBack(text: string, name: string): Read {
  const file = path.join(dir, name);
  writeFileSync(file, text);
  const r = spawnSync(python, [path.join(here, "fixtures", "ezdxf_read.py"), file], { encoding: "utf8" });
  expect(r.status, r.stderr).toBe(0);
  return JSON.parse(r.stdout);
}

const layers: DxfLayer[] = [
  { name: "BRS_Walls_W1", color: "#ff8000" },
  { name: "BRS_Doors", color: "red" },
  { name: "BRS_Rooms", color: "#0000A5" },
];
const blocks: DxfBlockDef[] = [
  { name: "DOT", ents: [{ k: "circle", layer: "BRS_Doors", c: [0, 0], r: 0.1 }, { k: "poly", layer: "BRS_Doors", pts: [[-0.1, 0], [0.1, 0]] }] },
  { name: "SOURCE", ents: [], xref: "C:\\مخططات\\plan 1.dxf" },
];
const ents: DxfEnt[] = [
  { k: "poly", layer: "BRS_Walls_W1", pts: [[0, 0], [4, 0], [4, 4], [0, 4]], closed: true },
  { k: "poly", layer: "BRS_Walls_W1", pts: [[9, 9]] },
  { k: "poly", layer: "BRS_Walls_W1", pts: [[0.1 + 0.2, 1 / 3], [5, 1e-9]] },
  { k: "circle", layer: "BRS_Doors", c: [2, 2], r: 0.25 },
  { k: "text", layer: "BRS_Rooms", at: [2, 2], h: 0.3, s: "غرفة نوم", centred: true, center: true },
  { k: "text", layer: "BRS_Rooms", at: [1, 1], h: 0.2, s: "Area\n12 m²" },
  { k: "insert", layer: "BRS_Doors", block: "DOT", at: [3, 3], sx: 2, sy: 2, rot: 45 },
  { k: "insert", layer: "BRS_Doors", block: "DOT", at: [1, 3] },
  { k: "insert", layer: "0", block: "SOURCE", at: [0, 0] },
];
const clip: [number, number][] = [[-1, -1], [6, -1], [6, 6], [-1, 6]];

describe("writeDxf2000 read back by ezdxf", () => {
  const text = writeDxf2000(layers, ents, 6, ["Brisotane take-off", "", "second"], blocks, clip);
  const r = readBack(text, "overlay.dxf");

  it("is an R2000 file that audits clean, with every line ended by CR LF", () => {
    expect(r.error).toBeUndefined();
    expect(r.version).toBe("AC1015");
    expect(r.errors).toEqual([]);
    expect(r.insunits).toBe(6);
    expect(text.endsWith("EOF\r\n")).toBe(true);
    expect(text.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);
    expect(text.split("\r\n").slice(0, 8)).toEqual(["999", "Brisotane take-off", "999", "second", "999", "units 6", "0", "SECTION"]);
  });

  it("writes the layers with their nearest colour index, and one text style", () => {
    expect(r.layers).toMatchObject({ "0": 7, BRS_Walls_W1: 30, BRS_Doors: 7, BRS_Rooms: 170 });
    expect(r.styles).toContain("BRS_TEXT");
  });

  it("writes the entities as given; a one-point polyline is left out", () => {
    const types = r.entities.map((e) => e.type);
    expect(types).toEqual(["LWPOLYLINE", "LWPOLYLINE", "CIRCLE", "TEXT", "TEXT", "INSERT", "INSERT", "INSERT"]);
    const [square, open] = r.entities;
    expect(square).toMatchObject({ closed: true, pts: [[0, 0], [4, 0], [4, 4], [0, 4]] });
    expect(open.closed).toBe(false);
    expect(open.pts[0][0]).toBe(0.3);
    expect(r.entities[2]).toMatchObject({ c: [2, 2], r: 0.25, layer: "BRS_Doors" });
    expect(r.entities[5]).toMatchObject({ block: "DOT", sx: 2, rot: 45 });
    for (const e of r.entities) expect(e.owner).toBe("17");
  });

  it("writes Arabic shaped in visual order, centred texts with their alignment", () => {
    const [ar, en] = r.entities.filter((e) => e.type === "TEXT");
    // ezdxf decodes the escapes: the presentation forms of "غرفة نوم" from the left of the page
    expect(unescape(ar.text)).toBe("\ufee1\ufeee\ufee7 \ufe94\ufed3\ufeae\ufecf");
    expect(ar).toMatchObject({ halign: 1, valign: 2, style: "BRS_TEXT" });
    expect(en).toMatchObject({ halign: 0, valign: 0 });
    expect(unescape(en.text)).toBe("Area 12 m\u00b2");
    expect(text).toContain("\\U+FEE1\\U+FEEE\\U+FEE7 \\U+FE94\\U+FED3\\U+FEAE\\U+FECF");
  });

  it("writes blocks on layer 0 and the external reference clipped to the outline", () => {
    expect(r.blocks.DOT.xref).toBe(false);
    expect(r.blocks.DOT.ents.map((e) => [e.type, e.layer])).toEqual([["CIRCLE", "0"], ["LWPOLYLINE", "0"]]);
    expect(r.blocks.SOURCE).toMatchObject({ xref: true, ents: [] });
    expect(unescape(r.blocks.SOURCE.path)).toBe("C:\\مخططات\\plan 1.dxf");
    const [, , ref] = r.entities.filter((e) => e.type === "INSERT");
    expect(ref.xdict).toBe(true);
    expect(ref.clip).toEqual(clip);
    expect(r.entities.filter((e) => e.type === "INSERT" && e.block === "DOT").every((e) => !e.xdict)).toBe(true);
  });

  it("issues unique handles and sets the seed one above the last", () => {
    const lines = text.split("\r\n");
    const hs: number[] = [];
    const seedAt = lines.indexOf("$HANDSEED") + 2;
    for (let i = 0; i + 1 < lines.length; i += 2) if ((lines[i] === "5" || lines[i] === "105") && i + 1 !== seedAt) hs.push(parseInt(lines[i + 1], 16));
    expect(new Set(hs).size).toBe(hs.length);
    expect(parseInt(lines[seedAt], 16)).toBe(Math.max(...hs) + 1);
    const at = (name: string) => lines[lines.findIndex((l, i) => l === name && lines[i - 2] === "TABLE") + 8];
    expect([at("LAYER"), at("STYLE"), at("BLOCK_RECORD")]).toEqual(["4", "1", "4"]);
  });
});

describe("writeDxf2000 edge cases", () => {
  it("an empty take-off is still a clean drawing", () => {
    const r = readBack(writeDxf2000([], [], 4), "empty.dxf");
    expect(r.errors).toEqual([]);
    expect(r.entities).toEqual([]);
    expect(r.insunits).toBe(4);
  });

  it("a layer given twice, or named 0, is written once", () => {
    const text = writeDxf2000([{ name: "A", color: "#00ff00" }, { name: "a", color: "#ff0000" }, { name: "0", color: "#ff0000" }], [], 5);
    const r = readBack(text, "dup.dxf");
    expect(r.errors).toEqual([]);
    expect(Object.keys(r.layers).filter((n) => n !== "Defpoints").sort()).toEqual(["0", "A"]);
    expect(r.layers.A).toBe(3);
  });

  it("a clip of fewer than 3 points leaves the external reference unclipped", () => {
    const r = readBack(writeDxf2000([], [{ k: "insert", layer: "0", block: "SOURCE", at: [0, 0] }], 6, [], blocks, [[0, 0], [1, 1]]), "noclip.dxf");
    expect(r.errors).toEqual([]);
    expect(r.entities[0].xdict).toBe(false);
  });
});

describe("number, text and colour forms", () => {
  it.each([
    [0.1 + 0.2, "0.3"], [1 / 3, "0.333333"], [-0.0000001, "0"], [12, "12"], [-2.5, "-2.5"], [NaN, "0"], [Infinity, "0"],
  ])("num(%s) is %s", (v, s) => expect(num(v)).toBe(s));

  it.each([
    ["#FF8000", 30], ["ff8000", 30], ["#ff0000", 1], ["#808080", 8], ["red", 7], ["#12345", 7], ["", 7], ["#000000", 94],
  ])("colour %s maps to %i", (c, i) => expect(aciOf(c)).toBe(i));

  it("escapes characters beyond ASCII and turns line breaks into spaces", () => {
    expect(dxfString("a\r\nb\nc")).toBe("a b c");
    expect(dxfString("Ø12")).toBe("\\U+00D812");
    expect(dxfString("x😀")).toBe("x?");
  });

  it("shapes Arabic by joining and keeps numbers left to right", () => {
    expect(shapeArabic("لا")).toBe("\ufefb");
    expect(shapeArabic("سلام")).toBe("\ufeb3\ufefc\ufee1");
    expect(shapeArabic("بيت")).toBe("\ufe91\ufef4\ufe96");
    expect(shapeArabic("مَدْرَسَة")).toBe(shapeArabic("مدرسة"));
    expect(cadVisual("غرفة 12.5 م")).toBe("\ufee1 12.5 \ufe94\ufed3\ufeae\ufecf");
    expect(visualRuns("Room (غرفة)").map((r) => r.text)).toEqual(["Room (", "ةفرغ", ")"]);
    expect(visualRuns("غرفة (A)").map((r) => r.text)).toEqual(["(", "A", ") ةفرغ"]);
  });
});
