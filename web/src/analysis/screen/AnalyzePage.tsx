// The analyze screen's files step: the AI take-off start screen (input tiles, recent files, focus and
// city) or the plain file button; the chosen files are routed by kind; PDFs (with images among them) go to
// the drawing pages, assembled into one PDF; a DXF or IFC drawing is read on the page (a worker per
// reading) and its facts are shown with progress, then can be sent for analysis.
import { useEffect, useRef, useState } from "react";
import { translate } from "../../i18n";
import { readPlanFile } from "../../plans/reader/readPlanFile";
import { api, errorMessage, type FileEntry } from "../../shell/api";
import type { PageProps } from "../../shell/pages";
import { setJob } from "../../shell/status";
import type { PlanReading } from "../../workers/planRead";
import { BoqAnalysis } from "./BoqAnalysis";
import { Images } from "./Images";
import { PdfTakeoff } from "./PdfTakeoff";
import { PlanPanel } from "./PlanPanel";
import { chosenFiles, NO_SHEETS, REVIT_GUIDANCE, routeFiles } from "./routing";
import { IfcSettingsDialog } from "../../plans/reader/IfcSettingsDialog";
import { useCompany } from "../../data";
import { parseManifest } from "../model/manifest";
import { recentAnalyses, restoredRows, savedResult, type SavedAnalysis } from "../review/accept";
import { Review } from "../review/Review";
import { savedInputs } from "../review/RoomTable";
import { SendPlan } from "./SendPlan";
import { RECENT_AI, type AiChoice } from "../../takeoff/aiinputs";
import { AI_START_PAGE } from "../../shell/routes";
import type { TakeoffChoice } from "./PdfTakeoff";

type State =
  | { step: "idle" }
  | { step: "reading"; name: string; stage: string }
  | { step: "read"; name: string; kind: "dxf" | "ifc"; reading: PlanReading }
  | { step: "pdf"; files: FileEntry[] }
  | { step: "images"; files: FileEntry[] }
  | { step: "boq"; file: FileEntry }
  | { step: "reopen"; analysis: SavedAnalysis; projectId: string }
  | { step: "failed"; text: string; revit?: boolean };

const JOB_KEY = "analysis-plan-read";


