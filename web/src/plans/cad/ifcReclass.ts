// Elements measured under another class than their entity's: fascias and gutters as roof edges, trusses apart
// from loose members, and thin slabs lying on a thicker slab as its finish or blinding layer.
import type { StepIndex } from "./step";
import { bodyMeasure, coveredShare, polygonAreaOf, productOutline, type Outline } from "./ifcShapes";

const ROOF_EDGE = /fascia|gutter|roof\s*edge|eaves|soffit|traufe|dachrinne|gouttière|مزراب|مزاريب|رفرف|حافة سقف|حواف/i;
const TRUSS = /truss|fachwerk|binder|ferme|جملون/i;
const FINISH = /finish|screed|topping|tile|tiling|blinding|levell?ing|estrich|belag|chape|تشطيب|بلاط|سيراميك|ضبة|ذرة|نظافة|تسوية/i;
const CONCRETE = /concrete|beton|béton|struct|rc\b|خرسان|إنشائ|انشائ/i;
const NEVER = /landing|foundation|footing|fundament|hollow|hohl|kanaal|ontelo|hulldekk|مفرغ|هوردي|قاعدة|أساس|بسطة|\b[CB]\d{2}(\/\d{2})?\b/i;

export interface Reclassed { cls: "roof_edges" | "trusses" | "slab_finish" | "thinAlone" | "finAlone" }

interface Candidate { k: number; id: number; cls: string; name: string; typeName: string; thickness: number }

// `thickness` is the stored width or depth of a slab in metres (0 when none is stored).
export function reclassify(ix: StepIndex, L: number, elements: Candidate[]): Map<number, Reclassed["cls"]> {
  const out = new Map<number, Reclassed["cls"]>();
  for (const e of elements) {
    const names = `${e.name} ${e.typeName}`;
    if ((e.cls === "members" || e.cls === "beams" || e.cls === "slabs" || e.cls === "plates") && ROOF_EDGE.test(names)) out.set(e.id, "roof_edges");
    else if ((e.cls === "members" || e.cls === "beams") && TRUSS.test(names)) out.set(e.id, "trusses");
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
    let o: Outline | null = null;
    try {
      o = productOutline(ix, e.k);
    } catch {
      o = null;
    }
    slabs.push({ e, t, o, area: o ? polygonAreaOf(o.pts) * L * L : 0 });
  }
  for (const s of slabs) {
    const names = `${s.e.name} ${s.e.typeName}`;
    if (!(s.t > 0) || NEVER.test(names)) continue;
    const finish = FINISH.test(names);
    const thin = s.t <= 0.07 || (s.t <= 0.12 && s.area >= 2 && !CONCRETE.test(names)) || (s.t <= 0.12 && finish);
    if (!thin) continue;
    const tol = 0.05 / L, level = 0.15 / L;
    const on = s.o && slabs.some((b) => b !== s && b.o && b.t > s.t && (Math.abs(b.o.z - s.o!.z) <= level || Math.abs(b.o.z + b.t / L - s.o!.z) <= level) &&
      coveredShare(b.o.pts, s.o!.pts, tol) >= 0.95);
    if (on) out.set(s.e.id, "slab_finish");
    else if (s.t <= 0.03) out.set(s.e.id, "thinAlone");
    else if (finish) out.set(s.e.id, "finAlone");
  }
  return out;
}
