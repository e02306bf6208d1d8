import { describe, expect, it } from "vitest";
import path from "node:path";
import fc from "fast-check";
import { dxf, markFloorOutlines } from "./dxf";
import { forgetDxfModel, parseDxf } from "./dxfModel";
import { readFileSync } from "node:fs";
import { ezdxfFacts, ezdxfPlans, planText, sharedFixtures } from "./testFixtures";
import { readText, shxToArabic } from "./text";
import { scanDxf } from "./scan";

describe("dxf reader on drawings written by ezdxf", () => {
  it("reads rooms, doors and windows of a plan in millimetres", { timeout: 120_000 }, () => {
    const f = dxf(planText("house.dxf"));
    expect(f.rooms).toEqual([
      { name: "Living", area: 40 },
      { name: "Bedroom", area: 20 },
      { name: "Kitchen", area: 12 },
      { name: "Bath", area: 4 },
    ]);
    expect(f.roomsTotal).toBe(76);
    // D-01 on a window layer is a door; WIN2 on a door layer is a window; the *U copy counts under DOOR-90.
    expect(f.doorNames).toEqual({ "DOOR-90": 5, "D-01": 1 });
    expect(f.windowNames).toEqual({ WIN2: 4 });
    expect([f.doors, f.windows, f.doorsFrom]).toEqual([6, 4, "blocks"]);
    expect(f.units).toBe("mm");
  });

  it("agrees with ezdxf on entity counts and polygon areas", () => {
    for (const name of ["house.dxf", "repeats.dxf", "sheets.dxf", "plumbing.dxf"]) {
      const theirs = ezdxfFacts(path.join(ezdxfPlans(), name));
      const m = parseDxf(planText(name));
      expect(m.entities, name).toBe(theirs.entities);
      expect(m.inserts.length, name).toBe(theirs.inserts);
      expect(m.texts.length, name).toBe(theirs.texts);
      const ours = m.polys.filter((p) => p.closed).map((p) => {
        let s = 0;
        for (let i = 0; i < p.pts.length; i += 2) {
          const j = (i + 2) % p.pts.length;
          s += p.pts[i] * p.pts[j + 1] - p.pts[j] * p.pts[i + 1];
        }
        return Math.abs(s) / 2;
      });
      expect(ours.sort((a, b) => a - b), name).toEqual(theirs.areas);
    }
  }, 120_000);

  it("reads each drawing alike whatever was read before it", { timeout: 120_000 }, () => {
    // the reader's parts live between readings: layers, styles, names and caches of one drawing must not reach the next
    const texts = ["house.dxf", "plumbing.dxf", "sheets.dxf", "walls.dxf", "repeats.dxf", "nounits.dxf", "schedule.dxf"].map(planText);
    texts.push(readFileSync(path.join(sharedFixtures, "dxf", "netdxf-sample.dxf"), "utf8"));
    const read = (t: string) => {
      forgetDxfModel();
      return { model: parseDxf(t), facts: dxf(t) };
    };
    const first = texts.map(read);
    const again = [...texts].reverse().map(read).reverse();
    for (let k = 0; k < texts.length; k++) {
      expect(again[k].model, `drawing ${k}`).toEqual(first[k].model);
      expect(again[k].facts, `drawing ${k}`).toEqual(first[k].facts);
    }
    // a layer's kind is known by its place among the drawing's names: the next drawing's first layer is not a wall
    const lineOn = (layer: string) =>
      ["0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", layer, "10", "0", "20", "0", "11", "1000", "21", "0", "0", "ENDSEC", "0", "EOF"].join("\n");
    let before = "";
    for (const layer of ["A-WALL", "FURN", "P-PIPE", "FURN", "A-WALL", "P-PIPE", "A-WALL"]) {
      const m = parseDxf(lineOn(layer));
      expect([m.wallLength, m.lineSegs.length, [...m.layerCounts]], `${layer} after ${before}`).toEqual(
        [layer === "A-WALL" ? 1000 : 0, layer === "P-PIPE" ? 1 : 0, [[layer, 1]]]);
      before = layer;
    }
  });

  it("reads a file without $INSUNITS and coordinates up to 12,000 in millimetres, with the note", () => {
    const f = dxf(planText("nounits.dxf"));
    expect(f.rooms.map((r) => r.area)).toEqual([60, 12]);
    expect(f.notes).toContain("وحدة الرسم غير معلنة في الملف؛ افترضنا المليمتر.");
  });

  it("drops ten identical symbols and the floor outline that holds the rooms", () => {
    const f = dxf(planText("repeats.dxf"));
    expect(f.rooms.map((r) => r.name)).toEqual(["Lobby", "Meeting", "Office"]);
  });

  it("treats a sheet of tags under a quantity header as a schedule", () => {
    const f = dxf(planText("schedule.dxf"));
    expect(f.schedule).toEqual({ types: ["D1", "D2", "W1"] });
    expect([f.doors, f.windows, f.doorsFrom, f.windowsFrom]).toEqual([0, 0, "none", "none"]);
    expect(f.notes).toContain("الملف لوحة جدول أبواب ونوافذ لا مسقط (3 نوعًا: D1، D2، W1)؛ لم تُعدّ الكتل فيه أبوابًا أو نوافذ.");
  });

  it("gives a plumbing drawing no doors from its D1 tags", () => {
    const f = dxf(planText("plumbing.dxf"));
    expect([f.doors, f.doorsFrom]).toEqual([0, "none"]);
    expect(f.doorTags).toEqual({});
  });

  it("splits two title blocks into sheets and marks the copy", () => {
    const f = dxf(planText("sheets.dxf"));
    expect(f.sheets).toBe(2);
    expect(f.sheetBlocks).toEqual([
      { sheet: 1, total: 5, blocks: [{ name: "CHAIR", count: 5 }] },
      { sheet: 2, total: 5, blocks: [{ name: "CHAIR", count: 5 }], same: 1 },
    ]);
  });
});

