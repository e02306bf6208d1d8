// The AI take-off of a PDF drawing set: the chosen files assembled into one PDF (each page keeps its
// source), its sheets classified and chosen, the drawing census and its warnings shown, the set cut into
// stages and sent as one server-side job with the focus, followed stage by stage, and the result reviewed.
import { useEffect, useRef, useState } from "react";
import { useAnalysisCity } from "./city";
import { translate } from "../../i18n";
import { openPdf } from "../../plans/pdf/document";
import { pageInfos } from "../../plans/pdf/pages";
import { sheetOrder } from "../../plans/pdf/sheetOrder";
import { api, errorMessage, type FileEntry } from "../../shell/api";
import type { TakeoffStatus } from "../../shell/api/analysisResults";
import { analysis } from "../../shell/status";
import type { AnalysisResult, ResultItem } from "../model/manifest";
import type { ReviewRow } from "../review/rows";
import { classifySheet, FLOOR_LABELS, FLOORS, SHEET_LABELS, SHEET_TYPES, sheetLabel, type Floor, type Sheet, type SheetType } from "../model/sheets";
import { companyHints, knownItems, pdfFileBody, sendTwoReadings, takeoffBody, wholeSetDescription } from "../requests/bodies";
import { planStages, stageDescription } from "../requests/stages";
import { followTakeoff, mapBack, RETRY_STOPPED, stageStats, stoppedStages, type StageStat, type TakeoffApi } from "../requests/takeoffJob";
import { runReport, type Extra, type LiveProgress } from "../review/progress";
import { LivePanel, RunSummary } from "../review/RunPanels";
import { Review } from "../review/Review";
import { drawingCensus, prepareAiInputs, type Census, type Focus, type FocusPayload, type Warning } from "../../takeoff/aiinputs";
import { isFloorPlan } from "../model/sheets";
import { censusInSubset } from "../requests/deep";
import { uploadSubset } from "./subset";
import { censusFacts } from "./censusFacts";
import { CropDialog, cropText } from "./CropDialog";
import { runClientStages, searchByImages } from "./clientStages";
import { StructurePanel, structureBody, type Structure } from "./StructurePanel";
import { withStructure } from "../quantities/structure";
import { heightFromLevels } from "../quantities/rooms";
import { pageText } from "../../plans/pdf/text";
import { folderZones, readZoneNames } from "./zoneTitles";
import { ZONES_NAMED } from "../requests/zoneNames";
import { getLanguage } from "../../i18n";
import { useCompany } from "../../data";

type State =
  | { step: "loading"; line: string }
  | { step: "choose" }
  | { step: "running"; line: string; status: TakeoffStatus | null; started: number }
  | { step: "done"; result: AnalysisResult; note: string; stopped: number; id: string; stats: StageStat[]; ms: number; ok: boolean; dropped: number }
  | { step: "failed"; text: string };

// The desktop layer answers these in the page's own shapes (the analysis result parsers).
const takeoffApi: TakeoffApi = {
  takeoffStart: (body) => api.takeoffStart(body),
  takeoffStatus: async (id) => (await api.takeoffStatus(id)) as TakeoffStatus,
  takeoffAction: (id, action) => api.takeoffAction(id, action),
};

// The live record of a job: the running stage (else the first) of the job's stages.
function liveProgress(status: TakeoffStatus | null, started: number): LiveProgress {
  const stages = status?.job.stages ?? [];
  const at = Math.max(0, stages.findIndex((s) => s.status === "running" || s.status === "queued"));
  return { stage: at, of: stages.length, label: stages[at]?.label ?? "", stageStarted: started };
}

const STAGES_STOPPED = "اكتملت {a} من {b} مراحل، وتوقفت المرحلة {n}: {v0}";
const CANCELLED_KEPT = "أُلغي الحصر، واحتُفظ بالبنود التي وصلت قبل الإلغاء ({n}).";

