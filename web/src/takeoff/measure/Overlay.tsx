// The shapes over the sheet: the items, separators and dimensions, a pasted shape being placed, and
// what the current tool is drawing.
import { memo, type ReactNode } from "react";
import { metresPerPoint, type Meas } from "../document";
import { sepsOf } from "../walls/separators";
import { dimLine, dimsOf, dimText, labelAt, textAngle } from "./dims";
import { areasOf, linesOf } from "./items";
import { placePoint, type Clip, type Placing } from "./paste";
import type { P } from "./snap";
import { ptsAttr } from "./tools/points";
import type { Label } from "./labels";

export function ghostOf(clip: Clip, how: Placing, at: P): P[][] {
  const f = placePoint(clip, how, at);
  return [...clip.areas.map((s) => s.poly.map(f)), ...clip.lines.map((s) => s.pts.map(f))];
}

export interface OverlayProps {
  ghost: P[][] | null;
  meas: readonly Meas[];
  dims: readonly Record<string, unknown>[];
  selDim: number | null;
  seps: readonly Record<string, unknown>[];
  page: number;
  zoom: number;
  selected: readonly string[];
  selSep: number | null;
  labels: readonly Label[];
  /** Counted positions selected by an outline. */
  marks: readonly P[];
  /** The points the current tool has placed, with their handles; those on an arc by their index. */
  points: readonly P[];
  arcs?: readonly number[];
  /** The sheet's turn on screen, so that dimension texts stay upright. */
  rot?: number;
  cursor: P | null;
  /** The cursor mark shows for the drawing tools. */
  drawing: boolean;
  /** What the current tool draws over the rest. */
  live: ReactNode;
  scale: number | null;
  sheet: { width: number; height: number };
}

// The items' shapes do not change with the zoom or the cursor: their strokes are kept in screen pixels by
// the browser, so that moving the pointer or zooming never draws them again.
interface ShapesProps { meas: readonly Meas[]; page: number; selected: readonly string[]; m: number | null; labels: readonly Label[] }

const ShapesLayer = memo(function ShapesLayer(p: ShapesProps) {
  return (
    <g data-testid="tk-shapes">
      {p.meas.map((x) => {
        const color = typeof x.color === "string" ? x.color : "#d97706";
        const sel = p.selected.includes(x.id);
        const wall = x.wall && typeof (x.wall as { t?: unknown }).t === "number" && p.m ? ((x.wall as { t: number }).t / 100) / p.m : null;
        const areas = areasOf(x).filter((s) => s.page === p.page && Array.isArray(s.poly));
        const lines = linesOf(x).filter((s) => s.page === p.page && Array.isArray(s.pts));
        if (!areas.length && !lines.length) return null;
        return (
          <g key={x.id} data-item={x.id}>
            {areas.map((s, i) => (
              <polygon key={`a${i}`} points={ptsAttr(s.poly)} fill={s.sub ? "#ffffff" : color} fillOpacity={s.sub ? 0.7 : 0.25}
                stroke={color} strokeWidth={sel ? 3 : 1.5} vectorEffect="non-scaling-stroke" strokeDasharray={s.sub ? "6 4" : undefined} />
            ))}
            {lines.map((s, i) => wall ? (
              <polyline key={`l${i}`} points={ptsAttr(s.pts)} fill="none" stroke={color} strokeOpacity={0.45} strokeWidth={wall} strokeLinejoin="round" />
            ) : (
              <polyline key={`l${i}`} points={ptsAttr(s.pts)} fill="none" stroke={color} strokeWidth={sel ? 4 : 2.5} vectorEffect="non-scaling-stroke" strokeLinejoin="round" />
            ))}
          </g>
        );
      })}
      {p.labels.map((l, i) => (
        <text key={`t${i}`} data-testid="tk-area-label" x={l.at[0]} y={l.at[1]} fontSize={l.size} textAnchor="middle" dominantBaseline="middle"
          fill="#111827" stroke="#ffffff" strokeWidth={l.size * 0.25} paintOrder="stroke" style={{ pointerEvents: "none" }}>
          {l.lines.map((t, k) => (
            <tspan key={k} x={l.at[0]} dy={k ? 1.25 * l.size : (-(l.lines.length - 1) * 1.25 * l.size) / 2} fontWeight={k === 0 ? "bold" : undefined}>{t}</tspan>
          ))}
        </text>
      ))}
    </g>
  );
});

