// The main drawing area of a sheet, without its border and title block, for framing the sheet.
import type { Rect } from "./geometry";
import type { Segment } from "./segment";

const CELLS = 96;

export function mainDrawingArea(segs: readonly Segment[], width: number, height: number): Rect | null {
  const side = Math.max(width, height);
  const cell = side / CELLS;
  const nx = Math.max(1, Math.ceil(width / cell)), ny = Math.max(1, Math.ceil(height / cell));
  const marked = new Uint8Array(nx * ny);
  const nearEdge = (x: number, y: number) =>
    x <= 0.02 * width || x >= 0.98 * width || y <= 0.02 * height || y >= 0.98 * height;
  for (const s of segs) {
    const len = Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
    if (len > side / 2 || (nearEdge(s.x0, s.y0) && nearEdge(s.x1, s.y1))) continue;
    const steps = Math.max(1, Math.ceil(len / (cell / 2)));
    for (let k = 0; k <= steps; k++) {
      const x = s.x0 + ((s.x1 - s.x0) * k) / steps, y = s.y0 + ((s.y1 - s.y0) * k) / steps;
      const cx = Math.floor(x / cell), cy = Math.floor(y / cell);
      if (cx >= 0 && cy >= 0 && cx < nx && cy < ny) marked[cy * nx + cx] = 1;
    }
  }
  const grown = new Uint8Array(nx * ny);
  for (let y = 0; y < ny; y++) {
    for (let x = 0; x < nx; x++) {
      if (!marked[y * nx + x]) continue;
      for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) {
        const X = x + dx, Y = y + dy;
        if (X >= 0 && Y >= 0 && X < nx && Y < ny) grown[Y * nx + X] = 1;
      }
    }
  }
  let total = 0;
  for (const v of grown) total += v;
  if (total < 20) return null;
  interface Comp { n: number; x0: number; y0: number; x1: number; y1: number }
  const comps: Comp[] = [];
  const seen = new Uint8Array(nx * ny);
  for (let i = 0; i < grown.length; i++) {
    if (!grown[i] || seen[i]) continue;
    const c: Comp = { n: 0, x0: nx, y0: ny, x1: -1, y1: -1 };
    const stack = [i];
    seen[i] = 1;
    while (stack.length) {
      const j = stack.pop()!;
      const x = j % nx, y = (j / nx) | 0;
      c.n++; c.x0 = Math.min(c.x0, x); c.x1 = Math.max(c.x1, x); c.y0 = Math.min(c.y0, y); c.y1 = Math.max(c.y1, y);
      for (const [X, Y] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
        const k = Y * nx + X;
        if (X >= 0 && Y >= 0 && X < nx && Y < ny && grown[k] && !seen[k]) { seen[k] = 1; stack.push(k); }
      }
    }
    comps.push(c);
  }
  // Title blocks and legends down one side are strips: narrow, tall and touching that side.
  const strip = (c: Comp) => {
    const w = c.x1 - c.x0 + 1, h = c.y1 - c.y0 + 1;
    const upright = w <= nx / 4 && h >= ny / 2 && (c.x0 <= 4 || c.x1 >= nx - 5);
    const lying = h <= ny / 4 && w >= nx / 2 && (c.y0 <= 4 || c.y1 >= ny - 5);
    return upright || lying;
  };
  const candidates = comps.filter((c) => c.n >= 0.005 * nx * ny && !strip(c));
  if (!candidates.length) return null;
  const area = (c: Comp) => (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);
  const main = candidates.reduce((a, b) => (area(b) > area(a) ? b : a));
  if (main.n < 0.25 * total) return null;
  const parts = candidates.filter((c) => c === main || c.n >= 0.4 * main.n);
  const box = {
    x0: Math.min(...parts.map((c) => c.x0)) * cell, y0: Math.min(...parts.map((c) => c.y0)) * cell,
    x1: Math.min(width, (Math.max(...parts.map((c) => c.x1)) + 1) * cell), y1: Math.min(height, (Math.max(...parts.map((c) => c.y1)) + 1) * cell),
  };
  const cover = ((box.x1 - box.x0) * (box.y1 - box.y0)) / (width * height);
  return cover < 0.02 || cover > 0.75 ? null : box;
}