const STAGE_WORD: Record<string, string> = { queued: "في الانتظار", running: "جارٍ", done: "انتهت", failed: "توقفت", cancelled: "أُلغيت" };

// The pages listed by zone, then by floor from the basement up to the roof.
function byFloor<T extends { page: number; floor?: string | null; zone?: string }>(list: readonly T[]): T[] {
  const keys = sheetOrder(list.map((s) => ({ key: String(s.page), building: s.zone ?? "", ...(s.floor ? { floor: s.floor } : {}) })));
  return keys.map((k) => list.find((s) => String(s.page) === k)!);
}

// What the start screen chose to go with the drawing.
export interface TakeoffChoice { focus: Focus; city: string }
const NO_CHOICE: TakeoffChoice = { focus: { categories: [], note: "", others: {} }, city: "" };

const MAX_NAME = 120;
// The name of the PDF sent: the file's own, or the assembled files' names without their extensions.
export function sentName(names: readonly string[]): string {
  if (names.length === 1) return names[0]!;
  const joined = names.map((n) => n.replace(/\.[^.]{1,5}$/, "")).join(" + ");
  return `${joined.length > MAX_NAME ? `${joined.slice(0, MAX_NAME)}…` : joined}.pdf`;
}

interface Prepared { focus: FocusPayload | null; census: Census | null; facts: string; warnings: Warning[]; sources: { file: string; page: number }[] }

