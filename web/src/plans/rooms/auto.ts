// Automatic rooms of a whole sheet: the walls rasterised, free space flooded from a grid of seeds, regions open to
// the outside dropped, and each room outlined with its area, perimeter and the texts written inside it.
import { yieldNow } from "../vectors/yieldNow";
import type { AnalysisSegment, AnalysisVectors } from "./analysis";
import {
  distanceFrom, drawLine, gridFor, takeComponent, metresPerPoint, opening, polygonArea, polygonPerimeter, simplifyClosed, traceOutline,
  type Grid, type Line, type Pt,
} from "./trace";

export interface Room { id: string; area: number; perim: number; poly: Pt[]; bbox: { x0: number; y0: number; x1: number; y1: number }; labels: string[] }
export interface PageText { s: string; x: number; y: number }
export interface Box { x0: number; y0: number; x1: number; y1: number }
export interface AutoRooms { page: number; scale: number; rooms: Room[]; roomAt: (x: number, y: number) => string | null }

const NUMERIC = /^[\s\d٠-٩۰-۹.,٫:×xX*+\-=/()mMسمم²]*$/u;
const round2 = (v: number) => Math.round(v * 100) / 100;
const inBox = (b: Box, x: number, y: number, pad: number) => x >= b.x0 - pad && x <= b.x1 + pad && y >= b.y0 - pad && y <= b.y1 + pad;

// Door swings close their doorways: the end without the leaf is joined to the hinge.
function doorClosures(a: AnalysisVectors, u: number): Line[] {
  const out: Line[] = [];
  for (const arc of a.arcs) {
    const r = arc.r * u;
    if (r < 0.45 || r > 1.25 || arc.deg < 80 || arc.deg > 100) continue;
    const tol = Math.max(0.08 / u, 0.15 * arc.r);
    const leafAt = (e: [number, number]) => a.segs.some((s) => !s.cv && (
      (Math.hypot(s.x0 - arc.cx, s.y0 - arc.cy) <= tol && Math.hypot(s.x1 - e[0], s.y1 - e[1]) <= tol)
      || (Math.hypot(s.x1 - arc.cx, s.y1 - arc.cy) <= tol && Math.hypot(s.x0 - e[0], s.y0 - e[1]) <= tol)));
    const la = leafAt(arc.a), lb = leafAt(arc.b);
    if (la === lb) continue;
    const to = la ? arc.b : arc.a;
    out.push({ x0: arc.cx, y0: arc.cy, x1: to[0], y1: to[1], w: 1 });
  }
  return out;
}

const drawn = (s: AnalysisSegment, ex: readonly Box[]) =>
  !s.soft && s.w >= 0 && !ex.some((b) => inBox(b, s.x0, s.y0, 1) && inBox(b, s.x1, s.y1, 1));

// Nearly axis-parallel lines across 80 % of the page: the sheet's frame.
function frameLines(segs: readonly AnalysisSegment[], pw: number, ph: number) {
  return segs.filter((s) => {
    const dx = Math.abs(s.x1 - s.x0), dy = Math.abs(s.y1 - s.y0);
    return (dx >= 0.8 * pw && dy <= 0.01 * dx) || (dy >= 0.8 * ph && dx <= 0.01 * dy);
  });
}

