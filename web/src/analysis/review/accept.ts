// Around acceptance: the rows sent to the annotated drawing, the automatic acceptance key, and the
// projects whose last analysis can be reopened.
import type { Project } from "../../data";
import type { Mark } from "../model/manifest";
import type { ReviewRow } from "./rows";

const PT_PER_MM = 72 / 25.4;

export interface PdfMark { page: number; kind: Mark["kind"]; points: [number, number][] }

// Page fractions to points; a point becomes a small square of a 120th of the shorter page side.
export function markInPoints(m: Mark, pageMm: { w: number; h: number }): PdfMark {
  const W = pageMm.w * PT_PER_MM, H = pageMm.h * PT_PER_MM;
  const pts = m.points.map(([x, y]) => [x * W, y * H] as [number, number]);
  if (m.kind === "point") {
    const [x, y] = pts[0]!;
    const half = Math.min(W, H) / 120 / 2;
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
