// Two views of the sheet beside the main one: the sharper rendering of the visible part when the sheet
// is shown larger than its background image, and a second sheet side by side.
import { useEffect, useMemo, useState } from "react";
import { translate } from "../i18n";
import { renderPage, type PdfDoc } from "../plans/pdf";
import { drawnItems, fit, RENDER_SIZE, toPage, type Rotation, type View } from "./canvasRules";
import type { TakeoffState } from "./document";
import { Overlay } from "./measure/Overlay";

export const SHARP_AFTER_MS = 250;
const SHARP_MAX = 4000;

/** The part of the page in view, as fractions of the page, or null when the background is sharp enough. */
export function sharpCrop(view: View, rot: Rotation, vw: number, vh: number, page: { width: number; height: number }): { x0: number; y0: number; x1: number; y1: number } | null {
  if (page.width * view.zoom <= 1.1 * RENDER_SIZE && page.height * view.zoom <= 1.1 * RENDER_SIZE) return null;
  const corners = [toPage(view, rot, vw, vh, 0, 0), toPage(view, rot, vw, vh, vw, 0), toPage(view, rot, vw, vh, 0, vh), toPage(view, rot, vw, vh, vw, vh)];
  const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1]);
  const x0 = Math.max(0, Math.min(...xs) / page.width), x1 = Math.min(1, Math.max(...xs) / page.width);
  const y0 = Math.max(0, Math.min(...ys) / page.height), y1 = Math.min(1, Math.max(...ys) / page.height);
  return x1 > x0 && y1 > y0 ? { x0, y0, x1, y1 } : null;
}

/** The visible part rendered sharper, 250 ms after the view last changed. */
export function SharpLayer({ doc, page, view, rot, size, sheet, hidden }: {
  doc: PdfDoc; page: number; view: View; rot: Rotation; size: { w: number; h: number }; sheet: { width: number; height: number }; hidden: readonly string[];
}) {
  const [shot, setShot] = useState<{ url: string; crop: { x0: number; y0: number; x1: number; y1: number }; page: number } | null>(null);
  const crop = sharpCrop(view, rot, size.w, size.h, sheet);
  const key = crop ? `${page}:${crop.x0.toFixed(4)},${crop.y0.toFixed(4)},${crop.x1.toFixed(4)},${crop.y1.toFixed(4)}` : "";
  useEffect(() => {
    if (!crop) return setShot(null);
    let live = true;
    const timer = setTimeout(() => {
      const px = Math.min(SHARP_MAX, Math.max(size.w, size.h) * (window.devicePixelRatio || 1));
      renderPage(doc, page, px, crop, hidden).then((c) => live && setShot({ url: c.toDataURL("image/jpeg", 0.92), crop, page }), () => undefined);
    }, SHARP_AFTER_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc, key, hidden.join("\n")]);
  if (!crop || !shot || shot.page !== page) return null;
  const c = shot.crop;
  return (
    <img className="tk-sharp" data-testid="tk-sharp" src={shot.url} alt="" draggable={false}
      style={{ position: "absolute", left: c.x0 * sheet.width, top: c.y0 * sheet.height, width: (c.x1 - c.x0) * sheet.width, height: (c.y1 - c.y0) * sheet.height, pointerEvents: "none" }} />
  );
}

/** A second sheet of the drawing beside the canvas, fitted, with its take-off drawn over it. */
export function SideSheet({ doc, sheets, state, onClose }: {
  doc: PdfDoc; sheets: readonly { index: number; title: string; width: number; height: number }[]; state: TakeoffState; onClose: () => void;
}) {
  const [page, setPage] = useState(sheets[0]?.index ?? 1);
  const [url, setUrl] = useState<string | null>(null);
  const sheet = sheets.find((s) => s.index === page) ?? sheets[0];
  useEffect(() => {
    let live = true;
    setUrl(null);
    renderPage(doc, page, 1600, undefined, state.hidden).then((c) => live && setUrl(c.toDataURL("image/jpeg", 0.85)), () => undefined);
    return () => { live = false; };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc, page, state.hidden.join("\n")]);
  const drawn = useMemo(() => drawnItems(state.meas, state.tkeep), [state.meas, state.tkeep]);
  if (!sheet) return null;
  const box = { w: 420, h: 420 * (sheet.height / sheet.width) };
  const z = fit(sheet.width, sheet.height, box.w, box.h, 0).zoom;
  return (
    <section className="tk-side" data-testid="tk-side" aria-label={translate("لوحتان جنباً إلى جنب")}>
      <label>
        {translate("اللوحة الثانية")}{" "}
        <select value={page} onChange={(e) => setPage(Number(e.target.value))}>
          {sheets.map((s) => <option key={s.index} value={s.index}>{s.index}. {s.title}</option>)}
        </select>
      </label>
      <button type="button" onClick={onClose}>{translate("أغلق")}</button>
      <div style={{ position: "relative", width: box.w, height: box.h, overflow: "hidden" }}>
        <div style={{ position: "absolute", width: sheet.width, height: sheet.height, transform: `scale(${z})`, transformOrigin: "0 0" }}>
          {url && <img src={url} alt="" width={sheet.width} height={sheet.height} draggable={false} style={{ position: "absolute" }} />}
          <Overlay meas={drawn} dims={state.dims} seps={state.seps} selDim={null} selSep={null} page={page} zoom={z} selected={[]} points={[]} cursor={null}
            drawing={false} live={null} labels={[]} marks={[]} ghost={null} scale={state.scales.get(page) ?? null} sheet={sheet} />
        </div>
      </div>
    </section>
  );
}
