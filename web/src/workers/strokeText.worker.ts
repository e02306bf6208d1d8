// The stroke-text worker: finds the text drawn as strokes on one page per request.
import { handleStrokeMessage } from "./strokeText";

const scope = globalThis as unknown as { onmessage: ((ev: MessageEvent) => void) | null; postMessage(m: unknown, transfer?: Transferable[]): void; document?: unknown };
if (typeof scope.document === "undefined" && typeof (globalThis as { WorkerGlobalScope?: unknown }).WorkerGlobalScope !== "undefined") {
  scope.onmessage = (ev: MessageEvent) => handleStrokeMessage(ev.data, (m, transfer) => scope.postMessage(m, transfer));
}
