// Symbols drawn for the tests: an irregular shape of ten equal lines and copies of it turned and mirrored.
import type { Seg } from "./match";

// ten equal lines, turned irregularly so the shape has no symmetry
const ANGLES = [0, 40, 100, 170, 200, 260, 300, 20, 130, 230];
export function zigzag(): Seg[] {
  const out: Seg[] = [];
  let x = 0, y = 0;
  for (const a of ANGLES) {
    const t = (a * Math.PI) / 180;
    const nx = x + 6 * Math.cos(t), ny = y + 6 * Math.sin(t);
    out.push({ x0: x, y0: y, x1: nx, y1: ny, oc: "E-LITE" });
    x = nx; y = ny;
  }
  return out;
}
export function place(segs: readonly Seg[], dx: number, dy: number, deg = 0, mirror = false, oc?: string): Seg[] {
  const t = (deg * Math.PI) / 180, c = Math.cos(t), s = Math.sin(t);
  const f = (x: number, y: number): [number, number] => {
    const yy = mirror ? -y : y;
    return [x * c - yy * s + dx, x * s + yy * c + dy];
  };
  return segs.map((q) => {
    const [x0, y0] = f(q.x0, q.y0), [x1, y1] = f(q.x1, q.y1);
    return { x0, y0, x1, y1, oc: oc ?? q.oc };
  });
}

