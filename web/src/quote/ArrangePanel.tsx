// "رتّب ما يظهر للعميل": divisions up and down with their names in the quotation, lines up and down
// inside their division with a show switch. Every change goes through the store's actions.

import type { Line, Project } from "../pricing/model";
import { divisionLabel, tr, type Translate } from "../pricing/external";
import { saveLine, saveProject, stepDivision, stepLine } from "../data/actions";
import type { Line as StoredLine, Project as StoredProject } from "../data/model";
import { arrangement, withDivisionLabel, withLineShown } from "./arrange";

export interface ArrangeActions {
  saveProject(p: Project): void;
  saveLine(projectId: string, line: Line): void;
  stepLine(projectId: string, id: string, step: number): void;
  /** Steps a division within the order shown. */
  stepDivision(projectId: string, id: string, step: number, order: readonly string[]): void;
}

const storeActions: ArrangeActions = {
  saveProject: (p) => saveProject(p as unknown as StoredProject),
  saveLine: (id, l) => saveLine(id, l as unknown as StoredLine),
  stepLine,
  stepDivision,
};

export function ArrangePanel({ project, actions = storeActions, t = tr }: { project: Project; actions?: ArrangeActions; t?: Translate }) {
  const { divisions, hidden } = arrangement(project);
  const order = divisions.map((d) => d.id);
  return (
    <section className="arrange">
      <h3>{t("رتّب ما يظهر للعميل")}</h3>
      {hidden > 0 && <p className="note">{t("مخفي عن العميل وسعره داخل في بند ظاهر: {n} بنداً.", { n: hidden })}</p>}
      {divisions.map((d, di) => (
        <div key={d.id} className="arrange-division">
          <div className="row">
            <button type="button" aria-label={t("قدّم القسم")} disabled={di === 0} onClick={() => actions.stepDivision(project.id, d.id, -1, order)}>▲</button>
            <button type="button" aria-label={t("أخّر القسم")} disabled={di === divisions.length - 1} onClick={() => actions.stepDivision(project.id, d.id, 1, order)}>▼</button>
            <label>
              {t("اسم القسم في العرض")}
              <input
                key={`${d.id}:${d.label}`}
                defaultValue={d.label}
                placeholder={divisionLabel(d.id, t)}
                onBlur={(e) => {
                  if (e.currentTarget.value.trim() !== d.label.trim()) actions.saveProject(withDivisionLabel(project, d.id, e.currentTarget.value));
                }}
              />
            </label>
          </div>
          <ul>
            {d.lines.map((a) => (
              <li key={a.line.id} className={a.hidden ? "hidden-line" : undefined}>
                <button type="button" aria-label={t("انقل لأعلى")} disabled={a.first} onClick={() => actions.stepLine(project.id, a.line.id, -1)}>▲</button>
                <button type="button" aria-label={t("انقل لأسفل")} disabled={a.last} onClick={() => actions.stepLine(project.id, a.line.id, 1)}>▼</button>
                <label>
                  <input type="checkbox" checked={!a.hidden} disabled={a.locked} onChange={(e) => actions.saveLine(project.id, withLineShown(a.line, e.currentTarget.checked))} />
                  {a.line.description}
                </label>
                {a.foldsInto && <span className="note">{a.foldsInto === "previous" ? t("سعره يُضاف إلى البند الظاهر قبله.") : t("سعره يُضاف إلى البند الظاهر بعده.")}</span>}
              </li>
            ))}
          </ul>
        </div>
      ))}
    </section>
  );
}
