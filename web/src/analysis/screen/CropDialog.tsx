// Choosing the part of a sheet that holds the drawing: the page shown, the part dragged out with the
// mouse, kept as page fractions. The census, the page images and their parts stay within it.
import { useEffect, useRef, useState } from "react";
import { translate } from "../../i18n";
import { openPdf } from "../../plans/pdf/document";
import { renderPage } from "../../plans/pdf/render";
import type { Crop } from "../../plans/pdf/text";
import { Modal } from "../../shell/widgets";

const SHOWN = 720;
const MIN_SIDE = 0.02;

export const cropText = (c: Crop) => translate("جزء {a}٪–{b}٪ × {c}٪–{d}٪", {
  a: Math.round(c.x0 * 100), b: Math.round(c.x1 * 100), c: Math.round(c.y0 * 100), d: Math.round(c.y1 * 100),
});

export function CropDialog({ pdf, page, crop, onDone, onClose }: {
  pdf: () => Uint8Array; page: number; crop?: Crop; onDone: (crop: Crop | undefined) => void; onClose: () => void;
}) {
  const [url, setUrl] = useState<string | null>(null);
  const [box, setBox] = useState<Crop | undefined>(crop);
  const from = useRef<{ x: number; y: number } | null>(null);
  const img = useRef<HTMLImageElement | null>(null);

  useEffect(() => {
    let live = true;
    (async () => {
      const doc = await openPdf(pdf().slice());
      try {
        const canvas = await renderPage(doc, page, SHOWN);
        if (live) setUrl(canvas.toDataURL("image/png"));
      } finally {
        void doc.destroy();
      }
    })().catch(() => undefined);
    return () => { live = false; };
    // the drawing stays the same while the dialog is open
  }, [page]);

  const at = (e: React.PointerEvent) => {
    const r = img.current!.getBoundingClientRect();
    return { x: Math.min(1, Math.max(0, (e.clientX - r.left) / r.width)), y: Math.min(1, Math.max(0, (e.clientY - r.top) / r.height)) };
  };
  const spanTo = (p: { x: number; y: number }) => {
    const a = from.current!;
    setBox({ x0: Math.min(a.x, p.x), y0: Math.min(a.y, p.y), x1: Math.max(a.x, p.x), y1: Math.max(a.y, p.y) });
  };
  const usable = box && box.x1 - box.x0 >= MIN_SIDE && box.y1 - box.y0 >= MIN_SIDE;

  return (
    <Modal title={translate("جزء اللوحة الذي فيه الرسم (صفحة {n})", { n: page })} onClose={onClose} wide
      footer={
        <>
          <button type="button" className="btn" onClick={() => onDone(undefined)}>{translate("الصفحة كاملة")}</button>
          <button type="button" className="btn primary" disabled={!usable} onClick={() => onDone(box)}>{translate("اعتمد الجزء")}</button>
        </>
      }>
      <p className="muted">{translate("اسحب بالفأرة مستطيلاً حول الرسم.")}</p>
      <div className="an-crop" style={{ position: "relative", display: "inline-block", touchAction: "none" }}>
        {url && (
          <img ref={img} src={url} alt={translate("صفحة {n}", { n: page })} data-testid="an-crop-page" draggable={false}
            onPointerDown={(e) => { from.current = at(e); e.currentTarget.setPointerCapture(e.pointerId); }}
            onPointerMove={(e) => { if (from.current) spanTo(at(e)); }}
            onPointerUp={(e) => { if (from.current) spanTo(at(e)); from.current = null; }} />
        )}
        {box && (
          <div className="an-crop-box" style={{
            position: "absolute", pointerEvents: "none", border: "2px solid #2563eb",
            left: `${box.x0 * 100}%`, top: `${box.y0 * 100}%`, width: `${(box.x1 - box.x0) * 100}%`, height: `${(box.y1 - box.y0) * 100}%`,
          }} />
        )}
      </div>
      {box && <p data-testid="an-crop-text">{cropText(box)}</p>}
    </Modal>
  );
}