export function AnalyzePage({ route, go }: PageProps) {
  const projectId = typeof route.projectId === "string" ? route.projectId : null;
  // Automatic acceptance: a bill with the automatic flag; a drawing with the drawing, suggested and automatic flags.
  const autoBill = route.auto === true;
  const autoDrawing = route.auto === true && route.drawing === true && route.suggested === true;
  const [state, setState] = useState<State>({ step: "idle" });
  const [billMode, setBillMode] = useState(false);
  const [billHere, setBillHere] = useState(false);
  const db = useCompany();
  const recent = recentAnalyses(db.projects);
  const [choice, setChoice] = useState<TakeoffChoice | undefined>(undefined);
  const abort = useRef<AbortController | null>(null);
  // Files chosen again start over, even the same ones.
  const opened = useRef(0);
  const screenKey = (files: readonly FileEntry[]) => `${opened.current}|${files.map((f) => f.path).join("|")}`;
  useEffect(() => () => { abort.current?.abort(); setJob(JOB_KEY, null); }, []);

  async function readPlan(file: FileEntry, kind: "dxf" | "ifc") {
    const ctl = new AbortController();
    abort.current = ctl;
    const first = translate("قراءة الملف…");
    setState({ step: "reading", name: file.name, stage: first });
    setJob(JOB_KEY, translate("يقرأ {v0}", { v0: file.name }));
    try {
      const reading = await readPlanFile({ readText: (f) => api.readText(f) }, file, {
        signal: ctl.signal,
        onStage: (stage) => setState((s) => (s.step === "reading" ? { ...s, stage } : s)),
      });
      if (!ctl.signal.aborted) setState({ step: "read", name: file.name, kind, reading });
    } catch (e) {
      setState(ctl.signal.aborted ? { step: "idle" } : { step: "failed", text: errorMessage(e) });
    } finally {
      setJob(JOB_KEY, null);
      if (abort.current === ctl) abort.current = null;
    }
  }

  // Files handed over by the project's files page open at once; a bill there reads as a bill. The start
  // screen hands over its choice, or a saved analysis to reopen.
  const handed = useRef(false);
  useEffect(() => {
    if (handed.current) return;
    const choice = route.choice as AiChoice | undefined;
    if (choice && typeof choice === "object" && Array.isArray(choice.files)) {
      handed.current = true;
      return chosen(choice);
    }
    if (typeof route.reopen === "string") {
      handed.current = true;
      const found = recent.find((r) => r.project.id === route.reopen);
      if (found) setState({ step: "reopen", analysis: found.analysis, projectId: found.project.id });
      return;
    }
    if (!Array.isArray(route.files) || route.files.length === 0) return;
    handed.current = true;
    void open(route.files as FileEntry[], route.billHint === true);
  });

  async function pick() {
    let files: FileEntry[];
    try {
      files = await api.pickFiles();
    } catch (e) {
      setState({ step: "failed", text: errorMessage(e) });
      return;
    }
    if (files.length === 0) return;
    remember(files);
    return open(files, billMode);
  }

  // Files chosen on this screen join the AI take-off's recent files, as those chosen on its start screen do.
  const remember = (files: readonly FileEntry[]) => {
    for (const f of files) void api.recents.add(f, RECENT_AI).catch(() => undefined);
  };

  // The start screen's choice: its focus and city go with the take-off of the chosen files.
  function chosen(c: AiChoice) {
    setChoice({ focus: c.focus, city: c.city });
    const files = chosenFiles(c.kind, c.files);
    if (files.length === 0) return setState({ step: "failed", text: translate(NO_SHEETS) });
    void open(files, c.kind === "boq");
  }

  async function open(files: FileEntry[], asBill: boolean) {
    opened.current++;
    const way = routeFiles(files, asBill);
    if (way.way === "refused") return setState({ step: "failed", text: translate(way.text, way.values), revit: way.text === REVIT_GUIDANCE });
    if (way.way === "plan") return readPlan(way.file, way.kind);
    if (way.way === "pages") return setState({ step: "pdf", files: way.files });
    if (way.way === "images") return setState({ step: "images", files: way.files });
    if (way.way === "boq" || way.way === "table") return setState({ step: "boq", file: way.file });
    if (way.way === "convert") {
      setState({ step: "reading", name: way.file.name, stage: translate("تحويل DWG إلى DXF…") });
      try {
        const dxf = await api.dwgToDxf(way.file);
        return readPlan(dxf, "dxf");
      } catch (e) {
        return setState({ step: "failed", text: errorMessage(e) });
      }
    }
  }

  // Files dropped on the screen are kept by the program (their paths become readable) and routed as chosen ones.
  async function dropped(list: FileList | undefined) {
    const files = Array.from(list ?? []);
    if (files.length === 0 || state.step === "reading") return;
    try {
      const kept = await api.fromDrop(files);
      const entries: FileEntry[] = kept.map((k, i) => ({ name: files[i]?.name ?? k.name, path: k.path }));
      remember(entries);
      if (entries.length) await open(entries, billMode);
    } catch (e) {
      setState({ step: "failed", text: errorMessage(e) });
    }
  }

  return (
    <section className="analyze" data-testid="an-page" data-dropzone onDragOver={(e) => e.preventDefault()} onDrop={(e) => { e.preventDefault(); void dropped(e.dataTransfer?.files); }}>
      <h1>{translate("التحليل بالذكاء الاصطناعي")}</h1>
      <div className="an-files">
        <button type="button" className="btn primary" data-testid="an-pick" disabled={state.step === "reading"} onClick={() => void pick()}>
          {translate("اختر ملف الرسم")}
        </button>
        <label>
          <input type="checkbox" data-testid="an-bill-mode" checked={billMode} onChange={(e) => setBillMode(e.target.checked)} />
          {translate("الملف جدول كميات (يُقرأ جدول PDF بالذكاء الاصطناعي)")}
        </label>
        {billMode && (
          <label>
            <input type="checkbox" data-testid="an-bill-here" checked={billHere} onChange={(e) => setBillHere(e.target.checked)} />
            {translate("اقرأ جدول PDF على هذا الجهاز دون ذكاء اصطناعي")}
          </label>
        )}
        <p className="muted">{translate("تجنّب خطوط AutoCAD العربية القديمة التي تُظهر النص حروفاً لاتينية غير مفهومة.")}</p>
        <p className="muted">{translate("صدّر الغرف (Rooms) بأسمائها لتظهر IfcSpace.")}</p>
      </div>
      {state.step === "reading" && (
        <div className="an-progress" role="status" data-testid="an-progress">
          <span className="spinner" aria-hidden="true" />
          <span>{state.name}: {state.stage}</span>
          <button type="button" className="btn" onClick={() => abort.current?.abort()}>{translate("إلغاء")}</button>
        </div>
      )}
      {state.step === "failed" && <p className="error" role="alert" data-testid="an-error">{state.text}</p>}
      {state.step === "failed" && state.revit && (
        <section className="an-ifc-settings" aria-label={translate("إعدادات تصدير IFC من Revit")} data-testid="an-ifc-settings">
          <h2>{translate("إعدادات تصدير IFC من Revit")}</h2>
          <IfcSettingsDialog />
        </section>
      )}
      {state.step === "idle" && (
        <button type="button" className="btn" data-testid="an-to-start" onClick={() => go({ page: AI_START_PAGE, ...(projectId ? { projectId } : {}) })}>
          {translate("شاشة بدء حصر AI: المخططات والمجلدات والتركيز")}
        </button>
      )}
      {state.step === "reopen" && <Reopened saved={state.analysis} projectId={state.projectId} onAccepted={(id) => go({ page: "project", id })} />}
      {state.step === "pdf" && <PdfTakeoff key={screenKey(state.files)} files={state.files} choice={choice} projectId={projectId} auto={autoDrawing}
        onAccepted={(id, file) => go(file ? { page: "takeoff", projectId: id, file } : { page: "project", id })} />}
      {state.step === "images" && <Images key={screenKey(state.files)} files={state.files} city={choice?.city} projectId={projectId} auto={autoDrawing} onAccepted={(id) => go({ page: "project", id })} />}
      {state.step === "boq" && <BoqAnalysis key={screenKey([state.file])} file={state.file} here={billHere} auto={autoBill} city={choice?.city} projectId={projectId} onAccepted={(id) => go({ page: "project", id })} />}
      {state.step === "read" && (
        <>
          <PlanPanel reading={state.reading} name={state.name} />
          <SendPlan reading={state.reading} kind={state.kind} name={state.name} city={choice?.city} focus={choice?.focus.note} projectId={projectId} auto={autoDrawing} onAccepted={(id) => go({ page: "project", id })} />
        </>
      )}
    </section>
  );
}

// A saved analysis reopened with its result and rows as they were.
function Reopened({ saved, projectId, onAccepted }: { saved: SavedAnalysis; projectId: string; onAccepted: (id: string) => void }) {
  let result;
  try {
    result = savedResult(saved.manifest, parseManifest);
  } catch (e) {
    return <p className="error" role="alert">{errorMessage(e)}</p>;
  }
  return <Review result={result} files={Array.isArray(saved.files) ? saved.files : []} kind={typeof saved.kind === "string" ? saved.kind : ""}
    projectId={projectId} initialRows={restoredRows(saved, result.items)} initialRoomInputs={savedInputs(saved.roomInputs)} onAccepted={onAccepted} />;
}