// The drawing area inside the sheet border, as fractions of the page; null when there is no clear border.
export function sheetFrameOf(segs: readonly AnalysisSegment[], pw: number, ph: number): Box | null {
  const xs = new Set([0, Math.round(pw)]), ys = new Set([0, Math.round(ph)]);
  let nx = 0, ny = 0;
  for (const s of frameLines(segs, pw, ph)) {
    if (Math.abs(s.x1 - s.x0) < Math.abs(s.y1 - s.y0)) { xs.add(Math.round((s.x0 + s.x1) / 2)); nx++; }
    else { ys.add(Math.round((s.y0 + s.y1) / 2)); ny++; }
  }
  if (nx + ny < 3) return null;
  const widest = (set: Set<number>) => {
    const v = [...set].sort((a, b) => a - b);
    let best: [number, number] = [v[0], v[v.length - 1]], gap = -1;
    for (let i = 1; i < v.length; i++) if (v[i] - v[i - 1] > gap) { gap = v[i] - v[i - 1]; best = [v[i - 1], v[i]]; }
    return best;
  };
  const [x0, x1] = widest(xs), [y0, y1] = widest(ys);
  if ((x1 - x0) * (y1 - y0) > 0.92 * pw * ph) return null;
  return { x0: x0 / pw, y0: y0 / ph, x1: x1 / pw, y1: y1 / ph };
}

function outlineOf(gr: Grid, cells: Uint8Array, radius: number, tol: number): Pt[] | null {
  const work = cells.slice();
  opening(gr, work, radius);
  // the largest piece left after the opening
  let start = -1, bestN = 0;
  const rest = work.slice();
  for (let k = rest.indexOf(1); k >= 0; k = rest.indexOf(1, k + 1)) {
    const n = takeComponent(gr, rest, k);
    if (n > bestN) { bestN = n; start = k; }
  }
  if (start < 0) return null;
  const ring = traceOutline(gr.W, gr.H, work, start).map(([x, y]) => ({ x: gr.ox + x * gr.c, y: gr.oy + y * gr.c }));
  return ring.length >= 3 ? simplifyClosed(ring, tol * gr.c) : null;
}

