// Measuring a zone on its sheet: a click inside the room traces it from the drawn walls (its area and
// perimeter), a rectangle dragged over it gives l × w and 2 (l + w), both at the sheet's scale.
import { useEffect, useRef, useState } from "react";
import { translate } from "../../i18n";
import { openPdf, type PdfDoc } from "../../plans/pdf/document";
import { renderPage } from "../../plans/pdf/render";
import { NO_SCALE, roomAtClicks } from "../../plans/rooms";
import { resolveScale } from "../../plans/scale/resolve";
import { Modal } from "../../shell/widgets";

const SHOWN = 720;
const PT_PER_MM = 72 / 25.4;
// A drag shorter than this share of the page is a click.
const CLICK = 0.01;
const round2 = (v: number) => Math.round(v * 100) / 100;

export interface RoomMeasure { area: number; perim: number }

// A rectangle of page fractions on a page of the given size (mm) at 1:scale, in metres.
export function rectangleMeasure(a: { x: number; y: number }, b: { x: number; y: number }, pageMm: { w: number; h: number }, scale: number): RoomMeasure {
  const l = (Math.abs(b.x - a.x) * pageMm.w * scale) / 1000, w = (Math.abs(b.y - a.y) * pageMm.h * scale) / 1000;
  return { area: round2(l * w), perim: round2(2 * (l + w)) };
}

const FAILED: Record<string, string> = {
  leak: "لم تُغلق الجدران حول النقطة، فاسحب مستطيلاً حول الغرفة بدلاً من ذلك.",
  empty: "لا غرفة عند هذه النقطة.",
  small: "المساحة عند هذه النقطة أصغر من غرفة.",
};

export function RoomTrace({ zone, pdf, pages, pageMm, onDone, onClose }: {
  zone: string; pdf: () => Promise<Uint8Array>; pages: readonly number[]; pageMm: (page: number) => { w: number; h: number } | null;
  onDone: (m: RoomMeasure) => void; onClose: () => void;
}) {
  const [page, setPage] = useState(pages[0] ?? 1);
  const [url, setUrl] = useState<string | null>(null);
  const [scale, setScale] = useState<number | null | undefined>(undefined);
  const [measure, setMeasure] = useState<RoomMeasure | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const [box, setBox] = useState<{ a: { x: number; y: number }; b: { x: number; y: number } } | null>(null);
  const doc = useRef<PdfDoc | null>(null);
  const img = useRef<HTMLImageElement | null>(null);
  const from = useRef<{ x: number; y: number } | null>(null);

  useEffect(() => {
    let live = true;
    setUrl(null);
    setMeasure(null);
    setBox(null);
    (async () => {
      doc.current ??= await openPdf((await pdf()).slice());
      const [canvas, s] = await Promise.all([renderPage(doc.current, page, SHOWN), resolveScale(doc.current, page)]);
      if (!live) return;
      setUrl(canvas.toDataURL("image/png"));
      setScale(s.scale);
      setNote(s.scale ? null : translate("لا مقياس لهذه اللوحة، فلا يُقاس عليها."));
    })().catch((e: unknown) => live && setNote(String((e as Error)?.message ?? e)));
    return () => { live = false; };
    // the drawing stays the same while the dialog is open
  }, [page]);
  useEffect(() => () => { void doc.current?.destroy(); }, []);

  const at = (e: React.PointerEvent) => {
    const r = img.current!.getBoundingClientRect();
    return { x: Math.min(1, Math.max(0, (e.clientX - r.left) / r.width)), y: Math.min(1, Math.max(0, (e.clientY - r.top) / r.height)) };
  };

  async function released(a: { x: number; y: number }, b: { x: number; y: number }) {
    const mm = pageMm(page);
    if (!scale || !mm || !doc.current) return;
    if (Math.abs(b.x - a.x) > CLICK && Math.abs(b.y - a.y) > CLICK) {
      setBox({ a, b });
      setMeasure(rectangleMeasure(a, b, mm, scale));
      setNote(null);
      return;
    }
    setBox(null);
    setNote(translate("يتتبّع الغرفة…"));
    const traced = await roomAtClicks(doc.current, page, { x: b.x * mm.w * PT_PER_MM, y: b.y * mm.h * PT_PER_MM }, scale);
    if (traced === NO_SCALE || typeof traced === "string") {
      setMeasure(null);
      setNote(translate(FAILED[traced] ?? FAILED.empty!));
      return;
    }
    setMeasure({ area: round2(traced.area), perim: round2(traced.perim) });
    setNote(null);
  }

  return (
    <Modal title={translate("قِس «{v0}» على اللوحة", { v0: zone })} onClose={onClose} wide
      footer={<button type="button" className="btn primary" disabled={!measure} onClick={() => measure && onDone(measure)}>{translate("استعمل القياس")}</button>}>
      <p className="muted">{translate("انقر داخل الغرفة ليتتبّعها البرنامج من جدرانها، أو اسحب مستطيلاً حولها.")}</p>
      {pages.length > 1 && (
        <label>
          {translate("الصفحة")}{" "}
          <select value={page} onChange={(e) => setPage(Number(e.target.value))}>
            {pages.map((p) => <option key={p} value={p}>{p}</option>)}
          </select>
        </label>
      )}
      <div className="an-crop" style={{ position: "relative", display: "inline-block", touchAction: "none" }}>
        {url && scale && (
          <img ref={img} src={url} alt={translate("صفحة {n}", { n: page })} data-testid="an-trace-page" draggable={false}
            onPointerDown={(e) => { from.current = at(e); e.currentTarget.setPointerCapture(e.pointerId); }}
            onPointerUp={(e) => { const a = from.current; from.current = null; if (a) void released(a, at(e)); }} />
        )}
        {box && (
          <div className="an-crop-box" style={{
            position: "absolute", pointerEvents: "none", border: "2px solid #2563eb",
            left: `${Math.min(box.a.x, box.b.x) * 100}%`, top: `${Math.min(box.a.y, box.b.y) * 100}%`,
            width: `${Math.abs(box.b.x - box.a.x) * 100}%`, height: `${Math.abs(box.b.y - box.a.y) * 100}%`,
          }} />
        )}
      </div>
      {note && <p role="status">{note}</p>}
      {measure && <p data-testid="an-trace-result">{translate("المساحة {a} م² · المحيط {p} م", { a: measure.area, p: measure.perim })}</p>}
    </Modal>
  );
}
