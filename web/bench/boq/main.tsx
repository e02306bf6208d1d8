// Benchmark page (never built into the program): the BOQ editor over a bill of n lines, and a
// probe that commits one quantity cell and waits for the frame that shows it.

import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { load } from "../../src/data/store";
import { memoryBackend } from "../../src/data/testing";
import { BoqEditor } from "../../src/pricing/BoqEditor";
import "../../src/pricing/register";
import { bill } from "../../src/pricing/benchData.testing";
import { storedCompany } from "../../src/pricing/testDb";
import "../../src/shell/base.css";

declare global {
  interface Window {
    __bench?: { ready: boolean; edit(row: number, value: number): Promise<number> };
  }
}

const n = Number(new URLSearchParams(location.search).get("n") ?? "100");
const lines = bill(n, 3).map((l) => ({ ...l, code: `C${l.id}` }));
const db = storedCompany([{ name: "مشروع", lines }]);

function nextPaint(): Promise<void> {
  // The frame after the one in which the change was drawn has begun: the change is on screen.
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

await load(memoryBackend(db));
flushSync(() => createRoot(document.getElementById("root")!).render(<BoqEditor projectId="p1" />));
await nextPaint();

window.__bench = {
  ready: true,
  async edit(row, value) {
    const input = document.querySelectorAll<HTMLInputElement>('tr[data-line] td[data-col="qty"] input')[row];
    input.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, String(value));
    input.dispatchEvent(new Event("input", { bubbles: true }));
    const t0 = performance.now();
    input.blur();
    await nextPaint();
    return performance.now() - t0;
  },
};