export async function autoRoomsOf(a: AnalysisVectors, texts: readonly PageText[], scale: number, page: number, exclusions: readonly Box[] = []): Promise<AutoRooms> {
  const u = metresPerPoint(scale);
  const gr = gridFor({ x0: 0, y0: 0, x1: a.pw, y1: a.ph }, u, false);
  const cu = gr.c * u;
  const n = gr.W * gr.H;
  const raw = new Uint8Array(n);
  for (const s of a.segs) if (drawn(s, exclusions)) drawLine(gr, raw, s as Line);
  for (const l of doorClosures(a, u)) drawLine(gr, raw, l);
  const dist = distanceFrom(gr.W, gr.H, (k) => raw[k] === 1, new Float32Array(n));
  const wall = new Uint8Array(n);
  for (let k = 0; k < n; k++) wall[k] = dist[k] <= 1.5 ? 1 : 0;
  // cells near the sheet frame count as outside
  const frame = new Uint8Array(n);
  const fl = frameLines(a.segs, a.pw, a.ph);
  if (fl.length) {
    const fr = new Uint8Array(n);
    for (const s of fl) drawLine(gr, fr, s as Line);
    const fd = distanceFrom(gr.W, gr.H, (k) => fr[k] === 1, new Float32Array(n));
    for (let k = 0; k < n; k++) frame[k] = fd[k] <= 5 ? 1 : 0;
  }
  await yieldNow();
  // regions: 0 none, -1 outside, else region number
  const region = new Int32Array(n);
  const sizes: number[] = [0];
  const outside: boolean[] = [false];
  const step = Math.max(2, Math.round(0.4 / cu));
  const stack = new Int32Array(n + 4);
  let regions = 0;
  for (let j = step >> 1; j < gr.H; j += step) {
    for (let i = step >> 1; i < gr.W; i += step) {
      const k0 = j * gr.W + i;
      if (wall[k0] || region[k0]) continue;
      const id = ++regions;
      let top = 0, count = 0, out = false;
      stack[top++] = k0;
      region[k0] = id;
      while (top) {
        const k = stack[--top];
        count++;
        const x = k % gr.W, y = (k / gr.W) | 0;
        if (x === 0 || y === 0 || x === gr.W - 1 || y === gr.H - 1 || frame[k]) out = true;
        if (x > 0 && !wall[k - 1] && !region[k - 1]) { region[k - 1] = id; stack[top++] = k - 1; }
        if (x < gr.W - 1 && !wall[k + 1] && !region[k + 1]) { region[k + 1] = id; stack[top++] = k + 1; }
        if (y > 0 && !wall[k - gr.W] && !region[k - gr.W]) { region[k - gr.W] = id; stack[top++] = k - gr.W; }
        if (y < gr.H - 1 && !wall[k + gr.W] && !region[k + gr.W]) { region[k + gr.W] = id; stack[top++] = k + gr.W; }
      }
      sizes.push(count);
      outside.push(out || count > 0.35 * n);
      if (regions % 256 === 0) await yieldNow();
    }
  }
  // texts by region; a region that holds a name stays even when it leaks
  const cellOf = (x: number, y: number) => {
    const i = Math.floor((x - gr.ox) / gr.c), j = Math.floor((y - gr.oy) / gr.c);
    return i >= 0 && j >= 0 && i < gr.W && j < gr.H ? j * gr.W + i : -1;
  };
  const named = new Set<number>();
  for (const t of texts) {
    if (NUMERIC.test(t.s)) continue;
    const k = cellOf(t.x, t.y);
    if (k >= 0 && region[k] > 0) named.add(region[k]);
  }
  // leaks: a region whose wall contacts mostly have the outside just beyond the wall
  const reach = Math.max(3, Math.round(0.2 / cu));
  const DIRS = [[1, 0], [-1, 0], [0, 1], [0, -1]];
  for (let round = 0; round < 4; round++) {
    const contacts = new Float64Array(regions + 1), leaky = new Float64Array(regions + 1);
    for (let k = 0; k < n; k++) {
      const id = region[k];
      if (id <= 0 || outside[id] || named.has(id)) continue;
      const x = k % gr.W, y = (k / gr.W) | 0;
      for (const [dx, dy] of DIRS) {
        let px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= gr.W || py >= gr.H || !wall[py * gr.W + px]) continue;
        contacts[id]++;
        while (px >= 0 && py >= 0 && px < gr.W && py < gr.H && wall[py * gr.W + px]) { px += dx; py += dy; }
        for (let s = 0; s < reach; s++, px += dx, py += dy) {
          if (px < 0 || py < 0 || px >= gr.W || py >= gr.H) { leaky[id]++; break; }
          const q = region[py * gr.W + px];
          if (q > 0 && outside[q]) { leaky[id]++; break; }
          if (wall[py * gr.W + px]) break;
        }
      }
    }
    let changed = false;
    for (let id = 1; id <= regions; id++) {
      if (!outside[id] && !named.has(id) && contacts[id] && leaky[id] >= 0.3 * contacts[id]) { outside[id] = true; changed = true; }
    }
    if (!changed) break;
  }
  const cellM2 = cu * cu;
  // small regions cut off by a thin line join the neighbour most of their probes across it reach
  const probe = Math.max(3, Math.round(0.08 / cu));
  const parent = new Int32Array(regions + 1);
  const hits = new Map<number, Map<number, number>>();
  const probes = new Float64Array(regions + 1);
  for (let k = 0; k < n; k++) {
    const id = region[k];
    if (id <= 0 || outside[id] || sizes[id] * cellM2 > 8) continue;
    const x = k % gr.W, y = (k / gr.W) | 0;
    for (const [dx, dy] of DIRS) {
      const px0 = x + dx, py0 = y + dy;
      if (px0 < 0 || py0 < 0 || px0 >= gr.W || py0 >= gr.H || !wall[py0 * gr.W + px0]) continue;
      probes[id]++;
      // the probe's length counts beyond the region's edge: a drawn line is three wall cells wide
      for (let s = 2; s <= probe + 1; s++) {
        const px = x + dx * s, py = y + dy * s;
        if (px < 0 || py < 0 || px >= gr.W || py >= gr.H) break;
        const q = region[py * gr.W + px];
        if (q > 0 && q !== id) {
          const m = hits.get(id) ?? new Map<number, number>();
          m.set(q, (m.get(q) ?? 0) + 1);
          hits.set(id, m);
          break;
        }
      }
    }
  }
  for (const [id, m] of hits) {
    for (const [q, c] of m) if (!outside[q] && c >= 0.7 * probes[id]) parent[id] = q;
  }
  const rootOf = (id: number) => {
    let r = id;
    for (let step = 0; step < 20 && parent[r] && parent[r] !== id; step++) r = parent[r];
    return r;
  };
  const root = new Int32Array(regions + 1);
  const total = new Float64Array(regions + 1);
  for (let id = 1; id <= regions; id++) {
    root[id] = outside[id] ? id : rootOf(id);
    if (!outside[id]) total[root[id]] += sizes[id];
  }
  for (let k = 0; k < n; k++) if (region[k] > 0 && root[region[k]] !== region[k]) region[k] = root[region[k]];
  const rooms: Room[] = [];
  const roomCells = new Map<number, string>();
  const keepIds: number[] = [];
  for (let id = 1; id <= regions; id++) if (!outside[id] && root[id] === id && total[id] * cellM2 >= 1.5) keepIds.push(id);
  const cells = new Uint8Array(n);
  let no = 0;
  for (const id of keepIds) {
    cells.fill(0);
    // grown by one cell towards the walls
    for (let k = 0; k < n; k++) if (region[k] === id) cells[k] = 1;
    for (let k = 0; k < n; k++) {
      if (cells[k] || region[k] !== 0 || !wall[k]) continue;
      const x = k % gr.W;
      if ((x > 0 && region[k - 1] === id) || (x < gr.W - 1 && region[k + 1] === id) || region[k - gr.W] === id || region[k + gr.W] === id) cells[k] = 2;
    }
    for (let k = 0; k < n; k++) if (cells[k]) cells[k] = 1;
    const r12 = Math.max(2, Math.round(0.12 / cu));
    const poly = outlineOf(gr, cells, r12, Math.max(1.5, 0.04 / cu));
    await yieldNow();
    if (!poly) continue;
    const area = polygonArea(poly) * u * u;
    if (area < 1.5) continue;
    const pPoly = outlineOf(gr, cells, Math.max(r12, Math.round(0.6 / cu)), Math.max(2, 0.1 / cu));
    // nothing left after a 0.6 m opening: a strip too narrow to be a room
    if (!pPoly) continue;
    const perim = polygonPerimeter(pPoly) * u;
    if ((2 * area) / perim < 0.55) continue;
    const labels = texts.filter((t) => !NUMERIC.test(t.s) && region[cellOf(t.x, t.y)] === id).map((t) => t.s);
    const xs = poly.map((p) => p.x), ys = poly.map((p) => p.y);
    const rid = `R${++no}`;
    rooms.push({ id: rid, area: round2(area), perim: round2(perim), poly, bbox: { x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) }, labels });
    if (labels.length) roomCells.set(id, rid);
  }
  // the labelled room at a point: rings of up to 6 cells round it
  const roomAt = (x: number, y: number) => {
    const i0 = Math.floor((x - gr.ox) / gr.c), j0 = Math.floor((y - gr.oy) / gr.c);
    for (let ring = 0; ring <= 6; ring++) {
      for (let dj = -ring; dj <= ring; dj++) {
        for (let di = -ring; di <= ring; di++) {
          if (Math.max(Math.abs(di), Math.abs(dj)) !== ring) continue;
          const i = i0 + di, j = j0 + dj;
          if (i < 0 || j < 0 || i >= gr.W || j >= gr.H) continue;
          const r = roomCells.get(region[j * gr.W + i]);
          if (r) return r;
        }
      }
    }
    return null;
  };
  return { page, scale, rooms, roomAt };
}