export function PdfTakeoff({ files, choice = NO_CHOICE, projectId, onAccepted, auto = false }: { files: FileEntry[]; choice?: TakeoffChoice; projectId: string | null; onAccepted?: (id: string, takeoffFile?: FileEntry) => void; auto?: boolean }) {
  const city = useAnalysisCity(projectId, choice.city);
  const db = useCompany();
  const names = files.map((f) => f.name);
  const name = sentName(names);
  const [state, setState] = useState<State>({ step: "loading", line: translate("يقرأ صفحات الملف…") });
  const [prepared, setPrepared] = useState<Prepared>({ focus: null, census: null, facts: "", warnings: [], sources: [] });
  const [sheets, setSheets] = useState<Sheet[]>([]);
  const [chosen, setChosen] = useState<number[]>([]);
  const sizes = useRef(new Map<number, { w: number; h: number }>());
  const bytes = useRef<Uint8Array | null>(null);
  const level = useRef<number | null>(null);
  const cancel = useRef({ cancelled: false });
  const [asImages, setAsImages] = useState(false);
  const [twoReadings, setTwoReadings] = useState(false);
  const [oneRequest, setOneRequest] = useState(false);
  const [extras, setExtras] = useState<Extra[]>([]);
  const [structure, setStructure] = useState<Structure | null>(null);
  // The structural items first, then the service's items less those without quantity they already hold.
  const withStructural = (items: ResultItem[]) => (structure ? withStructure(structure.items, items) : { items, dropped: 0 });
  const structural = () => (structure ? { structure: structureBody(structure, name), known_items: structureBody(structure, name).items } : {});
  const editSheet = (page: number, next: Partial<Sheet>) => setSheets((list) => list.map((s) => (s.page === page ? { ...s, ...next } : s)));

  useEffect(() => {
    let live = true;
    (async () => {
      try {
        const inputs = [];
        for (const f of files) inputs.push({ name: f.name, bytes: await api.readBytes(f) });
        const ready = await prepareAiInputs("pdf", inputs, choice.focus, city, { progress: (line) => live && setState({ step: "loading", line }) });
        const b = ready.pdf!.bytes;
        bytes.current = b;
        const doc = await openPdf(b.slice());
        const infos = await pageInfos(doc);
        // Ceiling heights written as level marks anywhere in the set (sections, elevations, plans).
        const lines: string[] = [];
        for (const i of infos) lines.push(...(await pageText(doc, i.index).catch(() => "")).split("\n"));
        level.current = heightFromLevels(lines);
        void doc.destroy();
        if (!live) return;
        setPrepared({ focus: ready.focus, census: ready.census, facts: ready.facts, warnings: ready.warnings, sources: ready.pdf!.sources });
        sizes.current = new Map(infos.map((i) => [i.index, { w: i.widthMm, h: i.heightMm }]));
        // A project folder's subfolders are its zones, named from the sheets' title blocks when they can be read.
        const rel = new Map(files.map((f) => [f.name, f.rel]));
        const zones = folderZones(ready.pdf!.sources, (file) => rel.get(file));
        const list: Sheet[] = infos.map((i) => ({ page: i.index, title: i.title, ...classifySheet(i.title), label: "", ...(zones.has(i.index) ? { zone: zones.get(i.index)! } : {}) }));
        setSheets(list);
        if (zones.size) void nameZones(list, b);
        setChosen(infos.filter((i) => i.suggested).map((i) => i.index).concat(infos.every((i) => !i.suggested) ? infos.map((i) => i.index) : []));
        setState({ step: "choose" });
      } catch (e) {
        if (live) setState({ step: "failed", text: errorMessage(e) });
      }
    })();
    return () => { live = false; };
    // the files and the choice are fixed for this screen (the host keys it by the files)
  }, []);

  const [zoneNote, setZoneNote] = useState<string | null>(null);
  const [cropping, setCropping] = useState<number | null>(null);
  // The default zone labels give way to the names read, unless the user already renamed the zone.
  async function nameZones(list: readonly Sheet[], pdf: Uint8Array) {
    const first = files.find((f) => f.rel);
    const folderKey = first?.rel ? first.path.slice(0, first.path.length - first.rel.length) : files[0]?.path ?? "";
    const doc = await openPdf(pdf.slice());
    try {
      const names = await readZoneNames(doc, list, folderKey, getLanguage());
      if (names.size === 0) return;
      setSheets((now) => now.map((s) => (s.zone && names.has(s.zone) && list.find((x) => x.page === s.page)?.zone === s.zone ? { ...s, zone: names.get(s.zone)! } : s)));
      setZoneNote(translate(ZONES_NAMED, { n: names.size }));
    } catch (e) {
      setZoneNote(errorMessage(e));
    } finally {
      void doc.destroy();
    }
  }

  const picked = sheets.filter((s) => chosen.includes(s.page));
  const schedules = sheets.filter((s) => s.type === "schedule" && !chosen.includes(s.page));
  const stages = planStages(picked, schedules);

  // The census of the chosen floor plans of a layered drawing, numbered as in the subset sent.
  async function deepOf(subset: readonly number[], renumber = true): Promise<Census | null> {
    if (!prepared.census?.layered) return null;
    const plans = picked.filter(isFloorPlan).filter((s) => subset.includes(s.page));
    if (plans.length === 0) return null;
    const crops = new Map(plans.flatMap((s) => (s.crop ? [[s.page, s.crop] as const] : [])));
    const doc = await openPdf(bytes.current!.slice());
    try {
      const c = await drawingCensus(doc, plans.map((s) => s.page), crops);
      return renumber ? censusInSubset(c, subset) : c;
    } finally {
      void doc.destroy();
    }
  }

  async function follow(id: string, pages: number[], started: number) {

    const run = await followTakeoff(takeoffApi, id, {
      cancel: cancel.current,
      onStatus: (status, line) => {
        setState({ step: "running", line, status, started });
        const at = status.job.stages.findIndex((s) => s.status === "running");
        analysis.set({ running: true, stage: Math.max(0, at), stages: status.job.stages.length, label: line });
      },
    });
    const manifest = run.status.manifest;
    const joined = withStructural(manifest ? mapBack(manifest.items, pages, stages) : []);
    const items = joined.items;
    const result = { ...(manifest ?? { id: "", mock: false, source: { kind: "pdf", files: names }, trades: [], provider: "", zone_name: "", sheets: [] }), items } as AnalysisResult;
    const ms = Date.now() - started;
    analysis.set({ running: false, stage: 0, stages: 0, label: "", done: { ok: translate("انتهى تحليل {v0}.", { v0: names.join("، ") }) } });
    const stats = stageStats(run, manifest);
    const stopped = stoppedStages(run.status);
    // A cancelled job keeps the items that had arrived, and says so; stopped stages are named with the first failure.
    const halted = run.status.job.stages.filter((st) => st.status === "failed" || st.status === "cancelled");
    const note = run.cancelled
      ? translate(CANCELLED_KEPT, { n: items.length })
      : halted.length
        ? translate(STAGES_STOPPED, { a: run.status.job.stages.length - halted.length, b: run.status.job.stages.length, n: halted[0]!.n, v0: halted[0]!.error ? errorMessage(halted[0]!.error) : translate(STAGE_WORD[halted[0]!.status]!) })
        : "";
    setState({ step: "done", result, note, stopped, id, stats, ms, ok: stopped === 0 && !run.cancelled, dropped: joined.dropped });
  }

  async function start() {
    const started = Date.now();
    cancel.current = { cancelled: false };
    setState({ step: "running", line: translate("يجهّز اللوحات…"), status: null, started });
    if (oneRequest && !asImages) return void startWhole(started);
    if (asImages || twoReadings) return void startClient(started);
    try {
      // Schedule pages of a first stage travel in the same file, after the chosen ones.
      const pages = [...new Set([...picked.map((s) => s.page), ...stages.filter((s) => s.schedule).flatMap((s) => s.pages)])].sort((a, b) => a - b);
      const pdf = await uploadSubset(bytes.current!, pages, name);
      const sent = sheets.filter((s) => pages.includes(s.page));
      const body = takeoffBody({
        file: { name, data: pdf.data, pages: pages.length }, sheets: sent, stages, names, city, focus: prepared.focus, deep: await deepOf(pages),
        knownItems: structure ? structureBody(structure, name).items : [], hints: companyHints(db.settings),
      });
      if (structure) body.structure = structureBody(structure, name);
      const id = await takeoffApi.takeoffStart(body);
      await follow(id, pages, started);
    } catch (e) {
      analysis.set({ running: false, stage: 0, stages: 0, label: "", done: { error: true } });
      setState({ step: "failed", text: errorMessage(e) });
    }
  }

  // Each stage sent from here (as its own PDF or as page images, with two readings when asked); the
  // stages that failed are named, the rest kept.
  async function startClient(started: number) {
    try {
      const run = await runClientStages({
        bytes: bytes.current!, stages, sheets, sizes: sizes.current, names, name, city, focus: prepared.focus, asImages, twoReadings,
        extraText: structure?.summary, extraBody: structural(),
        deep: deepOf,
        onStage: (done, of) => setState({ step: "running", line: translate("انتهت {a} من {b} مراحل", { a: done, b: of }), status: null, started }),
      });
      const ms = Date.now() - started;
      const joined = withStructural(run.items);
      const result = { id: "", mock: false, source: { kind: "pdf", files: names }, trades: [], provider: run.provider, zone_name: "", sheets: [], items: joined.items } as unknown as AnalysisResult;
      const first = run.failures[0];
      // The run report ends with how far a partial run got.
      const note = first
        ? translate(STAGES_STOPPED, { a: stages.length - run.failures.length, b: stages.length, n: first.stage + 1, v0: errorMessage(first.error) })
        : "";
      analysis.set({ running: false, stage: 0, stages: 0, label: "", done: { ok: translate("انتهى تحليل {v0}.", { v0: names.join("، ") }) } });
      setState({ step: "done", result, note, stopped: 0, id: "", stats: run.stats, ms, ok: run.failures.length === 0, dropped: joined.dropped });
    } catch (e) {
      analysis.set({ running: false, stage: 0, stages: 0, label: "", done: { error: true } });
      setState({ step: "failed", text: errorMessage(e) });
    }
  }

  // The whole chosen set in one request, read together as one project (two readings when asked).
  async function startWhole(started: number) {
    try {
      const pages = [...new Set(picked.map((s) => s.page))].sort((a, b) => a - b);
      const pdf = await uploadSubset(bytes.current!, pages, name);
      const deep = await deepOf(pages);
      const sent = picked.filter((s) => pages.includes(s.page)).sort((a, b) => a.page - b.page);
      const body = pdfFileBody({
        file: { name, data: pdf.data, pages: pages.length }, description: [wholeSetDescription(sent), censusFacts(deep), structure?.summary ?? ""].filter(Boolean).join("\n"),
        names, city, focus: prepared.focus, deep, knownItems: structure ? structureBody(structure, name).items : [],
      });
      if (structure) body.structure = structureBody(structure, name);
      const send = (b: Record<string, unknown>) => api.analyze("pdf", b, (line) => setState({ step: "running", line, status: null, started }), cancel.current) as Promise<AnalysisResult>;
      const answer = twoReadings ? await sendTwoReadings(send, body) : await send(body);
      const joined = withStructural(mapBack(answer.items, pages, []));
      const result = { ...answer, items: joined.items } as AnalysisResult;
      const ms = Date.now() - started;
      const vote = answer.vote as StageStat["vote"] | undefined;
      const stats: StageStat[] = [{
        label: translate("اللوحات كلها"), ms, items: answer.items.length, matched: answer.items.filter((it) => it.basis.confirmed).length,
        differed: answer.items.filter((it) => !it.basis.confirmed && (it.basis.confidence ?? 1) < 0.5).length, reused: answer.reused === true, sheet: true, images: pages.length,
        ...(vote ? { vote } : {}),
      }];
      analysis.set({ running: false, stage: 0, stages: 0, label: "", done: { ok: translate("انتهى تحليل {v0}.", { v0: names.join("، ") }) } });
      setState({ step: "done", result, note: "", stopped: 0, id: "", stats, ms, ok: true, dropped: joined.dropped });
    } catch (e) {
      analysis.set({ running: false, stage: 0, stages: 0, label: "", done: { error: true } });
      setState({ step: "failed", text: errorMessage(e) });
    }
  }

  // The chosen pages (as one PDF, or as page images four pages a request when the run sent images) with
  // the rows already found as known items; new items come back.
  async function searchMissing(rows: readonly ReviewRow[]): Promise<ResultItem[]> {
    const pages = picked.map((s) => s.page);
    if (asImages) {
      return searchByImages({
        bytes: bytes.current!, stages: [], sheets, sizes: sizes.current, names, name, city, focus: prepared.focus, asImages: true, twoReadings: false,
        extraText: structure?.summary, deep: deepOf,
      }, pages, knownItems(rows));
    }
    const pdf = await uploadSubset(bytes.current!, pages, name);
    const deep = await deepOf(pages);
    const body = pdfFileBody({
      file: { name, data: pdf.data, pages: pages.length }, description: [wholeSetDescription(picked), censusFacts(deep)].filter(Boolean).join("\n"), names, city,
      focus: prepared.focus, deep, knownItems: knownItems(rows),
    });
    const result = (await api.analyze("pdf", body)) as AnalysisResult;
    return mapBack(result.items, pages, []);
  }

  async function retry(id: string) {
    const pages = [...new Set([...picked.map((s) => s.page), ...stages.filter((s) => s.schedule).flatMap((s) => s.pages)])].sort((a, b) => a - b);
    cancel.current = { cancelled: false };
    const started = Date.now();
    setState({ step: "running", line: translate("يعيد المراحل المتوقفة…"), status: null, started });
    try {
      await takeoffApi.takeoffAction(id, "retry");
      await follow(id, pages, started);
    } catch (e) {
      setState({ step: "failed", text: errorMessage(e) });
    }
  }

  if (state.step === "loading") return <p role="status" data-testid="an-loading">{state.line}</p>;
  const several = files.length > 1;
  if (state.step === "failed") return <p className="error" role="alert" data-testid="an-error">{state.text}</p>;
  return (
    <section className="an-pdf" data-testid="an-pdf">
      {state.step === "choose" && (
        <>
          {prepared.warnings.length > 0 && (
            <ul className="an-warnings" data-testid="an-warnings" role="alert">
              {prepared.warnings.map((w, i) => <li key={i}>{translate(w.text, w.values as Record<string, string | number> | undefined)}</li>)}
            </ul>
          )}
          {zoneNote && <p role="status" data-testid="an-zone-note">{zoneNote}</p>}
          {cropping !== null && (
            <CropDialog pdf={() => bytes.current!} page={cropping} crop={sheets.find((s) => s.page === cropping)?.crop}
              onClose={() => setCropping(null)}
              onDone={(crop) => { editSheet(cropping, { crop }); setCropping(null); }} />
          )}
          {prepared.facts && <pre className="an-census" data-testid="an-census" dir="auto">{prepared.facts}</pre>}
          <table className="an-pages" data-testid="an-pages">
            <thead>
              <tr>
                <th /><th>{translate("الصفحة")}</th><th>{translate("العنوان")}</th><th>{translate("النوع")}</th><th>{translate("الدور")}</th>
                <th>{translate("المنطقة")}</th><th>{translate("الاسم")}</th><th>{translate("تُعرض باسم")}</th><th>{translate("الجزء")}</th>{several && <th />}
              </tr>
            </thead>
            <tbody>
              {byFloor(sheets).map((s) => (
                <tr key={s.page} data-page={s.page}>
                  <td>
                    <input type="checkbox" aria-label={translate("صفحة {n}", { n: s.page })} checked={chosen.includes(s.page)}
                      onChange={(e) => setChosen(e.target.checked ? [...chosen, s.page] : chosen.filter((p) => p !== s.page))} />
                  </td>
                  <td className="num">{s.page}</td>
                  <SheetFields sheet={s} onChange={(next) => editSheet(s.page, next)} />
                  <td>{translate(sheetLabel(s))}</td>
                  <td>
                    <button type="button" className="btn" aria-label={translate("جزء صفحة {n}", { n: s.page })} onClick={() => setCropping(s.page)}>
                      {s.crop ? cropText(s.crop) : translate("الصفحة كاملة")}
                    </button>
                  </td>
                  {several && <td dir="auto" data-testid="an-page-source">{sourceText(prepared.sources[s.page - 1])}</td>}
                </tr>
              ))}
            </tbody>
          </table>
          <p className="muted" data-testid="an-stages">
            {translate("{n} مراحل", { n: stages.length })}: {stages.map(stageDescription).join("، ")}
          </p>
          {picked.some((s) => s.type === "structural") && (
            <StructurePanel sheets={picked.filter((s) => s.type === "structural")} pdf={() => bytes.current!} name={name}
              onSheet={(page, sub) => editSheet(page, { sub })} onChange={setStructure} />
          )}
          <label className="an-two">
            <input type="checkbox" checked={twoReadings} onChange={(e) => setTwoReadings(e.target.checked)} />
            {translate("حصر ذاتي التحقق بقراءتين")}
          </label>
          <label className="an-one-request">
            <input type="checkbox" checked={oneRequest} disabled={asImages} onChange={(e) => setOneRequest(e.target.checked)} />
            {translate("حلّل اللوحات كلها في طلب واحد كمشروع واحد")}
          </label>
          <label className="an-as-images">
            <input type="checkbox" data-testid="an-as-images" checked={asImages} onChange={(e) => setAsImages(e.target.checked)} />
            {translate("أرسل الصفحات صوراً من هذا الجهاز")}
          </label>
          <button type="button" className="btn primary" data-testid="an-takeoff" disabled={picked.length === 0} onClick={() => void start()}>
            {translate("ابدأ حصر AI")}
          </button>
        </>
      )}
      {state.step === "running" && (
        <div className="an-progress" role="status" data-testid="an-running">
          <span className="spinner" aria-hidden="true" />
          <LivePanel status={state.line} started={state.started} progress={liveProgress(state.status, state.started)} />
          <button type="button" className="btn" onClick={() => { cancel.current.cancelled = true; }}>{translate("إلغاء")}</button>
          {state.status && (
            <ol className="an-stage-list">
              {state.status.job.stages.map((s) => <li key={s.n} data-status={s.status}>{s.label} · {translate(STAGE_WORD[s.status] ?? s.status)}</li>)}
            </ol>
          )}
        </div>
      )}
      {state.step === "done" && (
        <>
          {state.note && <p className="warn" role="alert" data-testid="an-run-note">{state.note}</p>}
          <RunSummary stats={state.stats} extras={extras} ok={state.ok} totalMs={state.ms} items={state.result.items.length} />
          {state.stopped > 0 && (
            <button type="button" className="btn" onClick={() => void retry(state.id)}>{translate(RETRY_STOPPED, { n: state.stopped })}</button>
          )}
          <Review result={state.result} files={names} kind="pdf" projectId={projectId} city={city} report={[runReport(state.stats, extras, state.ms, state.result.provider), state.note].filter(Boolean).join("\n")} dropped={state.dropped}
            onSearched={(x) => setExtras((list) => [...list, x])} levelHeight={level.current} auto={auto} onAccepted={onAccepted} focus={choice.focus.note}
            searchMissing={searchMissing}
            drawing={{ pdf: async () => bytes.current!, pageMm: (p) => sizes.current.get(p) ?? null, title: name, pages: picked.map((s) => s.page).sort((a, b) => a - b) }}
            takeoff={files.length === 1 && /\.pdf$/i.test(files[0]!.name) ? { file: files[0]!, bytes: () => bytes.current } : undefined} />
        </>
      )}
    </section>
  );
}

