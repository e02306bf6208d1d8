import "@fontsource/noto-sans-arabic/400.css";
import "@fontsource/noto-sans-arabic/700.css";
import "@fontsource/noto-kufi-arabic/700.css";
import "./shell/base.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { startLanguage } from "./i18n/boot";
import { findBridge } from "./shell/api/transport";
import { SCALE_KEY, applyScale, readScale } from "./shell/scale";

declare global {
  interface Window {
    __BRS_READY__?: boolean;
  }
}

// The window smoke test and the start-up benchmark wait for this mark.
function markReady(): void {
  window.__BRS_READY__ = true;
  document.documentElement.dataset.ready = "1";
}

function storedScale(): number {
  try {
    return readScale(window.localStorage.getItem(SCALE_KEY));
  } catch {
    return 1;
  }
}

startLanguage();
const bridge = findBridge();
applyScale(storedScale(), { setZoom: bridge?.setZoom?.bind(bridge), root: document.documentElement });

const root = document.getElementById("root");
if (root) {
  try {
    createRoot(root).render(<StrictMode><App onMounted={markReady} /></StrictMode>);
  } catch (e) {
    root.textContent = e instanceof Error ? e.message : String(e);
  }
}
