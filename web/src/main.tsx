import "@fontsource/noto-sans-arabic/400.css";
import "@fontsource/noto-sans-arabic/700.css";
import "@fontsource/noto-kufi-arabic/700.css";
import "./shell/base.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";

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

const root = document.getElementById("root");
if (root) createRoot(root).render(<StrictMode><App onMounted={markReady} /></StrictMode>);
