// The second room finder: wall strokes (and door symbols, which close their openings) drawn on a grid, the
// outside flooded from the border, and every enclosed region left is a room named by the text inside it.
import type { DxfModel } from "./dxfModel";
import { isRoomName, round2 } from "./dxf";
import { insertDisplayNames } from "./blockNames";
import { DOOR_NAME, WINDOW_NAME } from "./words";
import type { Room } from "./facts";
import { ROOM_WORD } from "./scan";

const MAX_CELLS = 8_000_000;

export interface FoundRooms { rooms: Room[]; open: string[] }

export function traceRooms(m: DxfModel, unit: number): FoundRooms | null {
  const segs = m.wallSegs;
  if (segs.length < 16) return null;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let i = 0; i < segs.length; i += 2) {
    x0 = Math.min(x0, segs[i]); x1 = Math.max(x1, segs[i]);
    y0 = Math.min(y0, segs[i + 1]); y1 = Math.max(y1, segs[i + 1]);
  }
  const span = Math.max(x1 - x0, y1 - y0);
  if (!(span > 0)) return null;
  // 5 cm cells, coarser when the drawing is large
  let cell = 0.05 / unit;
  const fit = () => Math.ceil((x1 - x0) / cell + 3) * Math.ceil((y1 - y0) / cell + 3);
  while (fit() > MAX_CELLS) cell *= 1.5;
  const w = Math.ceil((x1 - x0) / cell) + 3, h = Math.ceil((y1 - y0) / cell) + 3;
  const grid = new Uint8Array(w * h); // 1 wall, 2 outside, 3+ rooms
  const cx = (x: number) => Math.floor((x - x0) / cell) + 1, cy = (y: number) => Math.floor((y - y0) / cell) + 1;
  const line = (ax: number, ay: number, bx: number, by: number) => {
    const steps = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay) / (cell / 2)));
    for (let s = 0; s <= steps; s++) {
      const t = s / steps;
      const i = cx(ax + (bx - ax) * t), j = cy(ay + (by - ay) * t);
      if (i >= 0 && i < w && j >= 0 && j < h) grid[j * w + i] = 1;
    }
  };
  for (let i = 0; i < segs.length; i += 4) line(segs[i], segs[i + 1], segs[i + 2], segs[i + 3]);
  // door and window symbols close the openings they stand in
  const names = insertDisplayNames(m);
  for (const ins of m.inserts) {
    const name = names.get(ins.name) ?? "";
    if (!(DOOR_NAME.test(name) || WINDOW_NAME.test(name) || DOOR_NAME.test(ins.layer) || WINDOW_NAME.test(ins.layer))) continue;
    const b = m.blocks.get(ins.name);
    if (!b || !Number.isFinite(b.maxX - b.minX)) continue;
    const r = (ins.rot * Math.PI) / 180, c = Math.cos(r), s = Math.sin(r);
    const at = (px: number, py: number): [number, number] => [ins.x + (px * ins.sx) * c - (py * ins.sy) * s, ins.y + (px * ins.sx) * s + (py * ins.sy) * c];
    // the symbol's base line spans the opening; its swing stays out of the room's area
    line(...at(b.minX, 0), ...at(b.maxX, 0));
  }
  // flood the outside from the border, then each enclosed region, counting the wall edges around it
  const regionOf = new Int32Array(w * h).fill(-1);
  const regions: { cells: number; edges: number }[] = [];
  const stack: number[] = [];
  const flood = (start: number, mark: number, id: number) => {
    let cells = 0, edges = 0;
    stack.length = 0;
    stack.push(start);
    grid[start] = mark;
    if (id >= 0) regionOf[start] = id;
    const visit = (d: number) => {
      const g = grid[d];
      if (g === 0) {
        grid[d] = mark;
        if (id >= 0) regionOf[d] = id;
        stack.push(d);
      } else if (g === 1) edges++;
    };
    while (stack.length) {
      const p = stack.pop()!;
      cells++;
      const i = p % w;
      if (i > 0) visit(p - 1);
      if (i < w - 1) visit(p + 1);
      if (p >= w) visit(p - w);
      if (p < w * (h - 1)) visit(p + w);
    }
    return { cells, edges };
  };
  flood(0, 2, -1);
  const cellArea = cell * unit * (cell * unit);
  for (let p = 0; p < grid.length; p++) if (grid[p] === 0) regions.push(flood(p, 3, regions.length));
  const named = new Map<number, { name: string; d: number }>();
  const open: string[] = [];
  for (const t of m.texts) {
    if (!isRoomName(t.text)) continue;
    const i = cx(t.x), j = cy(t.y);
    const inGrid = i >= 0 && i < w && j >= 0 && j < h;
    const r = inGrid ? regionOf[j * w + i] : -1;
    if (r < 0) {
      if ((!inGrid || grid[j * w + i] === 2) && ROOM_WORD.test(t.text) && !open.includes(t.text)) open.push(t.text);
      continue;
    }
    const cur = named.get(r);
    if (!cur) named.set(r, { name: t.text, d: 0 });
  }
  const rooms: Room[] = [];
  for (const [r, { name }] of named) {
    // the wall cells along the edge count half to the room: areas to the wall lines' middle
    const area = (regions[r].cells + regions[r].edges / 2) * cellArea;
    if (area < 1 || area > 3000) continue;
    rooms.push({ name, area: round2(area), perimeter: round2(regions[r].edges * cell * unit) });
  }
  rooms.sort((a, b) => b.area - a.area);
  return { rooms, open: open.slice(0, 6) };
}
