// Sending a read DXF or IFC drawing for analysis: the plan-facts body with the project city, the
// status lines while it runs, and the review of the result.
import { useRef, useState } from "react";
import { useCompany } from "../../data";
import { translate } from "../../i18n";
import { takeoffRequest } from "../../plans/reader/request";
import { api, errorMessage } from "../../shell/api";
import { analysis } from "../../shell/status";
import type { PlanReading } from "../../workers/planRead";
import type { AnalysisResult } from "../model/manifest";
import { Review } from "../review/Review";

type Sent = { step: "ready" } | { step: "sending"; line: string } | { step: "done"; result: AnalysisResult } | { step: "failed"; text: string };

export function planBody(reading: PlanReading, kind: "dxf" | "ifc", name: string, city: string): Record<string, unknown> {
  const req = takeoffRequest(reading.facts, reading.extras, reading.sentence, name, { ifc: kind === "ifc" });
  return { ...req, city };
}

export function SendPlan({ reading, kind, name, projectId }: { reading: PlanReading; kind: "dxf" | "ifc"; name: string; projectId: string | null }) {
  const db = useCompany();
  const project = projectId ? db.projects.find((p) => p.id === projectId) : undefined;
  const city = (typeof project?.city === "string" && project.city) || db.settings.city || "";
  const [sent, setSent] = useState<Sent>({ step: "ready" });
  const cancel = useRef({ cancelled: false });

  async function send() {
    let body: Record<string, unknown>;
    try {
      body = planBody(reading, kind, name, city);
    } catch (e) {
      return setSent({ step: "failed", text: errorMessage(e) });
    }
    cancel.current = { cancelled: false };
    setSent({ step: "sending", line: translate("جارٍ التحليل") });
    analysis.set({ running: true, stage: 0, stages: 1, label: name });
    try {
      const result = (await api.analyze(kind, body, (line) => setSent({ step: "sending", line }), cancel.current)) as AnalysisResult;
      setSent({ step: "done", result });
      analysis.set({ running: false, stage: 0, stages: 1, label: name, done: { ok: translate("انتهى تحليل {v0}.", { v0: name }) } });
    } catch (e) {
      setSent({ step: "failed", text: errorMessage(e) });
      analysis.set({ running: false, stage: 0, stages: 1, label: name, done: { error: true } });
    }
  }

  return (
    <section className="an-send">
      {sent.step !== "sending" && (
        <button type="button" className="btn primary" data-testid="an-send" onClick={() => void send()}>
          {translate("حلّل المخطط")}
        </button>
      )}
      {sent.step === "sending" && (
        <div className="an-progress" role="status">
          <span className="spinner" aria-hidden="true" />
          <span>{sent.line}</span>
          <button type="button" className="btn" onClick={() => { cancel.current.cancelled = true; }}>{translate("إلغاء")}</button>
        </div>
      )}
      {sent.step === "failed" && <p className="error" role="alert" data-testid="an-send-error">{sent.text}</p>}
      {sent.step === "done" && <Review result={sent.result} files={[name]} kind={kind} projectId={projectId} />}
    </section>
  );
}
