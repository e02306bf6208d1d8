// Sending a request for analysis (a read DXF or IFC drawing, a few images): the body with the project
// city, the status lines while it runs, and the review of the result.
import { useEffect, useRef, useState } from "react";
import { useAnalysisCity } from "./city";
import { translate } from "../../i18n";
import { takeoffRequest } from "../../plans/reader/request";
import { readingAnswer } from "../../plans/reader/answer";
import { api, errorMessage } from "../../shell/api";
import { analysis } from "../../shell/status";
import type { PlanReading } from "../../workers/planRead";
import type { AnalysisResult } from "../model/manifest";
import { runReport } from "../review/progress";
import { sendTwoReadings } from "../requests/bodies";
import { Review } from "../review/Review";
import { durationText } from "../review/rows";

type Sent = { step: "ready" } | { step: "sending"; line: string; started: number } | { step: "done"; result: AnalysisResult; ms: number } | { step: "failed"; text: string };

export function planBody(reading: PlanReading, kind: "dxf" | "ifc", name: string, city: string): Record<string, unknown> {
  const req = takeoffRequest(reading.facts, reading.extras, reading.sentence, name, { ifc: kind === "ifc" });
  return { ...req, city };
}

export interface SendProps {
  kind: string;
  names: string[];
  // The request body, built when the user sends (with the project city).
  build: (city: string) => Promise<Record<string, unknown>> | Record<string, unknown>;
  label: string;
  projectId: string | null;
  onAccepted?: (projectId: string) => void;
  // The city typed on the start screen, when one was.
  city?: string;
  // The answer as the user reviews it.
  shape?: (result: AnalysisResult) => AnalysisResult;
  // The start screen's note on what to take off.
  focus?: string;
  // The result is accepted at once (the route's flags).
  auto?: boolean;
}

export function SendPlan({ reading, kind, name, projectId, onAccepted, city, focus, auto }: { reading: PlanReading; kind: "dxf" | "ifc"; name: string; projectId: string | null; onAccepted?: (projectId: string) => void; city?: string; focus?: string; auto?: boolean }) {
  return <SendAnalysis kind={kind} names={[name]} build={(c) => planBody(reading, kind, name, c)} label={translate("حلّل المخطط")} projectId={projectId} onAccepted={onAccepted} city={city} focus={focus} auto={auto}
    shape={(r) => readingAnswer(r, reading, kind)} />;
}

// Sends one analysis request and reviews its result.
export function SendAnalysis({ kind, names, build, label, projectId, onAccepted, city: chosenCity, shape, focus, auto }: SendProps) {
  const name = names.join("، ");
  const city = useAnalysisCity(projectId, chosenCity);
  const [sent, setSent] = useState<Sent>({ step: "ready" });
  const [twoReadings, setTwoReadings] = useState(false);
  const cancel = useRef({ cancelled: false });

  async function send() {
    let body: Record<string, unknown>;
    try {
      body = await build(city);
    } catch (e) {
      return setSent({ step: "failed", text: errorMessage(e) });
    }
    cancel.current = { cancelled: false };
    const started = Date.now();
    setSent({ step: "sending", line: translate("جارٍ التحليل"), started });
    const stop = () => { cancel.current.cancelled = true; };
    analysis.set({ running: true, stage: 0, stages: 1, label: name, started, status: translate("جارٍ التحليل"), cancel: stop });
    try {
      const progress = (line: string) => {
        setSent({ step: "sending", line, started });
        analysis.set({ ...analysis.get(), status: line });
      };
      const run = (b: Record<string, unknown>) => api.analyze(kind, b, progress, cancel.current) as Promise<AnalysisResult>;
      const answer = twoReadings ? await sendTwoReadings(run, body) : await run(body);
      const result = shape ? shape(answer) : answer;
      setSent({ step: "done", result, ms: Date.now() - started });
      analysis.set({ running: false, stage: 0, stages: 1, label: name, done: { ok: translate("انتهى تحليل {v0}.", { v0: name }) } });
    } catch (e) {
      setSent({ step: "failed", text: errorMessage(e) });
      analysis.set({ running: false, stage: 0, stages: 1, label: name, done: { error: true } });
    }
  }

  return (
    <section className="an-send">
      {sent.step !== "sending" && (
        <label className="an-two">
          <input type="checkbox" checked={twoReadings} onChange={(e) => setTwoReadings(e.target.checked)} />
          {translate("حصر ذاتي التحقق بقراءتين")}
        </label>
      )}
      {sent.step !== "sending" && (
        <button type="button" className="btn primary" data-testid="an-send" onClick={() => void send()}>
          {label}
        </button>
      )}
      {sent.step === "sending" && (
        <div className="an-progress" role="status">
          <span className="spinner" aria-hidden="true" />
          <span>{sent.line}</span>
          <Elapsed since={sent.started} />
          <button type="button" className="btn" onClick={() => { cancel.current.cancelled = true; }}>{translate("إلغاء")}</button>
        </div>
      )}
      {sent.step === "failed" && <p className="error" role="alert" data-testid="an-send-error">{sent.text}</p>}
      {sent.step === "done" && (
        <Review result={sent.result} files={names} kind={kind} projectId={projectId} onAccepted={onAccepted} focus={focus} auto={auto}
          report={runReport([], [], sent.ms, sent.result.provider)} />
      )}
    </section>
  );
}

// The running time, once a second.
function Elapsed({ since }: { since: number }) {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(t);
  }, []);
  return <span className="num">{durationText(now - since)}</span>;
}
