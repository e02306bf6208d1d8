// Line work of a sheet in scale-1 viewport units (points, top-left origin).
export interface Segment {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
  // Innermost optional-content group.
  oc?: string;
  d?: boolean;
  dd?: boolean;
  // Stroke colour "#rrggbb", only when not black.
  col?: string;
  lw: number;
  // Control points of a cubic curve: [c1x, c1y, c2x, c2y].
  c?: [number, number, number, number];
  // Number of the filled path it belongs to.
  f?: number;
}

export interface StyledSegment {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
  key: string;
}

export interface StrokeRun {
  from: number;
  to: number;
  // Width times the transform scale, dash, colour components and layer, joined by "|".
  key: string;
}

export interface LayerStats {
  segs: number;
  glyphs: number;
  digits: number;
}

export interface PageVectors {
  segments: Segment[];
  // Stroked paths as ranges of `segments` with their style key, for line picking.
  strokes: StrokeRun[];
  stats: Map<string, LayerStats>;
  // Size of the page at scale 1.
  width: number;
  height: number;
}

export const segLength = (s: { x0: number; y0: number; x1: number; y1: number }) => Math.hypot(s.x1 - s.x0, s.y1 - s.y0);

// Stroked segments for line picking: curves by their chord, very short pieces left out.
export function styledOf(v: PageVectors): StyledSegment[] {
  const out: StyledSegment[] = [];
  for (const r of v.strokes) {
    for (let i = r.from; i < r.to; i++) {
      const s = v.segments[i];
      if (segLength(s) > 0.05) out.push({ x0: s.x0, y0: s.y0, x1: s.x1, y1: s.y1, key: r.key });
    }
  }
  return out;
}
