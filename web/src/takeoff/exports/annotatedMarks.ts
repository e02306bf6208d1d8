// The marks of the annotated take-off PDF, made from the normalised positions an AI take-off gives.
// Kept apart from the PDF builder, which is loaded only when a document is made.
export type Pt = [number, number];
export interface PageMarks { page: number; boxes: [number, number, number, number][]; polys: Pt[][]; lines: Pt[][] }
export interface AnnotatedItem { n: number; desc: string; qty: string; unit: string; marks: PageMarks[] }

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

export interface NormShape { type?: "point" | "box" | "poly" | "line" | string; pts: readonly Pt[] }

/**
 * The caller's marks from normalised positions (0-1 of the page) on a page of w × h points: a point
 * becomes a small square, a two-point box its rectangle, a polygon a closed path, the rest lines.
 */
export function marksFromPositions(page: number, w: number, h: number, shapes: readonly NormShape[]): PageMarks {
  const m: PageMarks = { page, boxes: [], polys: [], lines: [] };
  const half = Math.min(w, h) / 120;
  for (const s of shapes) {
    const p = (Array.isArray(s.pts) ? s.pts : []).filter((q) => Array.isArray(q) && finite(q[0]) && finite(q[1])).map(([x, y]) => [x * w, y * h] as Pt);
    if (p.length === 1) m.boxes.push([p[0]![0] - half, p[0]![1] - half, p[0]![0] + half, p[0]![1] + half]);
    else if (p.length === 2 && s.type !== "line" && s.type !== "poly") m.boxes.push([Math.min(p[0]![0], p[1]![0]), Math.min(p[0]![1], p[1]![1]), Math.max(p[0]![0], p[1]![0]), Math.max(p[0]![1], p[1]![1])]);
    else if (s.type === "poly" && p.length >= 2) m.polys.push(p);
    else if (p.length >= 2) m.lines.push(p);
  }
  return m;
}

