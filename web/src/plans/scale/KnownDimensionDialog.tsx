// "Measure a known dimension": two clicks on a sheet and the written length give the scale.
import { useEffect, useMemo, useState } from "react";
import { translate } from "../../i18n";
import type { PdfDoc } from "../pdf/document";
import { renderPage } from "../pdf/render";
import { pageSegments } from "../vectors/page";
import type { Pt } from "../vectors/geometry";
import { knownDimensionScale, snapToEnd } from "./knownDimension";

export interface KnownDimensionDialogProps {
  doc: PdfDoc;
  // The sheets of this drawing that can be measured on, and the one shown first.
  pages: readonly { index: number; title: string }[];
  page: number;
  currentScale: number | null;
  // The caller applies it through setScaleOverride.
  onApply(page: number, scale: number): void;
  onClose(): void;
}

const RENDER_PX = 3000;
const MAX_END_POINTS = 300_000;
// Zoom steps of x1.5 from the 200 % it opens at, within 100-800 %.
const MIN_ZOOM = 100, MAX_ZOOM = 800;
export const zoomStep = (zoom: number, dir: 1 | -1) => Math.round(Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, dir > 0 ? zoom * 1.5 : zoom / 1.5)));

export function KnownDimensionDialog(props: KnownDimensionDialogProps) {
  const [page, setPage] = useState(props.page);
  const [zoom, setZoom] = useState(200);
  const [points, setPoints] = useState<Pt[]>([]);
  const [length, setLength] = useState("");
  const [ends, setEnds] = useState<Pt[]>([]);
  const [frame, setFrame] = useState<{ url: string; w: number; h: number; unitPx: number } | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let live = true;
    setFrame(null);
    setFailed(false);
    setPoints([]);
    (async () => {
      const p = await props.doc.getPage(page);
      const vp = p.getViewport({ scale: 1 });
      const canvas = await renderPage(props.doc, page, RENDER_PX);
      const segs = await pageSegments(props.doc, page);
      const pts: Pt[] = [];
      for (const s of segs) {
        if (pts.length >= MAX_END_POINTS) break;
        pts.push({ x: s.x0, y: s.y0 }, { x: s.x1, y: s.y1 });
      }
      if (!live) return;
      setEnds(pts.slice(0, MAX_END_POINTS));
      setFrame({ url: canvas.toDataURL("image/png"), w: canvas.width, h: canvas.height, unitPx: canvas.width / vp.width });
    })().catch(() => live && setFailed(true));
    return () => {
      live = false;
    };
  }, [props.doc, page]);

  // Displayed pixels per page unit: the render shown at zoom % of a 1000-pixel-wide sheet.
  const shownPerUnit = frame ? ((zoom / 100) * 1000) / (frame.w / frame.unitPx) : 1;
  const scale = points.length === 2 ? knownDimensionScale(points[0], points[1], length) : null;
  const diff = useMemo(() => (scale !== null && props.currentScale ? Math.round(((scale - props.currentScale) / props.currentScale) * 100) : null),
    [scale, props.currentScale]);

  const click = (e: React.MouseEvent<HTMLDivElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const at = { x: (e.clientX - r.left) / shownPerUnit, y: (e.clientY - r.top) / shownPerUnit };
    const p = snapToEnd(ends, at, shownPerUnit);
    setPoints((old) => (old.length >= 2 ? [p] : [...old, p]));
  };

  return (
    <div role="dialog" aria-label={translate("قياس بُعد معروف")} className="brs-known-dimension">
      <header>
        <label>
          {translate("قِس على")}
          <select value={page} onChange={(e) => setPage(Number(e.target.value))}>
            {props.pages.map((p) => <option key={p.index} value={p.index}>{p.title || String(p.index)}</option>)}
          </select>
        </label>
        <button type="button" disabled={zoom <= MIN_ZOOM} onClick={() => setZoom(zoomStep(zoom, -1))}>−</button>
        <span>{zoom}%</span>
        <button type="button" disabled={zoom >= MAX_ZOOM} onClick={() => setZoom(zoomStep(zoom, 1))}>+</button>
      </header>
      <p>{translate("انقر طرفَي بُعد معروف على اللوحة، ثم اكتب طوله بالمليمتر.")}</p>
      <div style={{ overflow: "auto", maxHeight: "60vh" }}>
        {failed && <p role="alert">{translate("تعذّر عرض اللوحة.")}</p>}
        {!frame && !failed && <p>{translate("جارٍ عرض اللوحة…")}</p>}
        {frame && (
          <div onClick={click} style={{ position: "relative", width: frame.w / frame.unitPx * shownPerUnit, cursor: "crosshair" }}>
            <img src={frame.url} alt="" draggable={false} style={{ width: "100%", display: "block" }} />
            <svg style={{ position: "absolute", inset: 0, width: "100%", height: "100%", pointerEvents: "none" }}>
              {points.map((p, i) => <circle key={i} cx={p.x * shownPerUnit} cy={p.y * shownPerUnit} r={5} fill="none" stroke="#d00" strokeWidth={2} />)}
              {points.length === 2 && (
                <line x1={points[0].x * shownPerUnit} y1={points[0].y * shownPerUnit} x2={points[1].x * shownPerUnit} y2={points[1].y * shownPerUnit} stroke="#d00" strokeWidth={2} />
              )}
            </svg>
          </div>
        )}
      </div>
      <label>
        {translate("الطول المكتوب (مم)")}
        <input dir="ltr" inputMode="decimal" value={length} onChange={(e) => setLength(e.target.value)} />
      </label>
      {scale !== null && <p>{translate("المقياس 1:{s}", { s: scale })}{diff !== null && diff !== 0 && translate(" (يختلف عن الحالي بنسبة {d}%)", { d: diff })}</p>}
      {points.length === 2 && length.trim() !== "" && scale === null && <p role="alert">{translate("لا يعطي هذا القياس مقياساً بين 1:5 و1:500.")}</p>}
      <button type="button" disabled={scale === null} onClick={() => scale !== null && props.onApply(page, scale)}>{translate("اعتمد المقياس")}</button>
      <button type="button" onClick={props.onClose}>{translate("إغلاق")}</button>
    </div>
  );
}
