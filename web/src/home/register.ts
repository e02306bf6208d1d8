// The projects screens' place in the program: the home and projects pages, the new-project dialog
// and the search palette. Imported once at start.
import { createElement, Fragment } from "react";
import "./home.css";
import { registerPage, setShellHooks, type PageProps } from "../shell/pages";
import { HomePage, NewProjectHost, ProjectsPage, showNewProject } from "./HomePage";
import { PaletteHost, togglePalette } from "./Palette";
import { SaveTemplateHost, askSaveTemplate } from "./SaveTemplate";
import { WelcomePage } from "./Welcome";
import { WORKSPACE_PAGE, WorkspacePage } from "./Workspace";

function Overlays(props: PageProps) {
  return createElement(Fragment, null, createElement(PaletteHost, props), createElement(NewProjectHost), createElement(SaveTemplateHost));
}

registerPage("dashboard", HomePage);
registerPage("projects", ProjectsPage);
registerPage("welcome", WelcomePage);
registerPage(WORKSPACE_PAGE, WorkspacePage);
setShellHooks({ newProject: (go) => showNewProject(go), togglePalette, overlay: Overlays, saveAsTemplate: askSaveTemplate });
