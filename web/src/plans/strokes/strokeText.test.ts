import { describe, expect, it } from "vitest";
import { handleStrokeMessage } from "../../workers/strokeText";
import { StrokeTextFinder, type WorkerLike } from "./client";
import { findStrokeText, MM, packSegments, type StrokeSeg } from "./strokeText";

// A small stroke font: letters in a box 0.6 wide and 1 high, y down.
const FONT: Record<string, number[][]> = {
  E: [[0, 0, 0, 1], [0, 0, 0.6, 0], [0, 0.5, 0.45, 0.5], [0, 1, 0.6, 1]],
  L: [[0, 0, 0, 1], [0, 1, 0.6, 1]],
  T: [[0, 0, 0.6, 0], [0.3, 0, 0.3, 1]],
  H: [[0, 0, 0, 1], [0.6, 0, 0.6, 1], [0, 0.5, 0.6, 0.5]],
  F: [[0, 0, 0, 1], [0, 0, 0.6, 0], [0, 0.5, 0.45, 0.5]],
  A: [[0, 1, 0.3, 0], [0.3, 0, 0.6, 1], [0.15, 0.5, 0.45, 0.5]],
  K: [[0, 0, 0, 1], [0, 0.5, 0.6, 0], [0, 0.5, 0.6, 1]],
};
function word(text: string, x: number, y: number, hMm: number, opts: { vertical?: boolean; col?: string; split?: number } = {}): StrokeSeg[] {
  const h = hMm * MM;
  const out: StrokeSeg[] = [];
  [...text].forEach((ch, k) => {
    const ox = k * 0.9 * h;
    for (const [a, b, c, d] of FONT[ch]) {
      const parts = opts.split ?? 1;
      for (let p = 0; p < parts; p++) {
        const t0 = p / parts, t1 = (p + 1) / parts;
        const u0 = a + (c - a) * t0, v0 = b + (d - b) * t0, u1 = a + (c - a) * t1, v1 = b + (d - b) * t1;
        const seg = opts.vertical
          ? { x0: x + v0 * h, y0: y - ox - u0 * h, x1: x + v1 * h, y1: y - ox - u1 * h }
          : { x0: x + ox + u0 * h, y0: y + v0 * h, x1: x + ox + u1 * h, y1: y + v1 * h };
        out.push({ ...seg, lw: 0.25, ...(opts.col ? { col: opts.col } : {}) });
      }
    }
  });
  return out;
}
const wall = (x0: number, y0: number, x1: number, y1: number): StrokeSeg => ({ x0, y0, x1, y1, lw: 0.7 });
const run = (segs: StrokeSeg[]) => findStrokeText(packSegments(segs));

