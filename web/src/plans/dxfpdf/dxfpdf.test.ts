import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { markerScale } from "../scale/resolve";
import { BLOCKS_PREFIX, EMPTY_DRAWING, dxfToPdf, type DxfPdfResult } from "./render";
import { blockKind, cadText, displayRuns, looksArShx, randomName, shxArabic, visualRuns } from "./text";
import fc from "fast-check";
import { extentCuts, quantile } from "./pages";
import { PairTable } from "./parse";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, "..", "..", "..");
const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; // the Debian python carries ezdxf
const fonts = path.join(web, "node_modules", "@fontsource", "noto-sans-arabic", "files");
const latinFont = readFileSync(path.join(fonts, "noto-sans-arabic-latin-400-normal.woff"));
const arabicFont = readFileSync(path.join(fonts, "noto-sans-arabic-arabic-400-normal.woff"));
const dir = mkdtempSync(path.join(tmpdir(), "brs-dxfpdf-"));

interface Rendered { r: DxfPdfResult; file: string; info: Record<string, string>; text: string; ocgs: string[]; check: number }

async function render(name: string, font: Uint8Array | null): Promise<Rendered> {
  const progress: number[] = [];
  const r = await dxfToPdf(readFileSync(path.join(dir, name), "utf8"), font, (f) => progress.push(f));
  expect(progress.every((f) => f >= 0.01 && f <= 0.99)).toBe(true);
  const file = path.join(dir, name.replace(/\.dxf$/, font ? ".pdf" : "-nofont.pdf"));
  writeFileSync(file, r.bytes);
  const check = spawnSync("qpdf", ["--check", file], { encoding: "utf8" }).status ?? -1;
  const info: Record<string, string> = {};
  for (const line of execFileSync("pdfinfo", ["-isodates", file], { encoding: "utf8" }).split("\n")) {
    const m = /^(\w[\w ]*?):\s+(.*)$/.exec(line);
    if (m) info[m[1]] = m[2];
  }
  const text = execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
  const json = JSON.parse(execFileSync("qpdf", ["--json=2", "--json-key=qpdf", file], { encoding: "utf8" }));
  const ocgs: string[] = [];
  for (const o of Object.values(json.qpdf[1] as Record<string, any>)) {
    const v = o?.value;
    if (v && v["/Type"] === "/OCG") ocgs.push(decodePdfString(v["/Name"]));
  }
  return { r, file, info, text, ocgs, check };
}

// qpdf's JSON writes text strings as "u:..." or hex "b:FEFF..."
function decodePdfString(s: string): string {
  if (s.startsWith("u:")) return s.slice(2);
  if (s.startsWith("b:")) return Buffer.from(s.slice(2), "hex").swap16().toString("utf16le").replace(/^\ufeff/, "");
  return s;
}

// The object number of the first content stream of page n.
function pageContent(file: string, n: number): string {
  const json = JSON.parse(execFileSync("qpdf", ["--json=2", "--json-key=pages", file], { encoding: "utf8" }));
  return json.pages[n - 1].contents[0].split(" ")[0];
}

const subject = (info: Record<string, string>) => JSON.parse(info.Subject.slice(BLOCKS_PREFIX.length));

beforeAll(() => {
  execFileSync(python, [path.join(here, "fixtures", "make_drawings.py"), dir]);
});

