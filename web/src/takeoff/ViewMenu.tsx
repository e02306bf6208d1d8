// The «عرض» menu of the take-off page: what the canvas shows beside the sheet (the sheet browser, the
// layers panel, a second sheet) and how the drawing shows (its fade, the zoom to its drawing area).
import { useState } from "react";
import { translate } from "../i18n";

export interface ViewMenuProps {
  browser: boolean;
  onBrowser: (on: boolean) => void;
  layers: boolean;
  onLayers: () => void;
  /** Side by side, offered when the drawing has another sheet. */
  side: boolean | null;
  onSide: () => void;
  fade: number;
  onFade: (pct: number) => void;
  zoomDraw: boolean;
  onZoomDraw: (on: boolean) => void;
}

export function ViewMenu(p: ViewMenuProps) {
  const [open, setOpen] = useState(false);
  // A choice that opens or closes a panel closes the menu; the fade and the preference leave it open.
  const pick = (f: () => void) => () => { setOpen(false); f(); };
  return (
    <span className="tk-view">
      <button type="button" aria-expanded={open} data-testid="tk-view" onClick={() => setOpen((o) => !o)}>{translate("عرض")}</button>
      {open && (
        <div className="tk-view-menu" role="group" aria-label={translate("عرض")}>
          <button type="button" aria-pressed={p.browser} onClick={pick(() => p.onBrowser(!p.browser))}>
            {p.browser ? translate("أخفِ المتصفح") : translate("أظهر المتصفح")}
          </button>
          <button type="button" aria-pressed={p.layers} onClick={pick(p.onLayers)}>{translate("طبقات الرسم")}</button>
          {p.side !== null && <button type="button" aria-pressed={p.side} onClick={pick(p.onSide)}>{translate("لوحتان جنباً إلى جنب")}</button>}
          <label>
            {translate("تبهيت الرسم")}{" "}
            <input type="range" min={0} max={85} step={5} value={p.fade} aria-label={translate("تبهيت الرسم")} onChange={(e) => p.onFade(Number(e.target.value))} />
          </label>
          <label>
            <input type="checkbox" checked={p.zoomDraw} onChange={(e) => p.onZoomDraw(e.target.checked)} /> {translate("قرّب على منطقة الرسم عند فتح اللوحة")}
          </label>
        </div>
      )}
    </span>
  );
}