describe("dxf reader on hand-made text", () => {
  const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
  const file = (entities: string, header = "") =>
    pairs(0, "SECTION", 2, "HEADER") + header + pairs(0, "ENDSEC", 0, "SECTION", 2, "ENTITIES") + entities + pairs(0, "ENDSEC", 0, "EOF");
  const room = (x: number, w: number, name?: string) =>
    pairs(0, "LWPOLYLINE", 8, "ROOMS", 90, 4, 70, 1, 10, x, 20, 0, 10, x + w, 20, 0, 10, x + w, 20, w, 10, x, 20, w) +
    (name ? pairs(0, "TEXT", 8, "T", 10, x + w / 2, 20, w / 2, 40, 0.2, 1, name) : "");

  it("counts doors from written tags when the file has no door blocks", () => {
    const tags = ["D1", "D-1", "d_2", "W 3"].map((t, i) => pairs(0, "TEXT", 8, "A-TEXT", 10, 100 + i, 20, 100, 40, 0.2, 1, t)).join("");
    const f = dxf(file(room(0, 4, "Office") + tags, pairs(9, "$INSUNITS", 70, 6)));
    expect([f.doors, f.doorsFrom, f.windows, f.windowsFrom]).toEqual([3, "tags", 1, "tags"]);
    expect(f.doorTags).toEqual({ D1: 2, D2: 1 });
    expect(f.notes).toContain("الأبواب عُدّت من علاماتها المكتوبة على المخطط (D1، D2) لأن الملف لا يحوي كتل أبواب.");
  });

  it("reads a file that begins with a byte-order mark", () => {
    const f = dxf("\uFEFF" + file(room(0, 3, "Office"), pairs(9, "$INSUNITS", 70, 6)));
    expect(f.rooms).toEqual([{ name: "Office", area: 9 }]);
  });

  it("survives odd numbers, CRLF line ends and a missing EOF", () => {
    const text = file(room(0, 5, "Hall A") + pairs(0, "TEXT", 10, "x1", 20, "", 1, "Kitchen"), pairs(9, "$INSUNITS", 70, 6))
      .replace(/\n/g, "\r\n")
      .replace("0\r\nEOF\r\n", "");
    const f = dxf(text);
    expect(f.rooms).toEqual([{ name: "Hall A", area: 25 }]);
  });
});

describe("keyboard-mapped Arabic SHX text", () => {
  it.each([
    ["hgf", "الب"],
    ["b", "لا"],
    ["?l!", "م"],
    ["Hgf 12", "الب 12"],
  ])("%s reads %s", (keys, arabic) => expect(shxToArabic(keys)).toBe(arabic));

  it.each([
    ["x-arab.shx", "hgf", "الب"],
    ["XARB", "hgf", "الب"],
    ["x-arab1.shx", "hgf", "hgf"],
    ["txt.shx", "hgf", "hgf"],
  ])("font %s", (font, raw, out) => expect(readText(raw, font)).toBe(out));

  it("takes an inline MTEXT font and unwraps the braces", () => {
    expect(readText("{\\Fxarab|c0;hgf}", "arial.ttf")).toBe("الب");
    expect(readText("\\A1;Living\\PRoom", undefined)).toBe("Living Room");
  });
});

describe("drawing scanner labels", () => {
  it("joins a capacity to the nearest equipment tag, one capacity of each unit per tag", async () => {
    const { scanDxf } = await import("./scan");
    const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
    const text = (t: string, x: number, y: number) => pairs(0, "TEXT", 8, "M-EQUIP", 10, x, 20, y, 40, 0.25, 1, t);
    const dxfText = pairs(0, "SECTION", 2, "ENTITIES") +
      text("FCU-1", 0, 0) + text("2 TR", 0, -0.4) + text("800 CFM", 0, -0.8) + text("3 TR", 0, -0.6) +
      text("FCU-2", 20, 0) + text("1.5 TR", 20, -0.4) + pairs(0, "ENDSEC", 0, "EOF");
    const x = scanDxf(dxfText, { rooms: [], doors: 0, windows: 0 });
    expect(x.labels?.map((l) => l.name).sort()).toEqual(["3 TR", "FCU-1 | 2 TR | 800 CFM", "FCU-2 | 1.5 TR"]);
  });
});

