// Elements measured under another class than their entity's: fascias and gutters as roof edges, trusses apart
// from loose members, thin layers against a wall or column face as its finish, and thin slabs lying on a thicker
// slab as its finish or blinding layer.
import { argsOf, refOf, refsOf, stringOf, type StepIndex } from "./step";
import { bodyMeasure, coveredShare, polygonAreaOf, productOutline, type Outline } from "./ifcShapes";

const ROOF_EDGE = /fascia|gutter|roof\s*edge|eaves|soffit|traufe|dachrinne|gouttière|مزراب|مزاريب|رفرف|حافة سقف|حواف/i;
const TRUSS = /truss|fachwerk|binder|ferme|جملون/i;
const FINISH = /finish|plaster|render|cladding|lining|putz|enduit|لياسة|محارة|تكسية|screed|topping|tile|tiling|blinding|levell?ing|estrich|belag|chape|تشطيب|بلاط|سيراميك|ضبة|ذرة|نظافة|تسوية/i;
const CONCRETE = /concrete|beton|béton|struct|rc\b|خرسان|إنشائ|انشائ/i;
const NEVER = /landing|foundation|footing|fundament|hollow|hohl|kanaal|ontelo|hulldekk|مفرغ|هوردي|قاعدة|أساس|بسطة|\b[CB]\d{2}(\/\d{2})?\b/i;

export interface Reclassed { cls: "roof_edges" | "trusses" | "slab_finish" | "wall_finish" | "thinAlone" | "finAlone" }

interface Strip { ux: number; uy: number; a0: number; a1: number; n0: number; n1: number; pts: [number, number][] }

// A plan outline seen as a strip along its longest edge: its extent along and across that edge.
function strip(o: Outline): Strip | null {
  const pts = o.pts;
  let best = 0, ux = 1, uy = 0;
  for (let i = 0; i < pts.length; i++) {
    const [x1, y1] = pts[i], [x2, y2] = pts[(i + 1) % pts.length];
    const d = Math.hypot(x2 - x1, y2 - y1);
    if (d > best) { best = d; ux = (x2 - x1) / d; uy = (y2 - y1) / d; }
  }
  if (!(best > 0)) return null;
  const s: Strip = { ux, uy, a0: Infinity, a1: -Infinity, n0: Infinity, n1: -Infinity, pts };
  for (const [x, y] of pts) {
    const a = x * ux + y * uy, n = -x * uy + y * ux;
    s.a0 = Math.min(s.a0, a); s.a1 = Math.max(s.a1, a); s.n0 = Math.min(s.n0, n); s.n1 = Math.max(s.n1, n);
  }
  return s;
}

// A thin strip laid against a face of a thicker one: parallel within 3 degrees, the distance between their axes
// the sum of their half-thicknesses (within 0.01 m), overlapping at least half the thin one's length.
function against(thin: Strip, thick: Strip, L: number): boolean {
  if (Math.abs(thin.ux * thick.uy - thin.uy * thick.ux) > Math.sin((3 * Math.PI) / 180)) return false;
  let a0 = Infinity, a1 = -Infinity, n0 = Infinity, n1 = -Infinity;
  for (const [x, y] of thin.pts) {
    const a = x * thick.ux + y * thick.uy, n = -x * thick.uy + y * thick.ux;
    a0 = Math.min(a0, a); a1 = Math.max(a1, a); n0 = Math.min(n0, n); n1 = Math.max(n1, n);
  }
  const half = (n1 - n0 + thick.n1 - thick.n0) / 2;
  const apart = Math.abs((n0 + n1) / 2 - (thick.n0 + thick.n1) / 2);
  const overlap = Math.min(a1, thick.a1) - Math.max(a0, thick.a0);
  return Math.abs(apart - half) <= 0.01 / L && overlap >= 0.5 * (a1 - a0);
}

interface Candidate { k: number; id: number; cls: string; name: string; typeName: string; thickness: number; materials?: string }

