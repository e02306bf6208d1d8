// Plan outlines of IFC products: profiles of extruded solids and footprint curves, placed through their local
// placements. Placement chains and mapped items are followed with a depth limit and a visited set, so that a
// hostile file cannot overflow the stack or loop.
import { argsOf, numOf, refOf, refsOf, type StepIndex } from "./step";

export type Pt = [number, number];
interface Frame { ox: number; oy: number; oz: number; ux: number; uy: number } // origin and local x axis in plan
const IDENTITY: Frame = { ox: 0, oy: 0, oz: 0, ux: 1, uy: 0 };
const MAX_DEPTH = 30;

const apply = (f: Frame, x: number, y: number): Pt => [f.ox + x * f.ux - y * f.uy, f.oy + x * f.uy + y * f.ux];
const compose = (outer: Frame, inner: Frame): Frame => {
  const [ox, oy] = apply(outer, inner.ox, inner.oy);
  return { ox, oy, oz: outer.oz + inner.oz, ux: outer.ux * inner.ux - outer.uy * inner.uy, uy: outer.uy * inner.ux + outer.ux * inner.uy };
};

function coords(ix: StepIndex, id: number): number[] {
  const k = ix.at(id);
  if (k < 0) return [];
  const a = argsOf(ix, k)[0] ?? "";
  return a.replace(/[()]/g, "").split(",").map(Number).filter((v) => Number.isFinite(v));
}

function axisFrame(ix: StepIndex, id: number): Frame {
  const k = ix.at(id);
  if (k < 0) return IDENTITY;
  const a = argsOf(ix, k);
  const [x = 0, y = 0, z = 0] = coords(ix, refOf(a[0]));
  const type = ix.types[k];
  const dirRef = type === "IFCAXIS2PLACEMENT2D" ? a[1] : a[2];
  const d = dirRef && dirRef !== "$" ? coords(ix, refOf(dirRef)) : [];
  const len = Math.hypot(d[0] ?? 1, d[1] ?? 0) || 1;
  return { ox: x, oy: y, oz: z, ux: (d[0] ?? 1) / len, uy: (d[1] ?? 0) / len };
}

// The plan frame of an object placement, following PlacementRelTo.
export function placementFrame(ix: StepIndex, id: number, seen = new Set<number>(), depth = 0): Frame {
  if (depth > MAX_DEPTH || seen.has(id)) return IDENTITY;
  seen.add(id);
  const k = ix.at(id);
  if (k < 0 || ix.types[k] !== "IFCLOCALPLACEMENT") return IDENTITY;
  const a = argsOf(ix, k);
  const parent = a[0] && a[0] !== "$" ? placementFrame(ix, refOf(a[0]), seen, depth + 1) : IDENTITY;
  return compose(parent, axisFrame(ix, refOf(a[1])));
}

function curvePoints(ix: StepIndex, id: number): Pt[] {
  const k = ix.at(id);
  if (k < 0) return [];
  const a = argsOf(ix, k);
  switch (ix.types[k]) {
    case "IFCPOLYLINE":
      return refsOf(a[0]).map((p) => coords(ix, p)).filter((c) => c.length >= 2).map((c) => [c[0], c[1]] as Pt);
    case "IFCINDEXEDPOLYCURVE": {
      const list = coords(ix, refOf(a[0]));
      const pk = ix.at(refOf(a[0]));
      const dim = pk >= 0 && ix.types[pk] === "IFCCARTESIANPOINTLIST3D" ? 3 : 2;
      const pts: Pt[] = [];
      for (let i = 0; i + 1 < list.length; i += dim) pts.push([list[i], list[i + 1]]);
      return pts;
    }
    default:
      return [];
  }
}

function profilePoints(ix: StepIndex, id: number): Pt[] {
  const k = ix.at(id);
  if (k < 0) return [];
  const a = argsOf(ix, k);
  switch (ix.types[k]) {
    case "IFCARBITRARYCLOSEDPROFILEDEF":
    case "IFCARBITRARYPROFILEDEFWITHVOIDS":
      return curvePoints(ix, refOf(a[2]));
    case "IFCRECTANGLEPROFILEDEF": {
      const f = a[2] && a[2] !== "$" ? axisFrame(ix, refOf(a[2])) : IDENTITY;
      const w = numOf(a[3]) / 2, h = numOf(a[4]) / 2;
      if (!(w > 0 && h > 0)) return [];
      return [apply(f, -w, -h), apply(f, w, -h), apply(f, w, h), apply(f, -w, h)];
    }
    default:
      return [];
  }
}

