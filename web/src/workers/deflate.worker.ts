// The deflate worker: compresses the chunks of page content it is sent.
import { handleDeflate, type DeflateRequest } from "../plans/dxfpdf/deflate";

const scope = globalThis as unknown as { onmessage: ((ev: MessageEvent) => void) | null; postMessage(m: unknown, transfer?: Transferable[]): void; document?: unknown };
if (typeof scope.document === "undefined" && typeof (globalThis as { WorkerGlobalScope?: unknown }).WorkerGlobalScope !== "undefined") {
  scope.onmessage = (ev: MessageEvent) => void handleDeflate(ev.data as DeflateRequest, (m, transfer) => scope.postMessage(m, transfer));
}