// The names of the materials each element is associated with (layer sets, lists, constituents and profiles
// followed down to their materials), joined by blanks.
export function materialNames(ix: StepIndex): Map<number, string> {
  const out = new Map<number, string>();
  const names = new Map<number, string[]>();
  const walk = (id: number, into: string[], depth: number, seen: Set<number>) => {
    const k = ix.at(id);
    if (k < 0 || depth > 6 || seen.has(id)) return;
    seen.add(id);
    const a = argsOf(ix, k);
    if (ix.types[k] === "IFCMATERIAL") {
      const n = stringOf(a[0]);
      if (n) into.push(n);
      return;
    }
    for (const arg of a) for (const r of arg.startsWith("(") ? refsOf(arg) : [refOf(arg)]) if (r >= 0) walk(r, into, depth + 1, seen);
  };
  for (const k of ix.byType.get("IFCRELASSOCIATESMATERIAL") ?? []) {
    const a = argsOf(ix, k);
    const m = refOf(a[5]);
    let list = names.get(m);
    if (!list) {
      names.set(m, (list = []));
      walk(m, list, 0, new Set());
    }
    if (!list.length) continue;
    for (const o of refsOf(a[4])) out.set(o, [out.get(o), ...list].filter(Boolean).join(" "));
  }
  return out;
}

// `thickness` is the stored width or depth of a slab in metres (0 when none is stored).
// `byMaterial` receives the elements moved to a finish class only because of their finish materials.
export function reclassify(ix: StepIndex, L: number, elements: Candidate[], byMaterial = new Set<number>()): Map<number, Reclassed["cls"]> {
  const out = new Map<number, Reclassed["cls"]>();
  for (const e of elements) {
    const names = `${e.name} ${e.typeName}`;
    if ((e.cls === "members" || e.cls === "beams" || e.cls === "slabs" || e.cls === "plates") && ROOF_EDGE.test(names)) out.set(e.id, "roof_edges");
    else if ((e.cls === "members" || e.cls === "beams") && TRUSS.test(names)) out.set(e.id, "trusses");
  }
  const outlineOf = (k: number): Outline | null => {
    try {
      return productOutline(ix, k);
    } catch {
      return null;
    }
  };
  const faces: { e: Candidate; s: Strip }[] = [];
  for (const e of elements) {
    if (e.cls !== "walls" && e.cls !== "columns") continue;
    const o = outlineOf(e.k);
    const s = o && strip(o);
    if (s) faces.push({ e, s });
  }
  for (const f of faces) {
    if (f.e.cls !== "walls") continue;
    const t = (f.s.n1 - f.s.n0) * L;
    const byName = t > 0 && (t <= 0.03 || (t <= 0.05 && FINISH.test(`${f.e.name} ${f.e.typeName}`)));
    const byMat = !byName && t > 0 && t <= 0.05 && FINISH.test(f.e.materials ?? "");
    if (!byName && !byMat) continue;
    if (faces.some((o) => o !== f && (o.s.n1 - o.s.n0) * L > t && against(f.s, o.s, L))) {
      out.set(f.e.id, "wall_finish");
      if (byMat) byMaterial.add(f.e.id);
    }
  }
  const slabs: { e: Candidate; t: number; o: Outline | null; area: number }[] = [];
  for (const e of elements) {
    if (e.cls !== "slabs" || out.has(e.id)) continue;
    let t = e.thickness;
    if (!t) {
      try {
        const b = bodyMeasure(ix, e.k);
        if (b?.vertical) t = b.depth * L;
      } catch {
        t = 0;
      }
    }
    const o = outlineOf(e.k);
    slabs.push({ e, t, o, area: o ? polygonAreaOf(o.pts) * L * L : 0 });
  }
  for (const s of slabs) {
    const names = `${s.e.name} ${s.e.typeName}`;
    if (!(s.t > 0) || NEVER.test(names)) continue;
    const finish = FINISH.test(names);
    const thinByName = s.t <= 0.07 || (s.t <= 0.12 && s.area >= 2 && !CONCRETE.test(names)) || (s.t <= 0.12 && finish);
    const byMat = !thinByName && s.t <= 0.12 && FINISH.test(s.e.materials ?? "");
    if (!thinByName && !byMat) continue;
    const tol = 0.05 / L, level = 0.15 / L;
    const on = s.o && slabs.some((b) => b !== s && b.o && b.t > s.t && (Math.abs(b.o.z - s.o!.z) <= level || Math.abs(b.o.z + b.t / L - s.o!.z) <= level) &&
      coveredShare(b.o.pts, s.o!.pts, tol) >= 0.95);
    if (on) {
      out.set(s.e.id, "slab_finish");
      if (byMat) byMaterial.add(s.e.id);
    }
    else if (s.t <= 0.03) out.set(s.e.id, "thinAlone");
    else if (finish) out.set(s.e.id, "finAlone");
  }
  return out;
}
