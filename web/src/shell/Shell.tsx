// The page's frame: tabs and back, the File menu, shortcuts, the current page, the status bar, and
// the close flow with the unsaved-work guard.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { getLanguage, setLanguage, translate, useLanguage } from "../i18n";
import { channel, errorMessage, isDesktop, listen } from "./api";
import { entryOf } from "./api/entries";
import { findBridge } from "./api/transport";
import { createCloseFlow, hasLeaveGuards, mayLeave, registerUnsavedWorkGuard, type ExitChoice } from "./closeFlow";
import { choose, inform } from "./dialogs";
import { pageFor, PRINT_EVENT, SAVE_PROJECT_EVENT, shellHooks } from "./pages";
import { FLUSH_EVENT, noProjects, type ShellProjects } from "./projects";
import {
  ANALYSIS_PAGE, HOME, back as backNav, closeTab as closeTabNav, initialNav, navigate, projectOf, resolveRoute,
  routeKey, screenKey, stepTab, tabClick, type NavState, type Route,
} from "./routes";
import { shortcutOf } from "./shortcuts";
import { analysis } from "./status";
import { RunFloat } from "../plans/reader/RunFloat";
import { UpdateBanner, UpdatePill } from "../update/UpdateNotice";
import { WhatsNew } from "../update/WhatsNew";
import { StatusBar } from "./StatusBar";
import { DropMenu } from "./widgets";

export { PRINT_EVENT };
export const BACK_EVENT = "brs-back";
const SAVED_MARK_MS = 2500;
// Ctrl+1 to Ctrl+3: the project's views (quantities, pricing, quotation); Ctrl+4: its take-off workspace.
const STAGE_ROUTES: ReadonlyArray<(id: string) => Route> = [
  (id) => ({ page: "project", id, view: "qty" }),
  (id) => ({ page: "project", id, view: "price" }),
  (id) => ({ page: "project", id, view: "quote" }),
  (id) => ({ page: "takeoff", projectId: id }),
];

const wait = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));
const isMac = () => typeof navigator !== "undefined" && /Mac/i.test(navigator.platform ?? "");

function useToast(): [string | null, (text: string) => void] {
  // Each notice is its own object, so the same text shown again restarts its time.
  const [shown, setShown] = useState<{ text: string } | null>(null);
  useEffect(() => {
    if (shown === null) return;
    const t = setTimeout(() => setShown(null), 3000);
    return () => clearTimeout(t);
  }, [shown]);
  return [shown?.text ?? null, useCallback((text: string) => setShown({ text }), [])];
}

