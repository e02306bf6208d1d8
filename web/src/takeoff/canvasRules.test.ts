import { describe, expect, it } from "vitest";
import {
  autoRotation, cadUnitNote, drawnItems, compareImages, deleteSheet, fit, pan, rotated, shapesOnSheet, showBoxView, textDirection, toPage, toScreen, wheelFactor, withoutSheet, zoomAt,
  type Rotation, type View,
} from "./canvasRules";
import type { Meas } from "./document";

describe("view", () => {
  it("wheel: pixel, line and page modes, Ctrl, direction", () => {
    expect(wheelFactor(-100, 0, false)).toBeCloseTo(1.15);
    expect(wheelFactor(100, 0, false)).toBeCloseTo(1 / 1.15);
    expect(wheelFactor(-10, 0, false)).toBeCloseTo(Math.pow(1.15, 0.1));
    expect(wheelFactor(-10, 0, true)).toBeCloseTo(Math.pow(1.15, 0.4));
    expect(wheelFactor(-1, 1, false)).toBeCloseTo(Math.pow(1.15, 0.33));
    expect(wheelFactor(1, 2, false)).toBeCloseTo(1 / 1.15);
    expect(wheelFactor(0, 0, false)).toBe(1);
  });

  it("zooming keeps the point under the cursor and stays within 0.05-20", () => {
    const v: View = { zoom: 1, cx: 400, cy: 300 };
    for (const rot of [0, 90, 180, 270] as Rotation[]) {
      const before = toPage(v, rot, 800, 600, 120, 450);
      const z = zoomAt(v, rot, 800, 600, 2, 120, 450);
      expect(z.zoom).toBe(2);
      const [x, y] = toScreen(z, rot, 800, 600, before[0], before[1]);
      expect(x).toBeCloseTo(120);
      expect(y).toBeCloseTo(450);
    }
    expect(zoomAt(v, 0, 800, 600, 1e6, 0, 0).zoom).toBe(20);
    expect(zoomAt(v, 0, 800, 600, 1e-6, 0, 0).zoom).toBe(0.05);
  });

  it("panning moves the drawing with the pointer at any rotation", () => {
    for (const rot of [0, 90, 180, 270] as Rotation[]) {
      const v: View = { zoom: 2, cx: 100, cy: 100 };
      const p = toScreen(v, rot, 800, 600, 50, 70);
      const q = toScreen(pan(v, rot, 30, -20), rot, 800, 600, 50, 70);
      expect(q[0] - p[0]).toBeCloseTo(30);
      expect(q[1] - p[1]).toBeCloseTo(-20);
    }
  });

  it("fit uses the tighter side, swapped when turned, centred", () => {
    expect(fit(1000, 500, 800, 800, 0)).toEqual({ zoom: 0.98 * 0.8, cx: 500, cy: 250 });
    expect(fit(1000, 500, 800, 800, 90).zoom).toBeCloseTo(0.98 * 0.8);
    expect(fit(1000, 500, 400, 1000, 90).zoom).toBeCloseTo(0.98 * 0.8);
    expect(fit(1000, 500, 400, 1000, 0).zoom).toBeCloseTo(0.98 * 0.4);
  });

  it("four quarter turns return to 0 with the same point at the centre", () => {
    const v: View = { zoom: 1.7, cx: 321, cy: 123 };
    let rot: Rotation = 0;
    for (let i = 0; i < 4; i++) {
      rot = rotated(rot, 1);
      const [x, y] = toScreen(v, rot, 900, 700, 321, 123);
      expect([x, y]).toEqual([450, 350]);
    }
    expect(rot).toBe(0);
    expect(rotated(0, -1)).toBe(270);
  });
});

