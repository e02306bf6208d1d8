// Around acceptance: the rows sent to the annotated drawing, the automatic acceptance key, and the
// projects whose last analysis can be reopened.
import type { Project } from "../../data";
import type { AnalysisResult, Mark, ResultItem } from "../model/manifest";
import type { ReviewRow } from "./rows";

const PT_PER_MM = 72 / 25.4;

export interface PdfMark { page: number; kind: Mark["kind"]; points: [number, number][] }

// Page fractions to points; a point becomes a square whose half-side is a 120th of the shorter page side.
export function markInPoints(m: Mark, pageMm: { w: number; h: number }): PdfMark {
  const W = pageMm.w * PT_PER_MM, H = pageMm.h * PT_PER_MM;
  const pts = m.points.map(([x, y]) => [x * W, y * H] as [number, number]);
  if (m.kind === "point") {
    const [x, y] = pts[0]!;
    const half = Math.min(W, H) / 120;
    return { page: m.page, kind: "box", points: [[x - half, y - half], [x + half, y + half]] };
  }
  return { page: m.page, kind: m.kind, points: pts };
}

export interface DrawingRow { n: number; description: string; qty: string; unit: string; marks: PdfMark[] }

// The included rows that carry marks, numbered from 1.
export function drawingRows(rows: readonly ReviewRow[], pageMm: (page: number) => { w: number; h: number } | null): DrawingRow[] {
  const out: DrawingRow[] = [];
  for (const r of rows) {
    if (!r.include || r.item.marks.length === 0) continue;
    const marks = r.item.marks.flatMap((m) => {
      const size = pageMm(m.page);
      return size ? [markInPoints(m, size)] : [];
    });
    if (!marks.length) continue;
    out.push({ n: out.length + 1, description: r.description, qty: r.qty === null ? "—" : String(r.qty), unit: r.unit, marks });
  }
  return out;
}

// Automatic acceptance runs once per result.
export const autoAcceptKey = (analysisId: string, files: readonly string[], rows: number) => analysisId || `${files.join("|")}#${rows}`;

export interface SavedAnalysis { id: string; savedAt: string; files: string[]; kind: string; [more: string]: unknown }

export const RECENT_ANALYSES = 8;

// The projects with the newest saved analysis first.
export function recentAnalyses(projects: readonly Project[]): { project: Project; analysis: SavedAnalysis }[] {
  return projects
    .flatMap((p) => {
      const a = p.lastAnalysis as SavedAnalysis | undefined;
      return a && typeof a === "object" && typeof a.savedAt === "string" && !Number.isNaN(Date.parse(a.savedAt)) ? [{ project: p, analysis: a }] : [];
    })
    .sort((x, y) => Date.parse(y.analysis.savedAt) - Date.parse(x.analysis.savedAt))
    .slice(0, RECENT_ANALYSES);
}

// The saved rows back on the items of the saved result; rows whose item is gone are left out.
export function restoredRows(saved: Readonly<Record<string, unknown>>, items: readonly ResultItem[]): ReviewRow[] | null {
  if (!Array.isArray(saved.rows)) return null;
  const byKey = new Map(items.map((i) => [i.key, i]));
  const out: ReviewRow[] = [];
  for (const r of saved.rows) {
    if (!r || typeof r !== "object") continue;
    const o = r as Record<string, unknown>;
    const item = typeof o.key === "string" ? byKey.get(o.key) : undefined;
    if (!item) continue;
    out.push({
      key: item.key, include: o.include !== false, item,
      division: typeof o.division === "string" ? o.division : "", code: typeof o.code === "string" ? o.code : item.proposed.code,
      description: typeof o.description === "string" ? o.description : item.proposed.description,
      spec: typeof o.spec === "string" ? o.spec : item.proposed.spec, unit: typeof o.unit === "string" ? o.unit : item.proposed.unit,
      qty: typeof o.qty === "number" && Number.isFinite(o.qty) ? o.qty : null,
    });
  }
  return out;
}

// A stored result is used as it was saved when its items still have the result's shape; anything else is
// read again as a service answer.
export function savedResult(manifest: unknown, parse: (raw: unknown) => AnalysisResult): AnalysisResult {
  const m = manifest as Partial<AnalysisResult> | null;
  const shaped = !!m && typeof m === "object" && Array.isArray(m.items) && Array.isArray(m.trades) && Array.isArray(m.sheets) &&
    m.items.every((i) => !!i && typeof i === "object" && typeof i.key === "string" && !!i.proposed && typeof i.proposed.description === "string" &&
      !!i.basis && Array.isArray(i.basis.sources) && Array.isArray(i.marks));
  return shaped ? (m as AnalysisResult) : parse(manifest);
}

// ---- review on the drawing ----

export type Pt = [number, number];
export interface PageMarks { page: number; boxes: [number, number, number, number][]; polys: Pt[][]; lines: Pt[][] }
export interface AnnotatedItem { n: number; desc: string; qty: string; unit: string; marks: PageMarks[] }

// The rows for the annotated drawing builder: per page, boxes as corners, polygons and lines as points.
export function annotatedItems(rows: readonly DrawingRow[]): AnnotatedItem[] {
  return rows.map((r) => {
    const pages = new Map<number, PageMarks>();
    for (const m of r.marks) {
      const pm = pages.get(m.page) ?? { page: m.page, boxes: [], polys: [], lines: [] };
      if (m.kind === "box") {
        const xs = m.points.map((p) => p[0]), ys = m.points.map((p) => p[1]);
        pm.boxes.push([Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]);
      } else if (m.kind === "polygon") pm.polys.push(m.points);
      else pm.lines.push(m.points);
      pages.set(m.page, pm);
    }
    return { n: r.n, desc: r.description, qty: r.qty, unit: r.unit, marks: [...pages.values()] };
  });
}

// The annotated PDF builder with its save dialog, registered by the take-off exports; answers the saved path.
export type SaveAnnotated = (pdf: Uint8Array, items: readonly AnnotatedItem[], title: string) => Promise<string | null>;
let saveAnnotated: SaveAnnotated | null = null;
export function provideDrawingReview(save: SaveAnnotated): void {
  saveAnnotated = save;
}
export const drawingReview = (): SaveAnnotated | null => saveAnnotated;