// Plan polygon of a representation item in the product's frame; mapped items are followed (depth-limited).
function itemOutline(ix: StepIndex, id: number, frame: Frame, seen: Set<number>, depth: number): Pt[] {
  if (depth > MAX_DEPTH || seen.has(id)) return [];
  seen.add(id);
  const k = ix.at(id);
  if (k < 0) return [];
  const a = argsOf(ix, k);
  switch (ix.types[k]) {
    case "IFCEXTRUDEDAREASOLID": {
      const f = compose(frame, a[1] && a[1] !== "$" ? axisFrame(ix, refOf(a[1])) : IDENTITY);
      return profilePoints(ix, refOf(a[0])).map(([x, y]) => apply(f, x, y));
    }
    case "IFCPOLYLINE":
    case "IFCINDEXEDPOLYCURVE":
      return curvePoints(ix, id).map(([x, y]) => apply(frame, x, y));
    case "IFCGEOMETRICCURVESET":
    case "IFCGEOMETRICSET":
      for (const e of refsOf(a[0])) {
        const p = itemOutline(ix, e, frame, seen, depth + 1);
        if (p.length >= 3) return p;
      }
      return [];
    case "IFCBOOLEANCLIPPINGRESULT":
    case "IFCBOOLEANRESULT":
      return itemOutline(ix, refOf(a[1]), frame, seen, depth + 1);
    case "IFCMAPPEDITEM": {
      const mk = ix.at(refOf(a[0]));
      if (mk < 0) return [];
      const map = argsOf(ix, mk);
      const rk = ix.at(refOf(map[1]));
      if (rk < 0) return [];
      for (const item of refsOf(argsOf(ix, rk)[3])) {
        const p = itemOutline(ix, item, frame, seen, depth + 1);
        if (p.length >= 3) return p;
      }
      return [];
    }
    default:
      return [];
  }
}

export interface Outline { pts: Pt[]; z: number }

// The plan outline of a product (its footprint or its body's profile) in model coordinates.
export function productOutline(ix: StepIndex, k: number): Outline | null {
  const a = argsOf(ix, k);
  const frame = a[5] && a[5] !== "$" ? placementFrame(ix, refOf(a[5])) : IDENTITY;
  const sk = ix.at(refOf(a[6]));
  if (sk < 0) return null;
  const reps = refsOf(argsOf(ix, sk)[2]);
  const ordered = reps
    .map((r) => ({ r, ra: ix.at(r) >= 0 ? argsOf(ix, ix.at(r)) : [] }))
    .sort((x, y) => (/(FootPrint)/i.test(y.ra[1] ?? "") ? 1 : 0) - (/(FootPrint)/i.test(x.ra[1] ?? "") ? 1 : 0));
  for (const { ra } of ordered)
    for (const item of refsOf(ra[3])) {
      const pts = itemOutline(ix, item, frame, new Set(), 0);
      if (pts.length >= 3) return { pts, z: frame.oz };
    }
  return null;
}

export function polygonAreaOf(pts: Pt[]): number {
  let s = 0;
  for (let i = 0; i < pts.length; i++) {
    const [x1, y1] = pts[i], [x2, y2] = pts[(i + 1) % pts.length];
    s += x1 * y2 - x2 * y1;
  }
  return Math.abs(s) / 2;
}

function insidePolygon(pts: Pt[], x: number, y: number, tol: number): boolean {
  let inside = false;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const [xi, yi] = pts[i], [xj, yj] = pts[j];
    if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  if (inside || tol <= 0) return inside;
  // within the tolerance of an edge counts as inside
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const [x1, y1] = pts[j], [x2, y2] = pts[i];
    const dx = x2 - x1, dy = y2 - y1;
    const t = Math.max(0, Math.min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy || 1)));
    if (Math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= tol) return true;
  }
  return false;
}

// Share of a 20 x 20 sample grid of `inner` (points inside it) that lies inside `outer`.
export function coveredShare(outer: Pt[], inner: Pt[], tol: number): number {
  const xs = inner.map((p) => p[0]), ys = inner.map((p) => p[1]);
  const x0 = Math.min(...xs), x1 = Math.max(...xs), y0 = Math.min(...ys), y1 = Math.max(...ys);
  let n = 0, hit = 0;
  for (let i = 0; i < 20; i++)
    for (let j = 0; j < 20; j++) {
      const x = x0 + ((i + 0.5) / 20) * (x1 - x0), y = y0 + ((j + 0.5) / 20) * (y1 - y0);
      if (!insidePolygon(inner, x, y, 0)) continue;
      n++;
      if (insidePolygon(outer, x, y, tol)) hit++;
    }
  return n ? hit / n : 0;
}

