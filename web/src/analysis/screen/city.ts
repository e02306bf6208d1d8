// The city sent with an analysis: the one typed on the start screen, else the project's, else the
// company's city setting.
import { useCompany } from "../../data";

export const CITY_MAX = 80;

export function analysisCity(chosen: string | undefined, projectCity: unknown, companyCity: unknown): string {
  const typed = typeof chosen === "string" ? chosen.replace(/\s+/g, " ").trim().slice(0, CITY_MAX) : "";
  return typed || (typeof projectCity === "string" && projectCity) || (typeof companyCity === "string" && companyCity) || "";
}

export function useAnalysisCity(projectId: string | null, chosen?: string): string {
  const db = useCompany();
  const project = projectId ? db.projects.find((p) => p.id === projectId) : undefined;
  return analysisCity(chosen, project?.city, db.settings.city);
}
