// The plan-reading worker: one request type, answered {req, started}, {req, stage} x3, then {req, result} or {req, error}.
import { BrsPlanFiles } from "../plans/cad/planFiles";
import { readPlan, type Lang } from "./planRead";

export interface PlanReadRequest { req: number; kind: string; text: string; lang?: Lang }

export function handlePlanRequest(msg: PlanReadRequest, post: (m: unknown) => void) {
  const { req } = msg;
  const lang: Lang = msg.lang === "en" ? "en" : "ar";
  post({ req, started: true });
  try {
    const result = readPlan(BrsPlanFiles, msg.kind, msg.text, lang, (stage) => post({ req, stage }));
    post({ req, result });
  } catch (e) {
    const err = e as { code?: unknown; message?: unknown };
    post({ req, error: { code: typeof err?.code === "string" ? err.code : "read_failed", message: typeof err?.message === "string" ? err.message : String(e) } });
  }
}

const scope = globalThis as unknown as { onmessage: ((ev: MessageEvent) => void) | null; postMessage(m: unknown): void; document?: unknown };
if (typeof scope.document === "undefined" && typeof (globalThis as { WorkerGlobalScope?: unknown }).WorkerGlobalScope !== "undefined") {
  scope.onmessage = (ev: MessageEvent) => handlePlanRequest(ev.data as PlanReadRequest, (m) => scope.postMessage(m));
}
