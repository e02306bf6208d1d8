// The getting-started panel of the home screen.
import { saveSettings } from "../data/actions/library";
import { current } from "../data/store";
import type { CompanyDb } from "../data/model";
import { translate } from "../i18n";
import type { Route } from "../shell/routes";
import { createdMs } from "./projectList";
import { startSteps, type StepId } from "./startSteps";

export function StartSteps({ db, go, onNewProject }: { db: CompanyDb; go: (r: Route) => void; onNewProject: () => void }) {
  const steps = startSteps(db);
  const done = steps.filter((s) => s.done).length;
  if (db.settings.startGuideHidden === true || done === steps.length) return null;
  const next = steps.find((s) => !s.done)?.id;
  const newest = db.projects.filter((p) => p.isSample !== true).sort((a, b) => createdMs(b) - createdMs(a))[0];
  const act = (id: StepId) => {
    if (id === "project") return onNewProject();
    if (id === "company") return go({ page: "settings" });
    if (!newest) return onNewProject();
    go({ page: "project", id: newest.id, ...(id === "quote" ? { view: "quote" } : {}) });
  };
  return (
    <section className="panel start-steps" aria-label={translate("خطوات البداية")}>
      <p className="panel-title">{translate("خطوات البداية")} <span className="muted num">{translate("{n} من {m}", { n: done, m: steps.length })}</span></p>
      <progress max={steps.length} value={done} />
      <ol>
        {steps.map((s) => (
          <li key={s.id} className={(s.done ? "done" : "") + (s.id === next ? " next" : "")}>
            <span aria-hidden="true">{s.done ? "✓" : "○"}</span>
            <button type="button" className="btn link" onClick={() => act(s.id)}>{translate(s.label)}</button>
            {s.id === next && <span className="badge">{translate("التالية")}</span>}
          </li>
        ))}
      </ol>
      <button type="button" className="btn" onClick={() => saveSettings({ ...current().settings, startGuideHidden: true })}>
        {translate("أخفِ هذه الخطوات")}
      </button>
    </section>
  );
}