describe("names from the file", () => {
  it("keep a block named __proto__ or constructor as a block", async () => {
    const { readPlan } = await import("../../workers/planRead");
    const { BrsPlanFiles } = await import("./planFiles");
    const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
    const ins = (name: string) => pairs(0, "INSERT", 8, "A-DOOR", 2, name, 10, 0, 20, 0);
    const text = pairs(0, "SECTION", 2, "ENTITIES") + ins("__proto__") + ins("__proto__") + ins("constructor") + pairs(0, "ENDSEC", 0, "EOF");
    const { facts } = readPlan(BrsPlanFiles, "dxf", text, "ar", () => {});
    expect(facts.doors).toBe(3);
    expect(Object.entries(facts.doorNames as object)).toEqual([["__proto__", 2], ["constructor", 1]]);
  });
});

describe("floor outlines", () => {
  type Box = { minX: number; minY: number; maxX: number; maxY: number };
  const held = (c: Box, all: Box[]) => all.filter((o) => o !== c && o.minX >= c.minX && o.minY >= c.minY && o.maxX <= c.maxX && o.maxY <= c.maxY).length;
  const cand = (b: Box) => ({ ...b, area: 0, layer: "", cx: 0, cy: 0, names: [], hadNames: false, name: "", best: Infinity, drop: false });

  it("drops exactly the boxes that hold three or more others, on grids, duplicates and nested boxes", () => {
    // coordinates on a coarse lattice, so that shared edges, equal corners and equal boxes are common
    const box = fc.tuple(fc.integer({ min: 0, max: 12 }), fc.integer({ min: 0, max: 12 }), fc.integer({ min: 0, max: 12 }), fc.integer({ min: 0, max: 12 }))
      .map(([a, b, w, h]) => ({ minX: a * 500, minY: b * 500, maxX: (a + w) * 500, maxY: (b + h) * 500 }));
    fc.assert(fc.property(fc.array(box, { minLength: 0, maxLength: 60 }), (boxes) => {
      const cands = boxes.map(cand);
      markFloorOutlines(cands);
      cands.forEach((c, i) => expect(c.drop).toBe(held(boxes[i], boxes) >= 3));
    }), { numRuns: 300 });
  });

  it("keeps a long row of equal rooms that share their left edge and drops the outline around them", () => {
    const rooms = Array.from({ length: 400 }, (_, i) => ({ minX: 0, minY: i * 5000, maxX: 4000, maxY: i * 5000 + 4000 }));
    const outline = { minX: -100, minY: -100, maxX: 4100, maxY: 400 * 5000 };
    const cands = [...rooms, outline].map(cand);
    markFloorOutlines(cands);
    expect(cands.filter((c) => c.drop).map((c) => c.maxX)).toEqual([4100]);
  });
});

describe("room perimeters in the scanner", () => {
  // closed polylines in metres: name and corners
  const drawing = (polys: [number, number][][]) => {
    const lines = ["0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "6", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"];
    for (const pts of polys) {
      lines.push("0", "LWPOLYLINE", "8", "A-AREA", "90", String(pts.length), "70", "1");
      for (const [x, y] of pts) lines.push("10", String(x), "20", String(y));
    }
    lines.push("0", "ENDSEC", "0", "EOF");
    return lines.join("\n") + "\n";
  };
  const long = [[0, 0], [8, 0], [8, 2], [0, 2]] as [number, number][]; // 16 m², 20 m round
  const square = [[20, 0], [24, 0], [24, 4], [20, 4]] as [number, number][]; // 16 m², 16 m round
  const small = [[30, 0], [33, 0], [33, 3], [30, 3]] as [number, number][]; // 9 m², 12 m round
  it.each([
    ["the first of two equal areas drawn, the long one first", [long, square, small], [20, 12]],
    ["the first of two equal areas drawn, the square first", [square, long, small], [16, 12]],
    ["an area within 2 % of the room's", [small, [[40, 0], [44.04, 0], [44.04, 4], [40, 4]] as [number, number][]], [16.08, 12]],
  ])("takes %s", (_, polys, want) => {
    forgetDxfModel();
    const x = scanDxf(drawing(polys), { rooms: [{ name: "Office", area: 16 }, { name: "Hall", area: 9 }], doors: 0, windows: 0 });
    expect((x.roomPerimeters ?? []).map((p) => p.perimeter_m)).toEqual(want);
  });
});