export function Shell({ projects, version, preview }: { projects: ShellProjects; version?: string; preview?: boolean }) {
  const lang = useLanguage();
  useEffect(() => {
    document.title = translate("بريسوتان للشركات");
  }, [lang]);
  const [nav, setNav] = useState<NavState>(initialNav);
  const navRef = useRef(nav);
  navRef.current = nav;
  const [savedId, setSavedId] = useState<string | null>(null);
  const [toast, showToast] = useToast();
  const main = useRef<HTMLElement>(null);
  const scrolls = useRef(new Map<string, number>());
  const restore = useRef<{ key: string; top: number } | null>(null);
  useSyncExternalStore(projects.subscribe, projects.revision, projects.revision);
  // Navigation started before the company store arrived (the handed-over file) ends with the store's
  // projects: the tab's copy is taken at once, so a change made right after it opens counts.
  const projectsRef = useRef(projects);
  projectsRef.current = projects;

  const show = useCallback((next: NavState, keepScroll: boolean) => {
    const before = navRef.current;
    if (main.current) scrolls.current.set(routeKey(before.route), main.current.scrollTop);
    const key = routeKey(next.route);
    restore.current = { key, top: keepScroll ? scrolls.current.get(key) ?? 0 : 0 };
    const p = projectOf(next.route);
    if (p) projectsRef.current.opened(p);
    navRef.current = next;
    setNav(next);
  }, [projects]);

  // Leaving a screen that guards its work waits for its answer; a second request meanwhile is dropped.
  const leaving = useRef(false);
  const leave = useCallback((to: Route, then: () => void) => {
    if (!hasLeaveGuards() || routeKey(to) === routeKey(navRef.current.route)) return then();
    if (leaving.current) return;
    leaving.current = true;
    void mayLeave().then((ok) => { if (ok) then(); }, () => undefined).finally(() => { leaving.current = false; });
  }, []);

  const go = useCallback((route: Route) => {
    const target = resolveRoute(navRef.current, route, (id) => projectsRef.current.defaultView(id));
    leave(target, () => {
      const state = navRef.current;
      const p = projectOf(target);
      // Returning to a project's last route puts it back where it was scrolled.
      const returning = p !== null && state.lastRoute[p] !== undefined && routeKey(state.lastRoute[p]) === routeKey(target);
      show(navigate(state, target), returning);
    });
  }, [projects, show, leave]);

  const goBack = useCallback(() => {
    const e = new Event(BACK_EVENT, { cancelable: true });
    if (!window.dispatchEvent(e)) return;
    const state = navRef.current;
    if (state.history.length === 0) return;
    leave(state.history[state.history.length - 1], () => {
      if (navRef.current.history.length > 0) show(backNav(navRef.current), true);
    });
  }, [show, leave]);

  // Scroll: applied after two frames and checked again after 150 ms (late content moves it).
  useEffect(() => {
    const r = restore.current;
    if (!r || r.key !== routeKey(nav.route)) return;
    const put = () => { if (main.current) main.current.scrollTop = r.top; };
    let f2 = 0;
    const f1 = requestAnimationFrame(() => { f2 = requestAnimationFrame(put); });
    const t = setTimeout(() => { if (main.current && main.current.scrollTop !== r.top) put(); }, 150);
    return () => { cancelAnimationFrame(f1); cancelAnimationFrame(f2); clearTimeout(t); };
  }, [nav.route]);

  // A tab opened before the company store was in (the file handed over at start) counts its changes
  // from the moment the store arrives; `opened` keeps the copy of a tab that already has one.
  useEffect(() => {
    for (const id of nav.tabs) projects.opened(id);
  }, [projects, nav.tabs]);

  // A tab whose project was deleted closes by itself.
  useEffect(() => {
    const gone = nav.tabs.filter((id) => projects.name(id) === null);
    if (gone.length) show(gone.reduce(closeTabNav, navRef.current), false);
  });

  const saveCurrent = useCallback(async () => {
    const id = navRef.current.current;
    if (!id || projectOf(navRef.current.route) !== id) return;
    window.dispatchEvent(new Event(FLUSH_EVENT));
    await wait(80);
    try {
      await projects.save(id);
      setSavedId(id);
      setTimeout(() => setSavedId((s) => (s === id ? null : s)), SAVED_MARK_MS);
    } catch (failure) {
      await inform(errorMessage(failure), translate("تعذّر الحفظ"));
    }
  }, [projects]);

  const closeProject = useCallback(async (id: string) => {
    if (projectOf(navRef.current.route) === id && hasLeaveGuards() && !(await mayLeave())) return;
    if (projects.changed(id)) {
      const answer = await choose("", translate("حفظ التغييرات في «{n}»؟", { n: projects.name(id) ?? "" }), [
        { label: translate("احفظ"), value: "save" },
        { label: translate("لا تحفظ"), value: "discard", danger: true },
        { label: translate("إلغاء"), value: "cancel" },
      ]);
      if (answer === null || answer === "cancel") return;
      try {
        if (answer === "save") await projects.save(id);
        else await projects.discard(id);
      } catch (failure) {
        await inform(errorMessage(failure), translate("تعذّر الحفظ"));
        return;
      }
    }
    show(closeTabNav(navRef.current, id), true);
  }, [projects, show]);

  const openFile = useCallback(async (entry: Parameters<NonNullable<typeof shellHooks.openProjectFile>>[0]) => {
    if (!shellHooks.openProjectFile) return;
    try {
      const id = await shellHooks.openProjectFile(entry);
      if (id) go({ page: "project", id });
    } catch (failure) {
      await inform(errorMessage(failure));
    }
  }, [go]);

  // The file handed over at start and by a second start, once the company is in: a project opened
  // into the store before its load would be replaced by the loaded data and lost.
  useEffect(() => {
    if (!isDesktop || projects === noProjects) return;
    const take = () => {
      // Without the project-file opener the file stays pending instead of being taken and dropped.
      if (!shellHooks.openProjectFile) return;
      channel.invoke<string | null>("take_open_file").then(
        (path) => { if (typeof path === "string" && path !== "") void openFile(entryOf(path)); },
        () => undefined,
      );
    };
    take();
    return listen("brs-open", take);
  }, [openFile, projects]);

  const flow = useMemo(() => createCloseFlow({
    projects,
    openTabs: () => navRef.current.tabs,
    askExit: async (title, names, several): Promise<ExitChoice> => {
      const answer = await choose(several ? names.join("\n") : "", title, [
        { label: several ? translate("احفظ الكل واخرج") : translate("احفظ واخرج"), value: "save" },
        { label: translate("اخرج دون حفظ"), value: "discard", danger: true },
        { label: translate("إلغاء"), value: "cancel" },
      ]);
      return answer === "save" || answer === "discard" ? answer : "cancel";
    },
    showError: (m) => inform(m, translate("تعذّر الحفظ")),
    wait,
    dispatch: (e) => window.dispatchEvent(new Event(e)),
  }), [projects]);

  useEffect(() => {
    registerUnsavedWorkGuard(flow.mayClose);
    const bridge = findBridge();
    const stop = bridge?.onCloseRequested?.(flow.mayClose);
    return () => {
      registerUnsavedWorkGuard(null);
      stop?.();
    };
  }, [flow]);

  const print = useCallback(() => {
    const e = new CustomEvent(PRINT_EVENT, { cancelable: true, detail: { handled: false } });
    window.dispatchEvent(e);
    if (!e.detail.handled) showToast(translate("لا شيء هنا للطباعة."));
  }, [showToast]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = shortcutOf(e, isMac());
      if (!action) return;
      e.preventDefault();
      const state = navRef.current;
      switch (action.kind) {
        case "nextTab": return go(stepTab(state, 1));
        case "prevTab": return go(stepTab(state, -1));
        case "newProject": return shellHooks.newProject?.(go);
        case "save": return void saveCurrent();
        case "home": return go({ page: "projects" });
        case "closeProject": return void (state.current && projectOf(state.route) && closeProject(state.current));
        case "stage": return void (state.current && go(STAGE_ROUTES[action.n - 1](state.current)));
        case "palette": return shellHooks.togglePalette?.();
        case "print": return print();
        case "back": return goBack();
      }
    };
    const onMouse = (e: MouseEvent) => {
      if (e.button === 3) {
        e.preventDefault();
        goBack();
      }
    };
    const onSave = () => void saveCurrent();
    window.addEventListener("keydown", onKey);
    window.addEventListener("mouseup", onMouse);
    window.addEventListener(SAVE_PROJECT_EVENT, onSave);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mouseup", onMouse);
      window.removeEventListener(SAVE_PROJECT_EVENT, onSave);
    };
  }, [go, goBack, saveCurrent, closeProject, print]);

  // A file dropped outside a drop zone must not be opened by the web view. Drags of the page's own
  // elements (reordering rows) are left to the element that took them.
  useEffect(() => {
    const refuse = (e: DragEvent) => {
      if (e.target instanceof Element && e.target.closest("[data-dropzone]")) return;
      const files = Array.from(e.dataTransfer?.types ?? []).includes("Files");
      if (!files && e.defaultPrevented) return;
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = "none";
    };
    window.addEventListener("dragover", refuse);
    window.addEventListener("drop", refuse);
    return () => {
      window.removeEventListener("dragover", refuse);
      window.removeEventListener("drop", refuse);
    };
  }, []);

  const shownProject = projectOf(nav.route);
  const Page = pageFor(nav.route.page);
  const rtl = getLanguage() === "ar";

  return (
    <div className="shell">
      <header className="topbar">
        <button type="button" className="btn back" aria-label={translate("رجوع")} title={translate("رجوع")}
          disabled={nav.history.length === 0} onClick={goBack}>{rtl ? "→" : "←"}</button>
        <nav className="tabs" role="tablist">
          <button type="button" role="tab" aria-selected={shownProject === null} className="tab home"
            onClick={() => go(HOME)}>{translate("الرئيسية")}</button>
          {nav.tabs.map((id) => (
            <span key={id} role="tab" aria-selected={shownProject === id} className={"tab" + (shownProject === id ? " on" : "")}>
              <button type="button" className="tab-name" onClick={() => go(tabClick(nav, id))}>
                {projects.name(id) || translate("مشروع بلا اسم")}
                {projects.changed(id) && <span className="dirty" title={translate("تعديلات بعد آخر حفظ (Ctrl+S للحفظ)")}>●</span>}
                {savedId === id && <span className="saved-mark">{translate("حُفظ")}</span>}
              </button>
              <button type="button" className="tab-x" aria-label={translate("أغلق المشروع")} onClick={() => void closeProject(id)}>✕</button>
            </span>
          ))}
          <button type="button" className="tab new" aria-label={translate("مشروع جديد")} title={translate("مشروع جديد")}
            disabled={!shellHooks.newProject} onClick={() => shellHooks.newProject?.(go)}>+</button>
        </nav>
        <DropMenu label={translate("ملف")} title={translate("قائمة الملف")}>
          <MenuItem disabled={!shellHooks.newProject} onClick={() => shellHooks.newProject?.(go)} keys="Ctrl+N">{translate("مشروع جديد")}</MenuItem>
          <MenuItem onClick={() => go({ page: "projects" })} keys="Ctrl+O">{translate("الرئيسية")}</MenuItem>
          <MenuItem disabled={!shellHooks.openProjectFile} onClick={() => void openFile(null)}>{translate("افتح ملف مشروع…")}</MenuItem>
          {shownProject && (
            <>
              <MenuItem onClick={() => void saveCurrent()} keys="Ctrl+S">{translate("احفظ المشروع")}</MenuItem>
              <MenuItem disabled={!shellHooks.saveProjectCopy}
                onClick={() => void shellHooks.saveProjectCopy?.(shownProject)?.catch((f) => inform(errorMessage(f)))}>
                {translate("احفظ نسخة من المشروع (.brs)…")}
              </MenuItem>
              <MenuItem disabled={!shellHooks.saveAsTemplate} onClick={() => shellHooks.saveAsTemplate?.(shownProject)}>
                {translate("احفظ المشروع قالباً للشركة…")}
              </MenuItem>
              <MenuItem onClick={() => void closeProject(shownProject)} keys="Ctrl+W">{translate("أغلق المشروع")}</MenuItem>
            </>
          )}
          <MenuItem onClick={() => go({ page: "account" })}>{translate("الحساب وتسجيل الخروج")}</MenuItem>
        </DropMenu>
        <span className="topbar-gap" />
        <UpdatePill />
        <button type="button" className="btn" disabled={!shellHooks.togglePalette} onClick={() => shellHooks.togglePalette?.()}>{translate("بحث…")}</button>
        <button type="button" className="btn" disabled={!shellHooks.feedback} onClick={() => shellHooks.feedback?.()}>{translate("أرسل ملاحظة")}</button>
        {shellHooks.HelpButton ? <shellHooks.HelpButton screen={screenKey(nav.route)} /> : (
          <button type="button" className="btn" disabled={!shellHooks.help} onClick={() => shellHooks.help?.()}>
            {translate("المساعدة")}
            {(shellHooks.unreadReplies?.() ?? 0) > 0 && <span className="count num">{shellHooks.unreadReplies!()}</span>}
          </button>
        )}
        <button type="button" className="btn lang" data-testid="lang-switch" onClick={() => setLanguage(rtl ? "en" : "ar")}>
          {rtl ? "EN" : "ع"}
        </button>
        {preview && <span className="badge">{translate("وضع المعاينة")}</span>}
        {version && <span className="version num">v<span data-testid="version">{version}</span></span>}
      </header>
      <UpdateBanner />
      <AnalysisNotice shown={nav.route.page === ANALYSIS_PAGE} go={go} />
      <AnalysisRunning shown={nav.route.page === ANALYSIS_PAGE} />
      <main ref={main} className="page">
        {Page ? <Page route={nav.route} go={go} /> : <MissingPage />}
      </main>
      {shellHooks.overlay && <shellHooks.overlay route={nav.route} go={go} />}
      {toast && <div className="toast" role="status">{toast}</div>}
      <StatusBar />
      <WhatsNew />
    </div>
  );
}