function sourceText(src: { file: string; page: number } | undefined): string {
  return src ? translate("{v0} · صفحة {n}", { v0: src.file, n: src.page }) : "";
}

// A sheet's details as the user corrects them before sending: title, type, floor, zone and label.
function SheetFields({ sheet: s, onChange }: { sheet: Sheet; onChange: (next: Partial<Sheet>) => void }) {
  return (
    <>
      <td><input dir="auto" aria-label={translate("عنوان صفحة {n}", { n: s.page })} value={s.title ?? ""} onChange={(e) => onChange({ title: e.target.value })} /></td>
      <td>
        <select aria-label={translate("نوع صفحة {n}", { n: s.page })} value={s.type} onChange={(e) => onChange({ type: e.target.value as SheetType })}>
          {SHEET_TYPES.map((t) => <option key={t} value={t}>{translate(SHEET_LABELS[t])}</option>)}
        </select>
      </td>
      <td>
        <select aria-label={translate("دور صفحة {n}", { n: s.page })} value={s.floor ?? ""} onChange={(e) => onChange({ floor: (e.target.value || null) as Floor | null })}>
          <option value="">—</option>
          {FLOORS.map((f) => <option key={f} value={f}>{translate(FLOOR_LABELS[f])}</option>)}
        </select>
      </td>
      <td><input dir="auto" aria-label={translate("منطقة صفحة {n}", { n: s.page })} value={s.zone ?? ""} onChange={(e) => onChange({ zone: e.target.value.trim() ? e.target.value : undefined })} /></td>
      <td><input dir="auto" aria-label={translate("اسم صفحة {n}", { n: s.page })} value={s.label ?? ""} onChange={(e) => onChange({ label: e.target.value })} /></td>
    </>
  );
}