export function Overlay(p: OverlayProps) {
  const px = 1 / p.zoom;
  const m = p.scale ? metresPerPoint(p.scale) : null;
  const box = { width: p.sheet.width, height: p.sheet.height, viewBox: `0 0 ${p.sheet.width} ${p.sheet.height}` };
  // Two layers: what follows the pointer is painted apart from the items' shapes.
  return (
    <>
    <svg className="tk-overlay tk-shapes-layer" {...box} data-testid="tk-overlay">
      <ShapesLayer meas={p.meas} page={p.page} selected={p.selected} m={m} labels={p.labels} />
    </svg>
    <svg className="tk-overlay" {...box} data-testid="tk-live">
      {sepsOf(p.seps).filter((s) => s.page === p.page).map((s) => (
        <line key={`s${s.at}`} x1={s.a[0]} y1={s.a[1]} x2={s.b[0]} y2={s.b[1]} stroke="#dc2626"
          strokeWidth={(p.selSep === s.at ? 4 : 2.5) * px} strokeDasharray={`${8 * px} ${5 * px}`} />
      ))}
      {dimsOf(p.dims).filter((d) => d.page === p.page).map((d) => {
        const [a, b] = dimLine(d);
        const at = labelAt(d);
        const label = dimText(d, m);
        const w = (p.selDim === d.at ? 2.5 : 1.2) * px;
        return (
          <g key={`d${d.at}`} className="tk-dim">
            {d.kind === "lin" ? <line x1={a[0]} y1={a[1]} x2={b[0]} y2={b[1]} stroke="#7c3aed" strokeWidth={w} />
              : <polyline points={ptsAttr(d.c ? [d.b, d.a, d.c] : [d.a, d.b])} fill="none" stroke="#7c3aed" strokeWidth={w} />}
            {label && (
              <text data-testid="tk-dim-text" x={at[0]} y={at[1] - 3 * px} fontSize={12 * px} fill="#7c3aed" textAnchor="middle" stroke="#ffffff" strokeWidth={3 * px} paintOrder="stroke"
                transform={`rotate(${textAngle(d.kind === "lin" ? [a, b] : null, p.rot ?? 0)} ${at[0]} ${at[1]})`}>{label}</text>
            )}
          </g>
        );
      })}
      {p.ghost?.map((g, i) => <polyline key={`g${i}`} points={ptsAttr(g)} fill="none" stroke="#0891b2" strokeWidth={2 * px} strokeDasharray={`${4 * px} ${3 * px}`} />)}
      {p.live}
      {p.marks.map((q, i) => <circle key={`c${i}`} data-testid="tk-picked-spot" cx={q[0]} cy={q[1]} r={6 * px} fill="none" stroke="#dc2626" strokeWidth={2 * px} />)}
      {p.points.map((q, i) => p.arcs?.includes(i)
        ? <circle key={`h${i}`} data-testid="tk-arc-handle" cx={q[0]} cy={q[1]} r={2.25 * px} fill="#ffffff" stroke="#2563eb" strokeWidth={px} />
        : <rect key={`h${i}`} data-testid="tk-handle" x={q[0] - 3.5 * px} y={q[1] - 3.5 * px} width={7 * px} height={7 * px} fill="#ffffff" stroke="#2563eb" strokeWidth={px} />)}
      {p.cursor && p.drawing && (
        <circle cx={p.cursor[0]} cy={p.cursor[1]} r={4 * px} fill="none" stroke="#16a34a" strokeWidth={1.5 * px} />
      )}
    </svg>
    </>
  );
}