describe("sheets and notices", () => {
  it("deleting sheets leaves the last one undeletable", () => {
    expect(deleteSheet([1, 2, 3], [], 2)).toEqual([2]);
    expect(deleteSheet([1, 2, 3], [2], 3)).toEqual([2, 3]);
    expect(deleteSheet([1, 2, 3], [2, 3], 1)).toBeNull();
    expect(deleteSheet([1, 2, 3], [2], 2)).toBeNull();
  });

  it("a deleted sheet takes its shapes and positions with it, keeping the exclusions of the rest", () => {
    const sq = (page: number) => ({ page, poly: [[0, 0], [10, 0], [10, 10]] });
    const hit = (page: number, cx: number) => ({ page, cx, cy: 0, box: [cx - 1, -1, cx + 1, 1] });
    const meas: Meas[] = [
      { id: "a", kind: "area", areas: [sq(1), sq(2)] },
      { id: "b", kind: "length", lines: [{ page: 2, pts: [[0, 0], [5, 0]] }] },
      { id: "c", kind: "count", hits: [hit(2, 1), hit(1, 2), hit(2, 3), hit(1, 4)], off: [1, 2] },
      { id: "d", kind: "count" },
    ];
    expect(shapesOnSheet(meas, 2)).toBe(4);
    const left = withoutSheet(meas, 2);
    expect(left.map((m) => m.id)).toEqual(["a", "c", "d"]);
    expect(left[0]!.areas).toEqual([sq(1)]);
    expect(left[1]).toMatchObject({ hits: [hit(1, 2), hit(1, 4)], off: [0] });
    expect(shapesOnSheet(left, 2)).toBe(0);
  });

  it("the sheet draws the isolated items only, and never the hidden ones", () => {
    const meas: Meas[] = [{ id: "a" }, { id: "b", hidden: true }, { id: "c" }];
    expect(drawnItems(meas, []).map((m) => m.id)).toEqual(["a", "c"]);
    expect(drawnItems(meas, ["c", "b"]).map((m) => m.id)).toEqual(["c"]);
  });

  it("reads the CAD unit marker by unit names, other values as written", () => {
    expect(cadUnitNote("brs-cad-unit=0.001>1")).toEqual({ a: "المليمتر", b: "المتر" });
    expect(cadUnitNote("x brs-cad-unit=0.3048>0.0254 y")).toEqual({ a: "القدم", b: "البوصة" });
    expect(cadUnitNote("brs-cad-unit=0.5>0.01")).toEqual({ a: "0.5", b: "السنتيمتر" });
    expect(cadUnitNote("no marker")).toBeNull();
    expect(cadUnitNote(undefined)).toBeNull();
  });

  it("turns a sheet whose texts mostly run one other way", () => {
    expect(textDirection(0, 1)).toBe(90);
    expect(textDirection(-1, 0)).toBe(180);
    expect(autoRotation([{ dir: 90, chars: 70 }, { dir: 0, chars: 30 }])).toBe(270);
    expect(autoRotation([{ dir: 90, chars: 50 }, { dir: 0, chars: 50 }])).toBeNull();
    expect(autoRotation([{ dir: 270, chars: 19 }])).toBeNull();
    expect(autoRotation([{ dir: 0, chars: 100 }])).toBeNull();
  });

  it("compares pixels: sum 480 counts as light", () => {
    const px = (...rgb: number[][]) => new Uint8ClampedArray(rgb.flatMap((c) => [...c, 255]));
    const before = px([0, 0, 0], [0, 0, 0], [255, 255, 255], [160, 160, 160], [255, 255, 255]);
    const now = px([0, 0, 0], [255, 255, 255], [10, 10, 10], [160, 160, 159], [255, 255, 255]);
    const out = new Uint8ClampedArray(before.length);
    compareImages(before, now, out);
    expect(Array.from(out)).toEqual([150, 150, 150, 255, 220, 38, 38, 255, 22, 163, 74, 255, 22, 163, 74, 255, 255, 255, 255, 255]);
  });
});

describe("sharper rendering", () => {
  it("takes the part in view only once the sheet is shown wider than 1.1 x its background", async () => {
    const { sharpCrop } = await import("./SheetViews");
    const sheet = { width: 1000, height: 500 };
    expect(sharpCrop({ zoom: 3, cx: 500, cy: 250 }, 0, 800, 600, sheet)).toBeNull();
    const c = sharpCrop({ zoom: 4, cx: 500, cy: 250 }, 0, 800, 600, sheet)!;
    expect(c.x0).toBeCloseTo(0.4);
    expect(c.x1).toBeCloseTo(0.6);
    expect(c.y0).toBeCloseTo(0.35);
    expect(c.y1).toBeCloseTo(0.65);
  });
});

describe("showing a shape", () => {
  const v: View = { zoom: 1, cx: 400, cy: 300 };
  it.each<[string, [number, number, number, number], boolean, View]>([
    ["already in sight and large enough: stays", [300, 200, 500, 400], false, v],
    ["off the view: spans 1/1.5 of the smaller side", [2000, 2000, 2100, 2050], false, { zoom: 4, cx: 2050, cy: 2025 }],
    ["too small to see: zoomed in", [400, 300, 405, 305], false, { zoom: 80, cx: 402.5, cy: 302.5 > 0 ? 302.5 : 0 }],
    ["a single spot off the view: 1/7", [3000, 3000, 3002, 3002], true, { zoom: 600 / 7 / 4, cx: 3001, cy: 3001 }],
  ])("%s", (_, box, single, want) => {
    const got = showBoxView(v, 0, 800, 600, box, single);
    expect(got.cx).toBeCloseTo(want.cx);
    expect(got.cy).toBeCloseTo(want.cy);
    expect(got.zoom).toBeCloseTo(Math.min(20, want.zoom));
  });
});
