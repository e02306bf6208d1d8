// The PDF dialog's preview of the sheet on screen, drawn as the export draws it; a corner key can
// be dragged to another place on this sheet.
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { translate } from "../../i18n";
import { renderPage, type PdfDoc } from "../../plans/pdf";
import type { Rect } from "./pdfLayout";
import { paintSheet, sheetKey, type ExportSheet, type OverlayInput } from "./sheetsPdf";

const SIZE = 900;

export interface PreviewProps {
  doc: PdfDoc;
  hidden: readonly string[];
  sheet: ExportSheet;
  input: OverlayInput;
  onKeyMoved: (page: number, at: { x: number; y: number }) => void;
}

export function Preview({ doc, hidden, sheet, input, onKeyMoved }: PreviewProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [base, setBase] = useState<HTMLCanvasElement | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const placed = useRef<{ rect: Rect | null; k: number }>({ rect: null, k: 1 });
  const drag = useRef<{ x: number; y: number; rect: Rect } | null>(null);
  const hiddenKey = hidden.join("\n");

  useEffect(() => {
    let live = true;
    renderPage(doc, sheet.page, SIZE, undefined, hidden).then((c) => live && setBase(c), (err: unknown) => live && setFailed(err instanceof Error ? err.message : String(err)));
    return () => { live = false; };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [doc, sheet.page, hiddenKey]);

  useEffect(() => {
    const c = canvas.current;
    if (!c || !base) return;
    const ctx = c.getContext("2d");
    if (!ctx) return;
    const key = sheetKey(ctx, input, sheet);
    const k = SIZE / Math.max(sheet.width + key.widen, sheet.height);
    c.width = Math.round((sheet.width + key.widen) * k);
    c.height = Math.round(sheet.height * k);
    placed.current = { rect: paintSheet(ctx, k, sheet, input, key, base), k };
  }, [base, input, sheet]);

  const pointAt = (e: PointerEvent<HTMLCanvasElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const f = e.currentTarget.width / Math.max(1, r.width) / placed.current.k;
    return { x: (e.clientX - r.left) * f, y: (e.clientY - r.top) * f };
  };
  const down = (e: PointerEvent<HTMLCanvasElement>) => {
    const rect = placed.current.rect;
    const p = pointAt(e);
    if (!rect || p.x < rect.x || p.x > rect.x + rect.w || p.y < rect.y || p.y > rect.y + rect.h) return;
    drag.current = { ...p, rect };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const up = (e: PointerEvent<HTMLCanvasElement>) => {
    const d = drag.current;
    drag.current = null;
    if (!d) return;
    const p = pointAt(e);
    const x = Math.min(sheet.width - d.rect.w, Math.max(0, d.rect.x + p.x - d.x));
    const y = Math.min(sheet.height - d.rect.h, Math.max(0, d.rect.y + p.y - d.y));
    onKeyMoved(sheet.page, { x, y });
  };

  if (failed) return <p role="alert">{failed}</p>;
  return (
    <figure className="tk-export-preview">
      {!base && <span role="status">{translate("يرسم اللوحة…")}</span>}
      <canvas ref={canvas} data-testid="tk-pdf-preview" onPointerDown={down} onPointerUp={up} />
      <figcaption>{translate("اسحب مفتاح البنود لتنقله على هذه اللوحة.")}</figcaption>
    </figure>
  );
}