describe("text drawn as strokes", () => {
  it("finds a line of letters and leaves walls and long lines alone", () => {
    const text = word("THEFLAK", 100, 100, 3);
    const segs = [wall(0, 0, 500, 0), wall(0, 0, 0, 400), ...text];
    const r = run(segs);
    expect(r.lines).toHaveLength(1);
    expect(r.lines[0]).toMatchObject({ vertical: false });
    expect(r.lines[0].h).toBeCloseTo(3 * MM);
    expect([...r.set]).toEqual(text.map((_, i) => i + 2));
    expect(r.words).toHaveLength(0);
  });

  it("returns empty arrays without short strokes", () => {
    const r = run([wall(0, 0, 500, 0), wall(0, 0, 0, 400)]);
    expect(r).toEqual({ set: new Int32Array(0), words: new Int32Array(0), lines: [] });
  });

  it("refuses rows of identical shapes, characters over 7 mm and mixed colours", () => {
    const dashes: StrokeSeg[] = Array.from({ length: 12 }, (_, i) => ({ x0: 10 + i * 3 * MM, y0: 10, x1: 10 + i * 3 * MM + 2 * MM, y1: 10 + 2 * MM, lw: 0.2 }));
    expect(run(dashes).lines).toEqual([]);
    // 12 mm letters drawn in 6 mm pieces
    expect(run(word("THEFLAK", 100, 100, 12, { split: 2 })).lines).toEqual([]);
    const mixed = [...word("THE", 100, 100, 3), ...word("FLAK", 100 + 3 * 0.9 * 3 * MM, 100, 3, { col: "#ff0000" })];
    expect(run(mixed).lines.map((l) => l.idx.length).sort()).toEqual([FONT.T.length + FONT.H.length + FONT.E.length, 2 + 3 + 3 + 3].sort());
  });

  it("keeps text that touches a wall on a few strokes, and drops a cluster fused to walls", () => {
    const text = word("THEFLAK", 100, 100, 3);
    const y = 100 + 3 * MM;
    const touched = run([wall(50, y, 400, y), ...text]);
    expect(touched.lines).toHaveLength(1);
    // a letter whose every stroke touches long lines
    const fused = word("H", 100, 100, 3);
    const walls = fused.map((s) => wall(s.x0, s.y0 - 50, s.x0, s.y0 - 0.1));
    expect(run([...walls, ...fused, ...word("EFLAK", 100 + 0.9 * 3 * MM, 100, 3)]).lines[0].idx.length).toBe(4 + 3 + 2 + 3 + 3);
  });

  it("reads vertical text in the vertical pass and adds dots beside a line", () => {
    const v = run(word("THEFLAK", 200, 300, 2.5, { vertical: true }));
    expect(v.lines).toHaveLength(1);
    expect(v.lines[0].vertical).toBe(true);
    const text = word("TEFLAK", 100, 100, 3);
    const dot: StrokeSeg = { x0: 100 + 0.3 * 3 * MM, y0: 100 - 0.8 * MM, x1: 100 + 0.3 * 3 * MM + 0.3 * MM, y1: 100 - 0.8 * MM, lw: 0.25 };
    const r = run([...text, dot]);
    expect([...r.lines[0].idx]).toContain(text.length);
    expect([...r.set]).toContain(text.length);
  });

  it("takes a dense scribble as a word blob", () => {
    const segs: StrokeSeg[] = [];
    for (let i = 0; i < 40; i++) {
      const x = 50 + i * 0.25 * MM;
      segs.push({ x0: x, y0: 50 + (i % 2 ? 0 : 0.5 * MM), x1: x + 0.25 * MM, y1: 50 + (i % 2 ? 0.5 * MM : 0), lw: 0.2 });
      segs.push({ x0: x, y0: 50 + (i % 2 ? 2 : 1.5) * MM, x1: x + 0.25 * MM, y1: 50 + (i % 2 ? 1.5 : 2) * MM, lw: 0.2 });
      if (i % 2 === 0) segs.push({ x0: x, y0: 50 + 0.5 * MM, x1: x, y1: 50 + 1.5 * MM, lw: 0.2 });
    }
    const r = run(segs);
    expect(r.lines).toHaveLength(1);
    expect(r.lines[0]).toMatchObject({ word: true, vertical: false });
    expect(r.words.length).toBe(segs.length);
  });
});

function threadWorker(log: { posts: number }): WorkerLike {
  const ls: ((ev: MessageEvent) => void)[] = [];
  return {
    postMessage(m) {
      log.posts++;
      queueMicrotask(() => handleStrokeMessage(m, (reply) => ls.forEach((cb) => cb({ data: reply } as MessageEvent))));
    },
    terminate() { ls.length = 0; },
    addEventListener(type, cb) { if (type === "message") ls.push(cb as (ev: MessageEvent) => void); },
  };
}

describe("the stroke-text service", () => {
  const page = (n: number) => {
    const segs: StrokeSeg[] = [];
    for (let y = 0; segs.length < n - 40; y += 20) segs.push(...word("THEFLAK", 100, y, 3));
    while (segs.length < n) segs.push(wall(0, segs.length, 2000, segs.length));
    return segs;
  };

  it("runs small pages here and large ones in the worker, with the same lines, once per segment list", async () => {
    const log = { posts: 0 };
    const finder = new StrokeTextFinder(() => threadWorker(log));
    const small = page(2000);
    const a = await finder.find(small);
    expect(log.posts).toBe(0);
    const big = page(5000);
    const b = await finder.find(big);
    expect(log.posts).toBe(1);
    expect(await finder.find(big)).toBe(b);
    expect(log.posts).toBe(1);
    const key = (r: typeof a) => r.lines.map((l) => [Math.round(l.y0), l.segs.length]).slice(0, 50);
    expect(key(b)).toEqual(key(a));
    expect(b.set.has(big[0])).toBe(true);
  });

  it("falls back to this thread when the worker fails or cannot start", async () => {
    const broken: WorkerLike = {
      postMessage() { queueMicrotask(() => this.onerr?.({} as ErrorEvent)); },
      terminate() {},
      addEventListener(type, cb) { if (type === "error") this.onerr = cb as (ev: ErrorEvent) => void; },
    } as WorkerLike & { onerr?: (ev: ErrorEvent) => void };
    const r = await new StrokeTextFinder(() => broken).find(page(4000));
    expect(r.lines.length).toBeGreaterThan(50);
    expect((await new StrokeTextFinder(() => null).find(page(4000))).lines.length).toBeGreaterThan(50);
  });

  it("refuses malformed worker requests", () => {
    let got: unknown = null;
    handleStrokeMessage({ xy: [1, 2, 3, 4] }, (m) => (got = m));
    expect(got).toEqual({ error: "bad request" });
  });
});