export interface BodyMeasure { profileArea: number; depth: number; vertical: boolean; long: number; short: number }

function profileMeasure(ix: StepIndex, id: number): { area: number; long: number; short: number } | null {
  const k = ix.at(id);
  if (k < 0) return null;
  const a = argsOf(ix, k);
  switch (ix.types[k]) {
    case "IFCRECTANGLEPROFILEDEF": {
      const w = numOf(a[3]), h = numOf(a[4]);
      return w > 0 && h > 0 ? { area: w * h, long: Math.max(w, h), short: Math.min(w, h) } : null;
    }
    case "IFCRECTANGLEHOLLOWPROFILEDEF": {
      const w = numOf(a[3]), h = numOf(a[4]), t = numOf(a[5]);
      return w > 0 && h > 0 && t > 0 ? { area: w * h - Math.max(0, w - 2 * t) * Math.max(0, h - 2 * t), long: Math.max(w, h), short: Math.min(w, h) } : null;
    }
    case "IFCCIRCLEPROFILEDEF": {
      const r = numOf(a[3]);
      return r > 0 ? { area: Math.PI * r * r, long: 2 * r, short: 2 * r } : null;
    }
    case "IFCCIRCLEHOLLOWPROFILEDEF": {
      const r = numOf(a[3]), t = numOf(a[4]);
      return r > 0 && t > 0 ? { area: Math.PI * (r * r - Math.max(0, r - t) ** 2), long: 2 * r, short: 2 * r } : null;
    }
    case "IFCISHAPEPROFILEDEF": {
      const w = numOf(a[3]), d = numOf(a[4]), tw = numOf(a[5]), tf = numOf(a[6]);
      return w > 0 && d > 0 ? { area: 2 * w * tf + (d - 2 * tf) * tw, long: Math.max(w, d), short: Math.min(w, d) } : null;
    }
    case "IFCARBITRARYCLOSEDPROFILEDEF":
    case "IFCARBITRARYPROFILEDEFWITHVOIDS": {
      const pts = curvePoints(ix, refOf(a[2]));
      if (pts.length < 3) return null;
      let area = polygonAreaOf(pts);
      if (ix.types[k] === "IFCARBITRARYPROFILEDEFWITHVOIDS") for (const v of refsOf(a[3])) area -= polygonAreaOf(curvePoints(ix, v));
      // a long thin outline: its length is the perimeter's half less the width
      const per = pts.reduce((s, p, i) => s + Math.hypot(p[0] - pts[(i + 1) % pts.length][0], p[1] - pts[(i + 1) % pts.length][1]), 0);
      const disc = Math.max(0, (per / 2) ** 2 - 4 * area);
      const long = (per / 2 + Math.sqrt(disc)) / 2;
      return { area, long, short: long > 0 ? area / long : 0 };
    }
    default:
      return null;
  }
}

function solidOf(ix: StepIndex, id: number, seen: Set<number>, depth: number): number {
  if (depth > MAX_DEPTH || seen.has(id)) return -1;
  seen.add(id);
  const k = ix.at(id);
  if (k < 0) return -1;
  const a = argsOf(ix, k);
  switch (ix.types[k]) {
    case "IFCEXTRUDEDAREASOLID":
      return k;
    case "IFCBOOLEANCLIPPINGRESULT":
    case "IFCBOOLEANRESULT":
      return solidOf(ix, refOf(a[1]), seen, depth + 1);
    case "IFCMAPPEDITEM": {
      const mk = ix.at(refOf(a[0]));
      const rk = mk >= 0 ? ix.at(refOf(argsOf(ix, mk)[1])) : -1;
      if (rk < 0) return -1;
      for (const item of refsOf(argsOf(ix, rk)[3])) {
        const s = solidOf(ix, item, seen, depth + 1);
        if (s >= 0) return s;
      }
      return -1;
    }
    default:
      return -1;
  }
}

