// The room-tracing worker: page geometry kept for four pages, trace requests answered in order.
import { PageStore } from "../plans/rooms/trace";
import { handleRoomMessage, type RoomTraceMessage } from "./roomTrace";

const store = new PageStore(4);
const scope = globalThis as unknown as { onmessage: ((ev: MessageEvent) => void) | null; postMessage(m: unknown): void; document?: unknown };
if (typeof scope.document === "undefined" && typeof (globalThis as { WorkerGlobalScope?: unknown }).WorkerGlobalScope !== "undefined") {
  scope.onmessage = (ev: MessageEvent) => handleRoomMessage(store, ev.data as RoomTraceMessage, (m) => scope.postMessage(m));
}