function MenuItem({ children, onClick, keys, disabled }: { children: ReactNode; onClick: () => void; keys?: string; disabled?: boolean }) {
  return (
    <button type="button" role="menuitem" className="menu-item" disabled={disabled} onClick={onClick}>
      <span>{children}</span>
      {keys && <kbd className="num">{keys}</kbd>}
    </button>
  );
}

function MissingPage() {
  return <p className="muted">{translate("هذه الشاشة غير متاحة في هذا الإصدار.")}</p>;
}

// While an analysis runs in the background: the floating panel with its stage, times and cancel.
function AnalysisRunning({ shown }: { shown: boolean }) {
  const state = useSyncExternalStore(analysis.subscribe, analysis.get, analysis.get);
  const [seen] = useState(() => Date.now());
  if (shown || !state.running) return null;
  const stage = state.stages > 1 ? { index: state.stage + 1, count: state.stages, label: state.label } : undefined;
  return <RunFloat task={{ title: state.label, stage, status: state.status, startedAt: state.started ?? seen, onCancel: state.cancel }} />;
}

// When a background analysis ends while another page is shown.
function AnalysisNotice({ shown, go }: { shown: boolean; go: (r: Route) => void }) {
  const state = useSyncExternalStore(analysis.subscribe, analysis.get, analysis.get);
  const [closed, setClosed] = useState<unknown>(null);
  if (shown || state.running || !state.done || closed === state.done) return null;
  const failed = "error" in state.done;
  return (
    <div className={"analysis-notice" + (failed ? " failed" : "")} role="status">
      <span>{"ok" in state.done ? state.done.ok : translate("توقف التحليل بخطأ.")}</span>
      <button type="button" className="btn" onClick={() => { setClosed(state.done); go({ page: ANALYSIS_PAGE, restore: true }); }}>
        {translate("افتح النتيجة")}
      </button>
      <button type="button" className="modal-x" aria-label={translate("إغلاق")} onClick={() => setClosed(state.done)}>✕</button>
    </div>
  );
}

