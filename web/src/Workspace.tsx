// The signed-in workspace: the shell with its pages and the screens' places in the program. The first screen
// (the sign-in check) does not show it, so it is a chunk of its own, loaded as soon as that screen is up.
import { useEffect, useState } from "react";
// The workspace screens' English first, before any of their modules runs.
import "./i18n/workspaceTexts";
import { translate } from "./i18n";
import { api, errorMessage, type AppInfo } from "./shell/api";
import { inform } from "./shell/dialogs";
import { registerPage, pageFor } from "./shell/pages";
import { noProjects, type ShellProjects } from "./shell/projects";
import { Shell } from "./shell/Shell";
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

// The workspace is shown only inside a signed-in account, after its company data was selected, so
// the company store is loaded here and not before.
export function Workspace({ onMounted, load }: { onMounted?: () => void; load: () => Promise<ShellProjects> }) {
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

