// The project's files page: bills, drawings and models are added by dropping or picking them, kept in
// the project's lists, and the next step opens by what was added: a bill its analysis, a model its
// reading, a single drawing the take-off (when chosen before) or a question how to take it off.
import { useState, type DragEvent } from "react";
import { saveProject } from "../data/actions";
import { useCompany } from "../data/store";
import { translate } from "../i18n";
import type { Project } from "../pricing/model";
import { api, errorMessage } from "../shell/api";
import type { FileEntry } from "../shell/api/types";
import { inform } from "../shell/dialogs";
import type { PageProps } from "../shell/pages";
import { drawingsOf, lastOpened, normPath, shownName } from "../takeoff/drawingRules";
import { ADD_DWG_KEY, addToList, nextStep, readAsBill, sortAdded, type HubFile, type PdfKind } from "./hubFiles";
import { ProjectFilesPanel } from "./ProjectFilesPanel";
import { useProjectFolder } from "./projectFolders";

type Listed = { path: string; name: string };
const listOf = (v: unknown): Listed[] => (Array.isArray(v) ? v.filter((f): f is Listed => typeof f?.path === "string" && typeof f?.name === "string") : []);

async function kindOfPdf(f: HubFile): Promise<PdfKind> {
  const { pdfKind } = await import("../boq/pdfTable");
  return pdfKind(await api.readBytes(f as FileEntry));
}

export function ProjectHub({ route, go }: PageProps) {
  const projectId = typeof route.projectId === "string" ? route.projectId : "";
  const db = useCompany();
  const project = db.projects.find((p) => p.id === projectId) as (Project & { boqFiles?: unknown; looseFiles?: unknown }) | undefined;
  const folder = useProjectFolder(projectId);
  const [asking, setAsking] = useState<HubFile | null>(null);
  const [remember, setRemember] = useState(false);
  const [busy, setBusy] = useState(false);
  const bills = listOf(project?.boqFiles);
  const drawings = listOf(project?.looseFiles);
  // The project's drawings as the take-off knows them (the one worked on last first), then the files
  // added here that were never opened there.
  const taken = project ? drawingsOf(project as never).filter((d) => !d.replaced) : [];
  const current = project ? lastOpened(project as never, localStorage) : null;
  const known = new Set(taken.filter((d) => d.path).map((d) => normPath(d.path)));
  const listed = [
    ...(current ? [current] : []), ...taken.filter((d) => d !== current),
  ].map((d) => ({ key: d.key, name: shownName(d.name), thumb: d.thumb, revised: !!d.prev, current: d === current }))
    .concat(drawings.filter((f) => !known.has(normPath(f.path))).map((f) => ({ key: f.path, name: f.name, thumb: undefined, revised: false, current: false })));

  // A file added to this project is analysed into it: accepted at once, a drawing's lines as suggestions.
  const analyse = (file: HubFile, billHint: boolean) =>
    go({ page: "analyze", projectId, files: [file], billHint, auto: true, ...(billHint ? {} : { drawing: true, suggested: true }) });
  const add = async (files: readonly FileEntry[]) => {
    if (!project || files.length === 0) return;
    setBusy(true);
    try {
      const sorted = await sortAdded(files, kindOfPdf);
      for (const f of [...sorted.bills, ...sorted.drawings]) void api.recents.add(f).catch(() => undefined);
      saveProject({ ...project, boqFiles: addToList(bills, sorted.bills), looseFiles: addToList(drawings, sorted.drawings) } as never);
      const step = nextStep(sorted, localStorage.getItem(ADD_DWG_KEY) === "1");
      if (step.open === "analysis") analyse(step.file, step.billHint);
      else if (step.open === "takeoff") go({ page: "takeoff", projectId, file: step.file });
      else if (step.open === "ask") setAsking(step.file);
    } catch (e) {
      await inform(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  const onDrop = async (e: DragEvent) => {
    e.preventDefault();
    try {
      await add(await api.fromDrop(e.dataTransfer.files));
    } catch (err) {
      await inform(errorMessage(err));
    }
  };
  const answer = (how: "takeoff" | "analyse" | "bill") => {
    const f = asking!;
    setAsking(null);
    if (how === "takeoff") {
      if (remember) localStorage.setItem(ADD_DWG_KEY, "1");
      go({ page: "takeoff", projectId, file: f });
    } else if (how === "analyse") analyse(f, false);
    else {
      saveProject({ ...project!, ...readAsBill({ boqFiles: bills, looseFiles: drawings }, f) } as never);
      analyse(f, true);
    }
  };

  if (!project) return <p>{translate("افتح مشروعاً أولاً.")}</p>;
  return (
    <section className="project-hub" data-testid="project-hub">
      <h1>{translate("ملفات المشروع")}</h1>
      <div className="drop-zone" data-dropzone onDragOver={(e) => e.preventDefault()} onDrop={(e) => void onDrop(e)}>
        <p>{translate("أفلت الملفات هنا: جدول كميات أو مخطط أو IFC")}</p>
        <button type="button" disabled={busy} onClick={() => void api.pickFiles().then(add)}>{translate("أضف ملفاً")}</button>
      </div>
      {asking && (
        <div role="group" className="hub-ask" data-testid="hub-ask">
          <p>{translate("«{n}»: كيف تحصره؟", { n: asking.name })}</p>
          <button type="button" onClick={() => answer("takeoff")}>{translate("احصره على المخطط")}</button>
          <label><input type="checkbox" checked={remember} onChange={(e) => setRemember(e.target.checked)} />{translate("تذكّر اختياري")}</label>
          <button type="button" onClick={() => answer("analyse")}>{translate("حلّله بالذكاء الاصطناعي")}</button>
          <button type="button" onClick={() => answer("bill")}>{translate("اقرأه جدول كميات")}</button>
        </div>
      )}
      <h2>{translate("المخططات ({n})", { n: listed.length })}</h2>
      <ul data-testid="hub-drawings">
        {listed.map((d) => (
          <li key={d.key}>
            {d.thumb && <img src={d.thumb} alt="" width={110} />}
            {d.current
              ? <button type="button" className="primary" onClick={() => go({ page: "takeoff", projectId, start: crypto.randomUUID() })}>{translate("تابع الحصر على: {n}", { n: d.name })}</button>
              : <span>{d.name}</span>}
            {d.revised && <em> {translate("معدّلة")}</em>}
          </li>
        ))}
      </ul>
      <h2>{translate("جداول الكميات ({n})", { n: bills.length })}</h2>
      <ul data-testid="hub-bills">
        {bills.map((b) => (
          <li key={b.path}>
            {b.name}{" "}
            <button type="button" onClick={() => go({ page: "import", projectId, file: { path: b.path, name: b.name } })}>{translate("اقرأه في جدول المشروع")}</button>
          </li>
        ))}
      </ul>
      <ProjectFilesPanel folder={folder} />
    </section>
  );
}
