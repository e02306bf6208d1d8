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

export interface LayerStats {
  segs: number;
  glyphs: number;
  digits: number;
}

export interface PageVectors {
  segments: Segment[];
  styled: StyledSegment[];
  stats: Map<string, LayerStats>;
  // Size of the page at scale 1.
  width: number;
  height: number;
}

export const segLength = (s: { x0: number; y0: number; x1: number; y1: number }) => Math.hypot(s.x1 - s.x0, s.y1 - s.y0);
