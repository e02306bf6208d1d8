// The shell's "open a project file" and "save a copy of the project" menu entries. The project file's code is
// loaded when one is opened or saved.
import { setShellHooks } from "../shell/pages";

const projectFiles = () => import("./index");

setShellHooks({
  openProjectFile: (entry) => projectFiles().then((m) => m.openProjectFile(m.companyProjectFileDeps(), entry)),
  saveProjectCopy: (projectId) => projectFiles().then((m) => m.saveProjectFile(m.companyProjectFileDeps(), projectId, true)),
});
