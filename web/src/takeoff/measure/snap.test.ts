import { describe, expect, it } from "vitest";
import { DEFAULT_OSNAP, SegmentIndex, loadSnapSettings, orthoPoint, saveSnapSettings, snapPoint, wallAxisSnap, type SnapSeg } from "./snap";

const seg = (x0: number, y0: number, x1: number, y1: number, oc?: string): SnapSeg => ({ x0, y0, x1, y1, oc });
const all = { end: true, int: true, mid: true, perp: true, near: true };

describe("snapping", () => {
  it("prefers the better kind over the nearer point and keeps the cursor when nothing is near", () => {
    // A 10-point line at zoom 1: its end (10, 0) and its middle (5, 0) are both within 8 px of (6, 3).
    const segs = [seg(0, 0, 10, 0)];
    expect(snapPoint({ cursor: [6, 3], segments: segs, zoom: 1, kinds: all })).toEqual({ pt: [10, 0], kind: "end" });
    expect(snapPoint({ cursor: [6, 3], segments: segs, zoom: 1, kinds: { ...all, end: false } })).toEqual({ pt: [5, 0], kind: "mid" });
    expect(snapPoint({ cursor: [6, 3], segments: segs, zoom: 1, kinds: { ...all, end: false, mid: false, perp: false } })).toEqual({ pt: [6, 0], kind: "near" });
    expect(snapPoint({ cursor: [6, 30], segments: segs, zoom: 1, kinds: all })).toEqual({ pt: [6, 30], kind: null });
    // At zoom 4 the tolerance is 2 points: only the nearest point of the line remains.
    expect(snapPoint({ cursor: [7, 1], segments: segs, zoom: 4, kinds: all })).toEqual({ pt: [7, 0], kind: "near" });
  });

  it("finds crossings only among at most 60 candidates, and perpendiculars strictly inside a segment", () => {
    const cross = [seg(-50, 0, 50, 0), seg(0, -50, 0, 50)];
    expect(snapPoint({ cursor: [2, 2], segments: cross, zoom: 1, kinds: DEFAULT_OSNAP })).toEqual({ pt: [0, 0], kind: "int" });
    const many = [...cross, ...Array.from({ length: 59 }, (_, i) => seg(-50, 1 + i * 0.01, 50, 1 + i * 0.01))];
    expect(snapPoint({ cursor: [2, 2], segments: many, zoom: 1, kinds: DEFAULT_OSNAP }).kind).not.toBe("int");
    const wall = [seg(0, 0, 100, 0)];
    expect(snapPoint({ cursor: [42, 5], segments: wall, zoom: 1, kinds: DEFAULT_OSNAP, last: [40, 60] })).toEqual({ pt: [40, 0], kind: "perp" });
    expect(snapPoint({ cursor: [4, 5], segments: wall, zoom: 1, kinds: { ...DEFAULT_OSNAP, end: false }, last: [-10, 60] }).kind).toBe(null);
  });

  it("leaves out hidden layers except for the tools that measure the drawing itself", () => {
    const segs = [seg(0, 0, 10, 0, "L1")];
    const hidden = new Set(["L1"]);
    expect(snapPoint({ cursor: [9, 2], segments: segs, zoom: 1, kinds: all, hidden }).kind).toBe(null);
    expect(snapPoint({ cursor: [9, 2], segments: segs, zoom: 1, kinds: all, hidden, withHidden: true }).kind).toBe("end");
  });

  it("draws orthogonally along the larger offset, across on a tie", () => {
    expect(orthoPoint([20, 20], [10, 10])).toEqual([20, 10]);
    expect(orthoPoint([12, 30], [10, 10])).toEqual([10, 30]);
    expect(orthoPoint([0, 11], [10, 10])).toEqual([0, 10]);
  });

  it("finds the axis and thickness of a wall drawn as two parallel lines", () => {
    const m = ((25.4 / 72) * 100) / 1000; // 1:100
    const t = 0.25 / m; // a 25 cm wall
    const segs = [seg(0, 0, 1000, 0), seg(0, t, 1000, t)];
    const w = wallAxisSnap([300, t * 0.3], segs, 1, m);
    expect(w?.cm).toBe(25);
    expect(w?.pt[1]).toBeCloseTo(t / 2, 6);
    // Lines 60 cm apart are no wall.
    expect(wallAxisSnap([300, 2], [seg(0, 0, 1000, 0), seg(0, 0.6 / m, 1000, 0.6 / m)], 1, m)).toBeNull();
    expect(wallAxisSnap([300, 2], segs, 1, 0)).toBeNull();
  });
});

describe("snap settings", () => {
  it("default to snapping on, ortho off, near off and survive a damaged entry", () => {
    const mem = new Map<string, string>();
    const store = { getItem: (k: string) => mem.get(k) ?? null, setItem: (k: string, v: string) => void mem.set(k, v) };
    expect(loadSnapSettings(store)).toEqual({ snap: true, ortho: false, plinner: true, osnap: { end: true, mid: true, int: true, perp: true, near: false } });
    mem.set("brs-tk-osnap", "{bad");
    expect(loadSnapSettings(store).osnap.near).toBe(false);
    const s = loadSnapSettings(store);
    saveSnapSettings(store, { ...s, ortho: true, snap: false, osnap: { ...s.osnap, near: true } });
    expect(mem.get("brs-tk-ortho")).toBe("1");
    expect(loadSnapSettings(store)).toMatchObject({ snap: false, ortho: true, osnap: { near: true } });
  });
});

describe("the segment index", () => {
  it("gives every segment within the reach, long ones included, and the same snap as the whole list", () => {
    const segs: SnapSeg[] = [];
    for (let i = 0; i < 50; i++) for (let j = 0; j < 50; j++) segs.push(seg(i * 20, j * 20, i * 20 + 15, j * 20 + 3));
    segs.push(seg(-5000, 513, 5000, 513));
    const index = new SegmentIndex(segs);
    for (const p of [[501, 507], [0, 0], [987, 12], [-300, 513]] as [number, number][]) {
      const near = new Set(index.near(p, 8));
      const within = segs.filter((s) => {
        const dx = s.x1 - s.x0, dy = s.y1 - s.y0, t = Math.max(0, Math.min(1, ((p[0] - s.x0) * dx + (p[1] - s.y0) * dy) / (dx * dx + dy * dy)));
        return Math.hypot(p[0] - s.x0 - t * dx, p[1] - s.y0 - t * dy) <= 8;
      });
      expect(within.every((s) => near.has(s))).toBe(true);
      expect(snapPoint({ cursor: p, segments: index.near(p, 8), zoom: 1, kinds: all })).toEqual(snapPoint({ cursor: p, segments: segs, zoom: 1, kinds: all }));
    }
    expect(near500(index)).toBeLessThan(segs.length / 10);
  });
});

const near500 = (index: SegmentIndex) => index.near([500, 500], 8).length;
