// The application root: the shell with its dialog host, saved notice and tooltip layer.
import { Component, useEffect, useState, type ReactNode } from "react";
import { translate } from "./i18n";
import { api, errorMessage, type AppInfo } from "./shell/api";
import { loadCompany } from "./shell/company";
import { DialogHost } from "./shell/DialogHost";
import { inform } from "./shell/dialogs";
import { registerPage, pageFor } from "./shell/pages";
import { noProjects, type ShellProjects } from "./shell/projects";
import { SavedNotice } from "./shell/SavedNotice";
import { Shell } from "./shell/Shell";
import { TooltipLayer } from "./shell/tips/TooltipLayer";
// The shell's menu opens and saves project files; pricing registers its store rules and the project page;
// help takes over the help button.
import "./project/register";
import "./pricing/register";
// The home, projects and settings screens.
import "./home/register";
import "./settings/register";
import "./help/register";
// The take-off page.
import "./takeoff/register";
// The analyze screen.
import "./analysis/register";
import { AccountProvider } from "./account/AccountProvider";
import "./account/register";
// The tender registers its import screen.
import "./tender/register";
// Supplier price imports, quotation requests and contractors' replies register their screens.
import "./suppliers/register";
// The price library and the party lists register their pages.
import "./library/register";
import "./parties/register";

// The home screen until the projects screens register theirs.
function Home() {
  return (
    <section className="home">
      <h1>{translate("بريسوتان للشركات")}</h1>
    </section>
  );
}
for (const page of ["dashboard", "projects"]) if (!pageFor(page)) registerPage(page, Home);

class MountGuard extends Component<{ children: ReactNode }, { error: unknown }> {
  state = { error: null as unknown };
  static getDerivedStateFromError(error: unknown) {
    return { error };
  }
  render() {
    if (this.state.error === null) return this.props.children;
    const text = this.state.error instanceof Error ? this.state.error.message : String(this.state.error);
    return (
      <div className="mount-error" role="alert">
        <h2>{translate("تعذّر عرض الواجهة")}</h2>
        <pre>{text}</pre>
      </div>
    );
  }
}

// The workspace is shown only inside a signed-in account, after its company data was selected, so
// the company store is loaded here and not before.
function Workspace({ onMounted, load }: { onMounted?: () => void; load: () => Promise<ShellProjects> }) {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [projects, setProjects] = useState<ShellProjects>(noProjects);

  // Ready once the company data is in (or could not be read, which the user is told).
  useEffect(() => {
    let live = true;
    load().then(
      (p) => { if (live) setProjects(p); },
      (failure) => { void inform(errorMessage(failure), translate("تعذّر تحميل بيانات الشركة")); },
    ).finally(() => { if (live) onMounted?.(); });
    return () => {
      live = false;
    };
  }, [load, onMounted]);

  useEffect(() => {
    let live = true;
    api.info().then(
      (answer) => live && setInfo(answer),
      (failure) => live && setError(errorMessage(failure)),
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <>
      <Shell projects={projects} version={info?.version} preview={api.mock} />
      {error && <p className="error" role="alert">{error}</p>}
    </>
  );
}

export function App({ onMounted, load = loadCompany }: { onMounted?: () => void; load?: () => Promise<ShellProjects> }) {
  return (
    <MountGuard>
      <AccountProvider onShown={onMounted}>
        <Workspace onMounted={onMounted} load={load} />
      </AccountProvider>
      <DialogHost />
      <SavedNotice />
      <TooltipLayer />
    </MountGuard>
  );
}
