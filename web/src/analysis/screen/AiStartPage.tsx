// The start of an AI take-off on a route of its own: what to read, the recent analysis files, the
// saved analyses and the focus with the project city. A choice opens the analyze screen with it.
import { translate } from "../../i18n";
import { useCompany } from "../../data";
import type { PageProps } from "../../shell/pages";
import { ANALYSIS_PAGE } from "../../shell/routes";
import { StartScreen } from "../../takeoff/aiinputs";
import { recentAnalyses } from "../review/accept";
import { useAnalysisCity } from "./city";

export function AiStartPage({ route, go }: PageProps) {
  const projectId = typeof route.projectId === "string" ? route.projectId : null;
  const db = useCompany();
  const recent = recentAnalyses(db.projects);
  const defaultCity = useAnalysisCity(projectId);
  const at = projectId ? { projectId } : {};
  return (
    <section className="analyze" data-testid="ai-start-page">
      <h1>{translate("حصر بالذكاء الاصطناعي")}</h1>
      <StartScreen defaultCity={defaultCity}
        onChoose={(choice) => go({ page: ANALYSIS_PAGE, ...at, choice })}
        saved={recent.map(({ project: p, analysis: a }) => ({ id: p.id, name: p.name, files: Array.isArray(a.files) ? a.files : [] }))}
        onOpenSaved={(id) => go({ page: ANALYSIS_PAGE, projectId: id, reopen: id })} />
      <button type="button" className="btn" onClick={() => go({ page: ANALYSIS_PAGE, ...at })}>{translate("اختر ملف الرسم مباشرة")}</button>
    </section>
  );
}