describe("dxfToPdf on drawings written by ezdxf", () => {
  let mm: Rendered, metres: Rendered;
  beforeAll(async () => {
    mm = await render("plan_mm.dxf", latinFont);
    metres = await render("plan_m_undeclared.dxf", latinFont);
  }, 60_000);

  it("writes a PDF that qpdf accepts, with the drawing's metadata", () => {
    expect(mm.check).toBe(0);
    expect(mm.info.Producer).toBe("Brisotane");
    expect(mm.info.CreationDate).toMatch(/^1970-01-01/);
    expect(mm.info.Pages).toBe("1");
    expect(mm.r.scales).toEqual([20]);
    expect(mm.info.Keywords).toMatch(/^brs-cad-scale=20 brs-cad-map=[-\d.e,]+ brs-cad-um=0.001$/);
    expect(markerScale(mm.info.Keywords, 1)).toBe(20);
  });

  it("keeps millimetres when the door swings measure 900 units, switches to metres at 0.9", () => {
    expect(mm.r.unitM).toBe(0.001);
    expect(mm.info.Keywords).not.toContain("brs-cad-unitfix");
    expect(metres.r.unitM).toBe(1);
    expect(metres.info.Keywords).toContain("brs-cad-um=1 ");
    expect(metres.info.Keywords).toContain("brs-cad-unitfix=0.001>1");
    expect(metres.r.scales).toEqual([20]);
    // the same flat at the same scale makes the same page
    expect(metres.info["Page size"]).toBe(mm.info["Page size"]);
  });

  it("draws every visible layer as an optional-content group and leaves a frozen one out", async () => {
    expect(mm.ocgs.sort()).toEqual(["A-DOOR", "A-HATCH", "A-TEXT", "A-WALL"]);
    const thawed = await render("plan_m.dxf", null);
    expect(thawed.ocgs).toContain("X-HIDDEN");
    expect(thawed.check).toBe(0);
  });

  it("writes the texts with the embedded font, the diameter code as its sign", () => {
    expect(mm.text).toContain("Ø12");
    expect(mm.text).toContain("LIVING");
    expect(mm.text).toMatch(/KITCHEN\s+AREA/);
    expect(mm.r.stats.texts).toBe(3);
  });

  it("without a font the drawing still renders, without texts", async () => {
    const bare = await render("plan_mm.dxf", null);
    expect(bare.check).toBe(0);
    expect(bare.text.trim()).toBe("");
    expect(bare.r.stats.segments).toBe(mm.r.stats.segments);
  });

  it("counts doors and their dynamic copy under the door kind, not the anonymous block; the hatch with its hole", () => {
    const rec = subject(mm.info);
    const door = rec.n.indexOf("DOOR-SINGLE");
    expect(door).toBeGreaterThanOrEqual(0);
    expect(rec.n).toHaveLength(1);
    expect(rec.h.filter((h: number[]) => h[1] === door)).toHaveLength(5);
    expect(rec.hi).toHaveLength(rec.h.length);
    expect(rec.hl.every((l: string) => l === "A-DOOR")).toBe(true);
    expect(rec.hn).toEqual(["A-HATCH · ANSI31"]);
    const [head, outer, hole] = rec.hh[0];
    expect(head.slice(0, 3)).toEqual([1, 0, 1.75]);
    expect(head.slice(3)).toEqual([1]);
    expect(outer).toHaveLength(8);
    expect(hole).toHaveLength(8);
    // boxes in points from the page top: a 0.9 m door at 1:20 is 45 mm, about 128 points
    const [, , x0, y0, x1, y1] = rec.h[0];
    expect(x1 - x0).toBeCloseTo((0.9 / 20 / 0.0254) * 72, 0);
    expect(y0).toBeLessThan(y1);
  });

  it("makes one page per layout at the scale its sheet states, with the frozen layers of a viewport hidden", async () => {
    const lay = await render("layouts.dxf", latinFont);
    expect(lay.check).toBe(0);
    expect(lay.r.scales).toEqual([100, 50]);
    expect(lay.info.Pages).toBe("2");
    expect(markerScale(lay.info.Keywords, 2)).toBe(50);
    expect(lay.info.Keywords).not.toContain("brs-cad-unsure");
    // an A3 sheet in millimetres plus the margin
    expect(lay.info["Page size"]).toBe(`${((420 / 25.4) * 72 + 36).toFixed(2)} x ${((297 / 25.4) * 72 + 36).toFixed(2)} pts`);
    expect(lay.text).toContain("SCALE 1:100");
    expect(lay.text).toContain("SCALE 1:50");
    // the furniture circle shows through the 1:100 viewport only
    const contents = [1, 2].map((n) => execFileSync("qpdf", ["--show-object=" + pageContent(lay.file, n), "--filtered-stream-data", lay.file], { encoding: "latin1" }));
    expect(contents[0].match(/BDC/g)!.length).toBeGreaterThan(contents[1].match(/BDC/g)!.length);
    // the 1:100 map takes drawing millimetres to points: 1 mm of drawing is 1/100 mm of paper
    const map = /brs-cad-map=([^ ]+)/.exec(lay.info.Keywords)![1].split("|")[0].split(",").map(Number);
    expect(map[0]).toBeCloseTo(72 / 25.4 / 100, 6);
  });

  it("skips the runs a font has no glyphs for and refuses a drawing with nothing to draw", async () => {
    const latinOnly = await render("arabic.dxf", latinFont);
    expect(latinOnly.check).toBe(0);
    expect(latinOnly.r.stats.texts).toBe(1); // the number is drawn, the Arabic words are not
    expect(latinOnly.text).toContain("12");
    expect(latinOnly.text).not.toContain("غرفة");
    const empty = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    await expect(dxfToPdf(empty)).rejects.toMatchObject({ code: "empty_drawing", message: EMPTY_DRAWING });
  });

  it("joins hatch edges that come out of order into one ring", async () => {
    const h = await render("hatch_edges.dxf", null);
    expect(h.check).toBe(0);
    const rec = subject(h.info);
    const areas = rec.hh.map((x: number[][]) => x[0][2]).sort();
    expect(areas[0]).toBeCloseTo(Math.PI * 0.25, 2);
    expect(areas[1]).toBe(2);
    expect(rec.hn).toEqual(["0 · SOLID"]);
  });

  it("gives a viewport of another scale its own page, labelled with the layout and its scale", async () => {
    const mixed = await render("layouts_mixed.dxf", latinFont);
    expect(mixed.check).toBe(0);
    expect(mixed.r.scales).toEqual([100, 50, 100, 20]);
    expect(mixed.text).toContain("MIXED 1:20");
    expect(mixed.info.Keywords.split(" ")[1].split("|")).toHaveLength(4);
  });

  it("writes Arabic that reads back in logical order", async () => {
    const ar = await render("arabic.dxf", arabicFont);
    expect(ar.check).toBe(0);
    expect(ar.r.stats.texts).toBe(1);
    expect(ar.text).toContain("غرفة");
    expect(ar.text).toContain("نوم");
  });

  it("writes words that share a ligature so that each reads back in logical order", async () => {
    const ar = await render("arabic_ligatures.dxf", readFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    expect(ar.check).toBe(0);
    expect(ar.r.stats.texts).toBe(3);
    for (const word of ["فلان", "سلام", "الاسم"]) expect(ar.text).toContain(word);
  });
});

describe("text helpers", () => {
  it.each([
    ["%%c12", false, ["Ø12"]],
    ["%%C12 %%d %%p0.5", false, ["Ø12 ° ±0.5"]],
    ["%%uUNDER%%u 50%%%", false, ["UNDER 50%"]],
    ["\\U+0628\\U+0627\\U+0628", false, ["باب"]],
    ["{\\fArial|b0;ROOM}\\PNAME", true, ["ROOM", "NAME"]],
    ["\\P\\PA\\~B\\P", true, ["A B"]],
    ["1\\S1/2;\"", true, ["11/2\""]],
    ["\\H2.5x;\\C1;Red", true, ["Red"]],
    ["a\\Pb", false, ["a\\Pb"]],
  ])("cadText(%j, %s)", (s, m, lines) => expect(cadText(s, m)).toEqual(lines));

  it.each([
    ["DOOR-SINGLE", "DOOR-SINGLE"],
    ["PLAN$0$Door_900", "Door_900"],
    ["site|WC-PAN", "WC-PAN"],
    ["*U12", null],
    ["A$C1B2C3D4E", null],
    ["_ArchTick", null],
    ["Closed", null],
    ["Window-V2", "Window"],
    ["Chair-12345-x", "Chair"],
    ["  ", null],
  ])("blockKind(%j) is %j", (n, k) => expect(blockKind(n)).toBe(k));

  it.each([["XKCDQWRTZ", true], ["BRKSTSTRKSTS", true], ["Wardrobe", false], ["DOOR", false], ["Kitchen_sink", false]])(
    "randomName(%j) is %s", (n, v) => expect(randomName(n)).toBe(v));

  it("maps keyboard-typed Arabic SHX text with its own differences", () => {
    expect(shxArabic("hgfhf")).toBe("الباب");
    expect(shxArabic("x")).toBe("ء");
    expect(shxArabic("a , b")).toBe("ش و لا");
    expect(shxArabic("a . b")).toBe("ش . لا");
    expect(looksArShx("hgfhf")).toBe(true);
    expect(looksArShx("LIVING ROOM")).toBe(false);
  });

  it("splits text into display runs", () => {
    expect(visualRuns("غرفة 12.5").map((r) => [r.text, r.rtl])).toEqual([["12.5", false], [" ةفرغ", true]]);
    expect(visualRuns("Room 3").map((r) => r.text)).toEqual(["Room 3"]);
  });

  it.each([
    "", " ", "  Room 3 ", "1:100", "(12.5)", "Ø25 ±0.5°", "café İ", "\u00a0no-break", "\ud83d\ude00 smile", "x\u058f",
    "\u0590", "\u05d0\u05d1", "غرفة 12.5", "Room غرفة", "\u08ff", "\ufb1d", "\ufdff", "\ufe70", "\ufeff", "\ufb1c", "\ufe6f", "\uff10",
  ])("finds the display runs the full split finds: %j", (line) => {
    expect(displayRuns(line)).toEqual(visualRuns(line));
  });
});

describe("the quantile a page's extent is cut at", () => {
  // a small seeded generator, so that a failure repeats
  const rng = (seed: number) => () => ((seed = (Math.imul(seed, 1_103_515_245) + 12_345) >>> 0) / 2 ** 32);
  const r = rng(7);
  const n = 200_000;
  const cases: [string, () => number[]][] = [
    ["uniform", () => Array.from({ length: n }, () => r() * 1e6 - 5e5)],
    ["sorted", () => Array.from({ length: n }, (_, i) => i * 0.5)],
    ["reversed", () => Array.from({ length: n }, (_, i) => -i)],
    ["few values", () => Array.from({ length: n }, () => Math.floor(r() * 3))],
    // strays far out at both ends
    ["strays at the ends", () => Array.from({ length: n }, (_, i) => (i % 97 === 0 ? -1e9 - i : i % 89 === 0 ? 1e9 + i : r()))],
    // a sample taken at even steps sees only zeros, so that its bracket misses the middle
    ["the sampled places alike", () => {
      const step = (n - 1) / 1023;
      const sampled = new Set(Array.from({ length: 1024 }, (_, j) => Math.floor(j * step)));
      return Array.from({ length: n }, (_, i) => (sampled.has(i) ? 0 : 1 + r()));
    }],
    ["small", () => Array.from({ length: 500 }, () => r())],
    ["one value", () => [42]],
  ];
  it.each(cases)("is the value a sorted copy holds there: %s", (_, make) => {
    const values = make();
    const sorted = Float64Array.from(values).sort();
    for (const q of [0, 0.003, 0.5, 0.997, 1]) {
      const want = sorted[Math.min(sorted.length - 1, Math.max(0, Math.floor(q * (sorted.length - 1))))];
      expect(quantile(Float64Array.from(values), q), `q ${q}`).toBe(want);
    }
  });

  // the values as the x of the segments' ends (their y the negated values), read in place: every segment in order,
  // then every fourth left out of the list
  it.each(cases)("is found for the ends of listed segments as for the ends gathered: %s", (_, make) => {
    const values = make();
    const n = values.length >> 1;
    const S = Float64Array.from({ length: n * 4 }, (_, i) => (i % 2 ? -1 : 1) * values[2 * (i >> 2) + ((i >> 1) & 1)]);
    const at = (a: Float64Array, q: number) => Float64Array.from(a).sort()[Math.min(a.length - 1, Math.max(0, Math.floor(q * (a.length - 1))))];
    for (const list of [Int32Array.from({ length: n }, (_, i) => i), Int32Array.from({ length: n }, (_, i) => i).filter((i) => i % 4 !== 3)]) {
      const xs = Float64Array.from({ length: list.length * 2 }, (_, j) => S[4 * list[j >> 1] + 2 * (j & 1)]);
      const ys = xs.map((v) => -v);
      expect(extentCuts(S, list, 0.003, 0.997)).toEqual([at(xs, 0.003), at(xs, 0.997), at(ys, 0.003), at(ys, 0.997)]);
    }
  });
});

describe("a drawing's value read as a number", () => {
  // each value on a line of its own, read as the pair table reads a pair's value
  const readAll = (values: string[]) => {
    const text = values.join("\n");
    const t = new PairTable(text);
    let at = 0;
    for (const v of values) {
      t.push(10, at, at + v.length);
      at += v.length + 1;
    }
    return values.map((_, i) => t.number(i));
  };
  it.each([
    ["short and signed", ["0", "-0", "+1", "-12.5", "0.0", "-0.0", "1.", ".5", "-.25", "007", "3000.0"]],
    ["sixteen and seventeen digits", ["4123.456789012345", "9007199254740991", "9007199254740992", "9007199254740993", "-1234.5678901234567", "0.1234567890123456789"]],
    ["many places", ["0.0000000000000000000001", "0.00000000000000000000001", "1.0000000000000000000000", "123.45678901234567890123"]],
    ["not plain digits", ["1e5", "-2.5E-3", "12,5", "1.2.3", " 7", "7 ", "", "-", "NaN", "inf", "0x10"]],
  ])("is what Number() makes of it: %s", (_, values) => {
    expect(readAll(values).map((v) => (Object.is(v, -0) ? "-0" : v))).toEqual(values.map((s) => (s === "" ? 0 : Number(s))).map((v) => (Object.is(v, -0) ? "-0" : v)));
  });

  it("is what Number() makes of any double written out in full", () => {
    fc.assert(fc.property(fc.double({ noNaN: true, noDefaultInfinity: true }), fc.integer({ min: 0, max: 20 }), (d, places) => {
      const values = [String(d), d.toPrecision(17), Math.abs(d) < 1e21 ? d.toFixed(places) : String(d)];
      expect(readAll(values)).toEqual(values.map(Number));
    }), { numRuns: 5000 });
  });
});
