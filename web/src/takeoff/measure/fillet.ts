// Rounding the corners of an outline with a radius: each corner whose tangent length fits in half of
// both its sides becomes an arc; the others are counted as too short for the radius.
import type { P } from "./snap";

export interface Filleted {
  /** The outline with the arcs flattened. */
  poly: P[];
  /** The outline with each rounded corner cut to its two tangent points. */
  ctrl: P[];
  /** By side index of `ctrl`: the middle point of the arc on that side. */
  arcs: Record<string, P>;
  rounded: number;
  short: number;
}

const sub = (a: P, b: P): P => [a[0] - b[0], a[1] - b[1]];
const len = (v: P) => Math.hypot(v[0], v[1]);

export function filletPolygon(poly: readonly P[], r: number): Filleted {
  const n = poly.length;
  const out: Filleted = { poly: [], ctrl: [], arcs: {}, rounded: 0, short: 0 };
  if (n < 3 || !(r > 0)) return { ...out, poly: poly.map((p) => [p[0], p[1]]), ctrl: poly.map((p) => [p[0], p[1]]) };
  for (let i = 0; i < n; i++) {
    const a = poly[(i + n - 1) % n]!, b = poly[i]!, c = poly[(i + 1) % n]!;
    const v1 = sub(a, b), v2 = sub(c, b);
    const l1 = len(v1), l2 = len(v2);
    const cos = l1 && l2 ? (v1[0] * v2[0] + v1[1] * v2[1]) / (l1 * l2) : 1;
    const theta = Math.acos(Math.max(-1, Math.min(1, cos)));
    if (!(l1 > 0 && l2 > 0) || theta > Math.PI - 1e-6 || theta < 1e-6) {
      out.poly.push([b[0], b[1]]);
      out.ctrl.push([b[0], b[1]]);
      continue;
    }
    const t = r / Math.tan(theta / 2);
    if (t > l1 / 2 || t > l2 / 2) {
      out.short++;
      out.poly.push([b[0], b[1]]);
      out.ctrl.push([b[0], b[1]]);
      continue;
    }
    out.rounded++;
    const u1: P = [v1[0] / l1, v1[1] / l1], u2: P = [v2[0] / l2, v2[1] / l2];
    const p1: P = [b[0] + u1[0] * t, b[1] + u1[1] * t], p2: P = [b[0] + u2[0] * t, b[1] + u2[1] * t];
    const bis: P = [u1[0] + u2[0], u1[1] + u2[1]];
    const bl = len(bis);
    const d = r / Math.sin(theta / 2);
    const centre: P = [b[0] + (bis[0] / bl) * d, b[1] + (bis[1] / bl) * d];
    const a1 = Math.atan2(p1[1] - centre[1], p1[0] - centre[0]);
    let sweep = Math.atan2(p2[1] - centre[1], p2[0] - centre[0]) - a1;
    while (sweep > Math.PI) sweep -= 2 * Math.PI;
    while (sweep < -Math.PI) sweep += 2 * Math.PI;
    const steps = Math.max(4, Math.ceil(Math.abs(sweep) / (Math.PI / 36)));
    for (let k = 0; k <= steps; k++) {
      const ang = a1 + (sweep * k) / steps;
      out.poly.push([centre[0] + r * Math.cos(ang), centre[1] + r * Math.sin(ang)]);
    }
    const mid = a1 + sweep / 2;
    out.arcs[String(out.ctrl.length)] = [centre[0] + r * Math.cos(mid), centre[1] + r * Math.sin(mid)];
    out.ctrl.push(p1, p2);
  }
  return out;
}
