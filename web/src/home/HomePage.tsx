// The home screen and the projects page: start actions, resume line, backup reminder, recent project
// files, the follow-up panel and the projects list.
import { useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { isLoaded, subscribe, useCompany } from "../data/store";
import type { CompanyDb, Project } from "../data/model";
import type { RecentEntry } from "../shell/api/types";
import { textKey, translate } from "../i18n";
import { api, errorMessage, isDesktop } from "../shell/api";
import { inform } from "../shell/dialogs";
import { shellHooks, type PageProps } from "../shell/pages";
import { needsBackupReminder } from "../settings/backup";
import { FollowUpDialog, FollowUpPanel } from "./FollowUp";
import { afterCreate, openProject, projectTotal } from "./flow";
import { NewProjectDialog } from "./NewProjectDialog";
import { daysSince, fileLabel } from "./projectList";
import { HOME_SORT_KEY, lastViewOf, PROJECTS_SORT_KEY, recentOpened } from "./prefs";
import { ProjectsList } from "./ProjectsList";
import { QuickEstimate } from "./QuickEstimate";
import { StartSteps } from "./StartSteps";
import { startingWorkspace, WORKSPACE_PAGE, WorkspaceChooser } from "./Workspace";
import type { WorkspaceKind } from "./workspaces";

const VIEW_LABELS: Record<string, string> = {
  qty: textKey("الكميات"),
  price: textKey("التسعير"),
  quote: textKey("عرض السعر"),
};

// Until the company data is in, the screens wait.
export function Loaded({ children }: { children: () => ReactNode }) {
  const loaded = useSyncExternalStore(subscribe, isLoaded);
  return loaded ? <>{children()}</> : <p className="muted">{translate("جارٍ تحميل بيانات الشركة…")}</p>;
}

function useRecentFiles(limit: number): RecentEntry[] {
  const [files, setFiles] = useState<RecentEntry[]>([]);
  useEffect(() => {
    if (!isDesktop) return;
    let live = true;
    api.recents.list("brs").then((list) => { if (live) setFiles(list.slice(0, limit)); }, () => undefined);
    return () => { live = false; };
  }, [limit]);
  return files;
}

async function openFile(go: PageProps["go"], entry: RecentEntry | null) {
  if (!shellHooks.openProjectFile) return;
  try {
    const id = await shellHooks.openProjectFile(entry);
    if (id) openProject(go, id);
  } catch (failure) {
    await inform(errorMessage(failure));
  }
}

function RecentFiles({ go, limit }: { go: PageProps["go"]; limit: number }) {
  const files = useRecentFiles(limit);
  if (files.length === 0) return null;
  return (
    <div className="recent-files" aria-label={translate("ملفات مشاريع حديثة")}>
      {files.map((f) => (
        <button key={f.path} type="button" className="btn" title={f.path} disabled={!shellHooks.openProjectFile}
          onClick={() => void openFile(go, f)}>{fileLabel(f.name)}</button>
      ))}
    </div>
  );
}

export function HomePage(props: PageProps) {
  return <Loaded>{() => <Home {...props} />}</Loaded>;
}

export function ProjectsPage(props: PageProps) {
  return <Loaded>{() => <Projects {...props} />}</Loaded>;
}

function ago(at: number): string {
  const n = daysSince(at, Date.now());
  if (n <= 0) return translate("اليوم");
  if (n === 1) return translate("أمس");
  return translate("منذ {n} يوماً", { n });
}

function Home({ go }: PageProps) {
  const db = useCompany();
  const [dialog, setDialog] = useState<"estimate" | null>(null);
  const [following, setFollowing] = useState<string | null>(null);
  const [editing, setEditing] = useState<Project | null>(null);
  const real = db.projects.filter((p) => p.isSample !== true);
  const last = recentOpened().map((r) => ({ r, p: db.projects.find((x) => x.id === r.id) })).find((x) => x.p);
  const lastView = last ? lastViewOf(last.p!.id) : null;
  const sent = db.projects.some((p) => typeof p.quoteSentAt === "string" && p.quoteSentAt !== "");
  const remind = isDesktop && needsBackupReminder(db, Date.now());
  const open = (id: string) => openProject(go, id);
  // The work space chosen to open straight away, once per run.
  useEffect(() => {
    const ws = startingWorkspace();
    if (ws) go({ page: WORKSPACE_PAGE, ws });
  }, [go]);

  return (
    <section className="home">
      <h1>{translate("بريسوتان للشركات")}</h1>
      <WorkspaceChooser go={go} />
      {db.settings.welcomeDone !== true && real.length === 0 && (
        <div className="note welcome-note">
          <span>{translate("أهلاً بك. أجب عن سؤال واحد ونبدأ مشروعك الأول.")}</span>
          <button type="button" className="btn primary" onClick={() => go({ page: "welcome" })}>{translate("ابدأ")}</button>
        </div>
      )}
      {real.length === 0 && db.projects.length > 0 && (
        <p className="note muted">{translate("المعروض الآن بيانات تجريبية للتعرّف على البرنامج؛ تُحذف من «الإعدادات».")}</p>
      )}
      {remind && <BackupReminder db={db} go={go} label={translate("إلى الإعدادات")} />}
      {last && (
        <p className="resume">
          <span>{translate("تابع من حيث توقفت:")}</span>
          <button type="button" className="btn link" onClick={() => open(last.p!.id)}>{last.p!.name || translate("مشروع بلا اسم")}</button>
          {lastView && VIEW_LABELS[lastView] && <span className="muted">{translate(VIEW_LABELS[lastView]!)}</span>}
          <span className="muted">{ago(last.r.at)}</span>
        </p>
      )}
      <div className="start-actions">
        <button type="button" className="btn primary" onClick={() => showNewProject(go)}>{translate("مشروع جديد")}</button>
        <button type="button" className="btn" disabled={!shellHooks.openProjectFile} onClick={() => void openFile(go, null)}>
          {translate("فتح ملف مشروع")}
        </button>
        <button type="button" className="btn start-estimate" onClick={() => setDialog("estimate")}>
          <strong>{translate("تقدير سريع بالمتر المربع")}</strong>
          <span className="muted">{translate("قبل وجود مخطط: تكلفة تقريبية من المسطحات")}</span>
        </button>
      </div>
      <RecentFiles go={go} limit={5} />
      <StartSteps db={db} go={go} onNewProject={() => showNewProject(go)} />
      {sent && <FollowUpPanel projects={db.projects} totalOf={projectTotal} onFollow={setFollowing} />}
      <ProjectsList db={db} projects={db.projects} sortKey={HOME_SORT_KEY} onOpen={open} home onEdit={setEditing} onFollow={setFollowing} />
      {editing && <NewProjectDialog editing={editing} onClose={() => setEditing(null)} onDone={() => setEditing(null)} />}
      {dialog === "estimate" && (
        <QuickEstimate totalOf={projectTotal} onClose={() => setDialog(null)} onCreated={(p) => { setDialog(null); open(p.id); }} />
      )}
      {following && <FollowUpDialog id={following} onClose={() => setFollowing(null)} />}
    </section>
  );
}

function Projects({ go }: PageProps) {
  const db = useCompany();
  const [following, setFollowing] = useState<string | null>(null);
  const [editing, setEditing] = useState<Project | null>(null);
  return (
    <section className="projects-page">
      <h1>{translate("المشاريع")}</h1>
      <div className="start-actions">
        <button type="button" className="btn primary" onClick={() => showNewProject(go)}>{translate("مشروع جديد")}</button>
        <button type="button" className="btn" disabled={!shellHooks.openProjectFile} onClick={() => void openFile(go, null)}>
          {translate("فتح ملف مشروع")}
        </button>
      </div>
      <RecentFiles go={go} limit={6} />
      <ProjectsList db={db} projects={db.projects} sortKey={PROJECTS_SORT_KEY} onOpen={(id) => openProject(go, id)}
        onEdit={setEditing} onFollow={setFollowing} />
      {editing && <NewProjectDialog editing={editing} onClose={() => setEditing(null)} onDone={() => setEditing(null)} />}
      {following && <FollowUpDialog id={following} onClose={() => setFollowing(null)} />}
    </section>
  );
}

// The backup reminder of the home screens, with its way to the settings' backups.
export function BackupReminder({ db, go, label }: { db: CompanyDb; go: PageProps["go"]; label: string }) {
  return (
    <div className="note warn backup-reminder" role="status">
      <span>{typeof db.settings.lastBackupAt === "string"
        ? translate("مرّ أكثر من ٣٠ يوماً على آخر نسخة احتياطية خارجية. البرنامج يحفظ نسخاً يومية على جهازك، لكن إن تلف الجهاز تضيع معه: صدّر نسخة واحفظها على فلاشة أو في السحابة.")
        : translate("لم تصدّر نسخة احتياطية بعد. البرنامج يحفظ نسخاً يومية على جهازك، لكن إن تلف الجهاز تضيع معه: صدّر نسخة واحفظها على فلاشة أو في السحابة.")}</span>
      <button type="button" className="btn" onClick={() => go({ page: "settings" })}>{label}</button>
    </div>
  );
}

// The new-project dialog wherever it is asked for (the home, Ctrl+N, the new tab button).
let asked: PageProps["go"] | null = null;
let askedIn: WorkspaceKind | undefined;
const askListeners = new Set<() => void>();
export function showNewProject(go: PageProps["go"] | null, workspace?: WorkspaceKind): void {
  asked = go;
  askedIn = workspace;
  askListeners.forEach((l) => l());
}

export function NewProjectHost() {
  const go = useSyncExternalStore((l) => { askListeners.add(l); return () => askListeners.delete(l); }, () => asked);
  const loaded = useSyncExternalStore(subscribe, isLoaded);
  if (!go || !loaded) return null;
  return (
    <NewProjectDialog workspace={askedIn} onClose={() => showNewProject(null)}
      onDone={(c) => { showNewProject(null); void afterCreate(go, c).catch((f) => inform(errorMessage(f))); }} />
  );
}