// The body of a product when it is one extruded profile: what the geometry says where no quantity is stored.
export function bodyMeasure(ix: StepIndex, k: number): BodyMeasure | null {
  const sk = ix.at(refOf(argsOf(ix, k)[6]));
  if (sk < 0) return null;
  const seen = new Set<number>();
  for (const r of refsOf(argsOf(ix, sk)[2])) {
    const rk = ix.at(r);
    if (rk < 0) continue;
    const ra = argsOf(ix, rk);
    if (/axis|footprint|box/i.test(ra[1] ?? "")) continue;
    for (const item of refsOf(ra[3])) {
      const s = solidOf(ix, item, seen, 0);
      if (s < 0) continue;
      const a = argsOf(ix, s);
      const prof = profileMeasure(ix, refOf(a[0]));
      const depth = numOf(a[3]);
      if (!prof || !(depth > 0)) continue;
      const dir = coords(ix, refOf(a[2]));
      const vertical = Math.abs(dir[2] ?? 1) >= 0.7 * Math.hypot(dir[0] ?? 0, dir[1] ?? 0, dir[2] ?? 1);
      return { profileArea: prof.area, depth, vertical, long: prof.long, short: prof.short };
    }
  }
  return null;
}

// A body given as faces (triangulated or polygonal face sets, faceted breps, shell-based surface models): its
// enclosed volume when the shell is closed, its surface, the areas facing up and down, and its height.
// `side`: the area of one face of a wall-like body, seen along the normal of its largest upright face.
export interface MeshMeasure { volume: number; closed: boolean; surface: number; up: number; down: number; side: number; zMin: number; zMax: number }

type Loop = number[][]; // points of one face bound, in order

const flat = (a: string | undefined): number[] => (a ?? "").replace(/[()]/g, " ").split(/[\s,]+/).filter(Boolean).map(Number);

