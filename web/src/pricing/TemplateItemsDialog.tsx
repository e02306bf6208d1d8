// "أضف بنود قالب": one of the company's or the built-in BOQ templates, its items appended to the bill
// as new lines with their quantities to come.

import { Dialog } from "./Dialog";
import type { Settings } from "../data/model";
import { readyTemplates, templateLines, type Template } from "../home/templates";
import { BUILT_IN_TEMPLATES } from "../home/builtInTemplates";
import { changeProject } from "./boqStore";
import type { Line, Project } from "./model";
import type { Translate } from "./external";

export function appendTemplate(project: Project, template: Template): Project {
  return { ...project, lines: [...project.lines, ...(templateLines(template) as unknown as Line[])] };
}

export function TemplateItemsDialog({ projectId, settings, onClose, t }: { projectId: string; settings: Settings; onClose: () => void; t: Translate }) {
  const list = readyTemplates(settings, BUILT_IN_TEMPLATES);
  return (
    <Dialog title={t("أضف بنود قالب")} onClose={onClose} t={t} className="template-items">
      {list.length === 0 ? (
        <p>{t("لا قوالب بعد.")}</p>
      ) : (
        <ul className="template-list">
          {list.map((tpl) => (
            <li key={tpl.id}>
              <button
                type="button"
                onClick={() => {
                  changeProject(projectId, (p) => appendTemplate(p, tpl));
                  onClose();
                }}
              >
                {tpl.custom ? tpl.title : t(tpl.title)}
              </button>{" "}
              <span className="muted">{t("{n} بنداً", { n: tpl.items.length })}</span>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}
