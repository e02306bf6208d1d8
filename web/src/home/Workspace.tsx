// The work-space homes (take-off and pricing): their start actions, figures, the month's quotes
// report, and the projects that belong to the work space with a way to show the others.
import { useState } from "react";
import type { CompanyDb } from "../data/model";
import { useCompany } from "../data/store";
import { translate } from "../i18n";
import { ANALYSIS_PAGE } from "../shell/routes";
import { errorMessage, isDesktop } from "../shell/api";
import { inform } from "../shell/dialogs";
import type { PageProps } from "../shell/pages";
import { chooseWorkspace, startWorkspace } from "../pricing/boqDrawings";
import { needsBackupReminder } from "../settings/backup";
import { TENDER_IMPORT_PAGE } from "../tender/register";
import { openProject, projectTotal } from "./flow";
import { BackupReminder, showNewProject } from "./HomePage";
import { PROJECTS_SORT_KEY } from "./prefs";
import { ProjectsList } from "./ProjectsList";
import { QuickEstimate } from "./QuickEstimate";
import { inWorkspace, workspaceFigures, type WorkspaceKind } from "./workspaces";

export const WORKSPACE_PAGE = "workspace";

const TITLES: Record<WorkspaceKind, [string, string]> = {
  pricing: ["مساحة التسعير", "من جدول الكميات إلى عرض السعر: سعّر من مكتبتك، وصدّر العرض للعميل وتابعه."],
  takeoff: ["مساحة الحصر", "من المخطط إلى جدول كميات: احصر بالذكاء الاصطناعي أو بنفسك، وصدّر الجدول أو سلّمه للتسعير."],
};

function thisMonth(now: Date = new Date()): string {
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}`;
}

async function monthReport(db: CompanyDb): Promise<void> {
  try {
    const { saveMonthlyReport } = await import("../quote/exports");
    await saveMonthlyReport(db as never, thisMonth());
  } catch (failure) {
    await inform(errorMessage(failure), translate("تعذّر حفظ التقرير"));
  }
}

export function WorkspacePage({ route, go }: PageProps) {
  const ws: WorkspaceKind = route.ws === "takeoff" ? "takeoff" : "pricing";
  const db = useCompany();
  const [all, setAll] = useState(false);
  const [estimate, setEstimate] = useState(false);
  const mine = db.projects.filter((p) => inWorkspace(p, ws));
  const f = workspaceFigures(db, ws);
  const [title, subtitle] = TITLES[ws];
  const figure = (label: string, value: number, onClick?: () => void) => (
    <li key={label}>
      {onClick ? <button type="button" className="btn link" onClick={onClick}><span className="num">{value}</span> {label}</button>
        : <><span className="num">{value}</span> {label}</>}
    </li>
  );
  return (
    <section className="home workspace" data-testid={`ws-${ws}`}>
      <h1>{translate(title)}</h1>
      <p className="muted">{translate(subtitle)}</p>
      {isDesktop && needsBackupReminder(db, Date.now()) && <BackupReminder db={db} go={go} label={translate("إلى النسخ الاحتياطي")} />}
      <div className="start-actions">
        {ws === "pricing" ? (
          <>
            <button type="button" className="btn primary" onClick={() => go({ page: TENDER_IMPORT_PAGE })}>{translate("استورد جدول كميات العميل")}</button>
            <button type="button" className="btn" onClick={() => showNewProject(go, "pricing")}>{translate("مشروع تسعير جديد")}</button>
            <button type="button" className="btn" onClick={() => setEstimate(true)}>{translate("تقدير سريع بالمتر")}</button>
          </>
        ) : (
          <>
            <button type="button" className="btn primary" onClick={() => showNewProject(go, "takeoff")}>{translate("حصر جديد")}</button>
            <button type="button" className="btn" onClick={() => go({ page: ANALYSIS_PAGE })}>{translate("حصر جديد بالذكاء الاصطناعي")}</button>
          </>
        )}
      </div>
      <ul className="ws-figures" aria-label={translate("أرقام المساحة")}>
        {figure(translate("مشاريع"), f.projects)}
        {figure(translate("قيد الحصر"), f.measuring)}
        {ws === "pricing" && figure(translate("لها عروض سعر"), f.quoted)}
        {ws === "pricing" && figure(translate("حصر تحدّث بعد التسليم"), f.updatedTakeoffs)}
        {ws === "pricing" && figure(translate("أسعار أقدم من {n} يوماً", { n: Number(db.settings.staleDays) || 90 }), f.stalePrices,
          () => go({ page: "catalog", stale: true }))}
      </ul>
      {ws === "pricing" && (
        <p><button type="button" className="btn" onClick={() => void monthReport(db)}>{translate("تقرير عروض هذا الشهر")}</button></p>
      )}
      <ProjectsList db={db} projects={all ? db.projects : mine} sortKey={PROJECTS_SORT_KEY}
        onOpen={(id) => openProject(go, id, ws === "takeoff" ? { page: "takeoff", projectId: id } : { page: "project", id })}
        hidden={all ? 0 : db.projects.length - mine.length} onShowAll={() => setAll(true)} />
      {estimate && (
        <QuickEstimate totalOf={projectTotal} onClose={() => setEstimate(false)} onCreated={(p) => { setEstimate(false); openProject(go, p.id); }} />
      )}
    </section>
  );
}

// The chooser on the home screen: which work space to work in, and whether to start there next time.
export function WorkspaceChooser({ go }: Pick<PageProps, "go">) {
  const [skip, setSkip] = useState(() => startWorkspace() !== null);
  const pick = (ws: WorkspaceKind) => {
    chooseWorkspace(ws, skip);
    go({ page: WORKSPACE_PAGE, ws });
  };
  return (
    <div className="ws-chooser" role="group" aria-label={translate("مساحة العمل")}>
      <span>{translate("اعمل في:")}</span>
      <button type="button" className="btn" onClick={() => pick("pricing")}>{translate("مساحة التسعير")}</button>
      <button type="button" className="btn" onClick={() => pick("takeoff")}>{translate("مساحة الحصر")}</button>
      <label className="check">
        <input type="checkbox" checked={skip} onChange={(e) => setSkip(e.target.checked)} />
        {translate("افتحها مباشرة عند البدء")}
      </label>
    </div>
  );
}

let startHandled = false;

/** At the first home of a run, the work space chosen to open straight away; null to stay. */
export function startingWorkspace(): WorkspaceKind | null {
  if (startHandled) return null;
  startHandled = true;
  return startWorkspace();
}