function faceLoops(ix: StepIndex, k: number, out: Loop[][]): boolean {
  const a = argsOf(ix, k);
  switch (ix.types[k]) {
    case "IFCTRIANGULATEDFACESET":
    case "IFCPOLYGONALFACESET": {
      const pts = flat(argsOf(ix, ix.at(refOf(a[0])))[0]);
      const at = (i: number) => [pts[3 * (i - 1)], pts[3 * (i - 1) + 1], pts[3 * (i - 1) + 2]];
      const ok = (i: number) => Number.isInteger(i) && i >= 1 && 3 * i <= pts.length;
      if (ix.types[k] === "IFCTRIANGULATEDFACESET") {
        const idx = flat(a[3]);
        for (let t = 0; t + 2 < idx.length; t += 3) if (ok(idx[t]) && ok(idx[t + 1]) && ok(idx[t + 2])) out.push([[at(idx[t]), at(idx[t + 1]), at(idx[t + 2])]]);
      } else {
        for (const f of refsOf(a[2])) {
          const fk = ix.at(f);
          if (fk < 0) continue;
          const fa = argsOf(ix, fk);
          const outer = flat(fa[0]).filter(ok).map(at);
          const holes = ix.types[fk] === "IFCINDEXEDPOLYGONALFACEWITHVOIDS" ? (fa[1] ?? "").slice(1, -1).split(/\)\s*,\s*\(/).map((h) => flat(h).filter(ok).map(at)) : [];
          out.push([outer, ...holes.filter((h) => h.length >= 3)]);
        }
      }
      return true;
    }
    case "IFCFACETEDBREP":
    case "IFCFACETEDBREPWITHVOIDS":
    case "IFCSHELLBASEDSURFACEMODEL":
    case "IFCFACEBASEDSURFACEMODEL":
    case "IFCCLOSEDSHELL":
    case "IFCOPENSHELL":
    case "IFCCONNECTEDFACESET": {
      const shells = ix.types[k] === "IFCFACETEDBREP" || ix.types[k] === "IFCFACETEDBREPWITHVOIDS" ? [refOf(a[0])] : ix.types[k].endsWith("SHELL") || ix.types[k] === "IFCCONNECTEDFACESET" ? [ix.ids[k]] : refsOf(a[0]);
      for (const s of shells) {
        const sk = ix.at(s);
        if (sk < 0) continue;
        for (const f of refsOf(argsOf(ix, sk)[0])) {
          const fk = ix.at(f);
          if (fk < 0) continue;
          const loops: Loop[] = [];
          for (const b of refsOf(argsOf(ix, fk)[0])) {
            const bk = ix.at(b);
            if (bk < 0) continue;
            const ba = argsOf(ix, bk);
            const lk = ix.at(refOf(ba[0]));
            if (lk < 0 || ix.types[lk] !== "IFCPOLYLOOP") continue;
            const loop = refsOf(argsOf(ix, lk)[0]).map((p) => coords(ix, p)).filter((c) => c.length >= 3);
            if ((ba[1] ?? "").toUpperCase() === ".F.") loop.reverse();
            if (loop.length >= 3) loops.push(loop);
          }
          if (loops.length) out.push(loops);
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// The faces of the body's items, mapped items and boolean first operands followed.
function meshItems(ix: StepIndex, id: number, seen: Set<number>, depth: number, out: Loop[][]) {
  if (depth > MAX_DEPTH || seen.has(id)) return;
  seen.add(id);
  const k = ix.at(id);
  if (k < 0) return;
  const a = argsOf(ix, k);
  if (ix.types[k] === "IFCBOOLEANCLIPPINGRESULT" || ix.types[k] === "IFCBOOLEANRESULT") return meshItems(ix, refOf(a[1]), seen, depth + 1, out);
  if (ix.types[k] === "IFCMAPPEDITEM") {
    const mk = ix.at(refOf(a[0]));
    const rk = mk >= 0 ? ix.at(refOf(argsOf(ix, mk)[1])) : -1;
    if (rk >= 0) for (const item of refsOf(argsOf(ix, rk)[3])) meshItems(ix, item, seen, depth + 1, out);
    return;
  }
  faceLoops(ix, k, out);
}

export function meshMeasure(ix: StepIndex, k: number): MeshMeasure | null {
  const sk = ix.at(refOf(argsOf(ix, k)[6]));
  if (sk < 0) return null;
  const faces: Loop[][] = [];
  const seen = new Set<number>();
  for (const r of refsOf(argsOf(ix, sk)[2])) {
    const rk = ix.at(r);
    if (rk < 0) continue;
    const ra = argsOf(ix, rk);
    if (/axis|footprint|box/i.test(ra[1] ?? "")) continue;
    for (const item of refsOf(ra[3])) meshItems(ix, item, seen, 0, faces);
  }
  if (!faces.length) return null;
  let volume = 0, surface = 0, up = 0, down = 0, zMin = Infinity, zMax = -Infinity;
  const edges = new Map<string, number>();
  const key = (p: number[]) => `${p[0].toFixed(6)},${p[1].toFixed(6)},${p[2].toFixed(6)}`;
  const normals: number[] = [];
  for (const loops of faces) {
    let nx = 0, ny = 0, nz = 0;
    for (const loop of loops) {
      for (let i = 0; i < loop.length; i++) {
        const p = loop[i], q = loop[(i + 1) % loop.length];
        // Newell's normal: twice the signed projected areas of a planar polygon, holes wound the other way
        nx += (p[1] - q[1]) * (p[2] + q[2]);
        ny += (p[2] - q[2]) * (p[0] + q[0]);
        nz += (p[0] - q[0]) * (p[1] + q[1]);
        // the divergence theorem over a fan of the loop: the signed volume under the face
        if (i >= 1 && i + 1 < loop.length) {
          const o = loop[0], b = loop[i], c = loop[i + 1];
          volume += (o[0] * (b[1] * c[2] - b[2] * c[1]) - o[1] * (b[0] * c[2] - b[2] * c[0]) + o[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
        }
        if (p[2] < zMin) zMin = p[2];
        if (p[2] > zMax) zMax = p[2];
        const e = key(p) + ">" + key(q);
        edges.set(e, (edges.get(e) ?? 0) + 1);
      }
    }
    surface += Math.hypot(nx, ny, nz) / 2;
    if (nz > 0) up += nz / 2;
    else down -= nz / 2;
    normals.push(nx, ny, nz);
  }
  let ux = 0, uy = 0, best = 0;
  for (let i = 0; i < normals.length; i += 3) {
    const h = Math.hypot(normals[i], normals[i + 1]);
    if (h > best && h >= 0.9 * Math.hypot(h, normals[i + 2])) { best = h; ux = normals[i] / h; uy = normals[i + 1] / h; }
  }
  let along = 0;
  for (let i = 0; i < normals.length; i += 3) along += Math.abs(normals[i] * ux + normals[i + 1] * uy) / 2;
  const side = along / 2;
  // closed and consistent: every edge met once in each direction
  let closed = edges.size > 0;
  for (const [e, n] of edges) {
    const [a, b] = e.split(">");
    if (n !== 1 || edges.get(`${b}>${a}`) !== 1) { closed = false; break; }
  }
  if (!Number.isFinite(volume + surface)) return null;
  return { volume: closed ? Math.abs(volume) : 0, closed, surface, up, down, side, zMin, zMax };
}
