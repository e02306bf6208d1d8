// Opening and starting projects from the home screens: the recently-opened record, the file a
// drawing or BOQ start asks for at once, and the route it opens at.
import { saveProject } from "../data/actions/lines";
import { current } from "../data/store";
import type { Project } from "../data/model";
import { projectTotals } from "../pricing/totals";
import type { Project as PricedProject, Settings as PricedSettings } from "../pricing/model";
import { api } from "../shell/api";
import type { FileEntry } from "../shell/api/types";
import type { Route } from "../shell/routes";
import { linkFolder } from "../tender/projectFolders";
import { TENDER_IMPORT_PAGE } from "../tender/register";
import { recordOpened } from "./prefs";
import type { Created } from "./NewProjectDialog";

type Go = (route: Route) => void;

export const DRAWING_EXTENSIONS = [".pdf", ".dwg", ".dxf"];
export const BOQ_EXTENSIONS = [".xlsx", ".xls", ".ods", ".csv", ".pdf"];

export function openProject(go: Go, id: string, route: Route = { page: "project", id }): void {
  recordOpened(id);
  go(route);
}

export function keepExtensions(files: readonly FileEntry[], extensions: readonly string[]): FileEntry[] {
  return files.filter((f) => extensions.some((e) => f.name.toLowerCase().endsWith(e)));
}

/** The project's name from a file: no extension, "_" as blanks. */
export function nameFromFile(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot > 0 ? name.slice(0, dot) : name).replace(/_/g, " ").replace(/\s+/g, " ").trim();
}

/** After the dialog: a drawing or BOQ start asks for its file at once and opens at that step. */
export async function afterCreate(
  go: Go, created: Created, pick: () => Promise<FileEntry[]> = () => api.pickFiles(),
  link: (p: Project) => Promise<{ name: string } | null> = linkFolder,
): Promise<void> {
  const { project, start } = created;
  if (start === "folder") {
    // The folder dialog at once; the project opens on its linked folder, named after it when unnamed.
    const listing = await link(project);
    if (!listing) return openProject(go, project.id);
    const p = current().projects.find((x) => x.id === project.id);
    if (p && !created.named && listing.name) saveProject({ ...p, name: listing.name });
    return openProject(go, project.id, { page: TENDER_IMPORT_PAGE, projectId: project.id });
  }
  if (start !== "drawing" && start !== "boq") {
    return openProject(go, project.id, created.workspace === "takeoff" ? { page: "takeoff", projectId: project.id } : undefined);
  }
  const files = keepExtensions(await pick(), start === "drawing" ? DRAWING_EXTENSIONS : BOQ_EXTENSIONS);
  const file = files[0];
  if (!file) return openProject(go, project.id);
  if (!created.named) {
    const p = current().projects.find((x) => x.id === project.id);
    if (p) saveProject({ ...p, name: nameFromFile(file.name) || p.name });
  }
  openProject(go, project.id, start === "drawing"
    ? { page: "takeoff", projectId: project.id, file }
    : { page: "import", projectId: project.id, file });
}

/** A project's total with tax, as the pricing computes it. */
export function projectTotal(p: Project): number {
  return projectTotals(p as unknown as PricedProject, current().settings as unknown as PricedSettings).total;
}
