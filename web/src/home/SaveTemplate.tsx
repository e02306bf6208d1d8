// Saving a project as one of the company's BOQ templates, from the File menu of the shown project.
import { useState, useSyncExternalStore } from "react";
import { saveSettings } from "../data/actions/library";
import { current, isLoaded } from "../data/store";
import { translate } from "../i18n";
import { inform } from "../shell/dialogs";
import { Field, Modal } from "../shell/widgets";
import { customTemplates, templateOf } from "./templates";

let asked: string | null = null;
const listeners = new Set<() => void>();

export function askSaveTemplate(projectId: string | null): void {
  asked = projectId;
  listeners.forEach((l) => l());
}

export function SaveTemplateHost() {
  const id = useSyncExternalStore((l) => { listeners.add(l); return () => listeners.delete(l); }, () => asked);
  const project = id && isLoaded() ? current().projects.find((p) => p.id === id) : undefined;
  if (!project) return null;
  return <SaveTemplateDialog key={project.id} projectId={project.id} name={project.name} onClose={() => askSaveTemplate(null)} />;
}

function SaveTemplateDialog({ projectId, name, onClose }: { projectId: string; name: string; onClose: () => void }) {
  const [title, setTitle] = useState(name);
  const [error, setError] = useState<string | null>(null);
  const project = current().projects.find((p) => p.id === projectId);
  const count = project ? project.lines.filter((l) => l.suggested !== true).length : 0;
  const save = () => {
    const t = title.trim();
    if (!t) return setError(translate("اكتب اسم القالب."));
    if (!project) return onClose();
    if (count === 0) return setError(translate("لا بنود في المشروع تُحفظ في القالب."));
    const settings = current().settings;
    const template = templateOf(project, t, translate("{n} بنداً", { n: count }));
    saveSettings({ ...settings, customTemplates: [...customTemplates(settings), template] });
    onClose();
    void inform(translate("حُفظ القالب «{t}». تجده في «مشروع جديد» عند البدء «من قالب الشركة».", { t }));
  };
  return (
    <Modal title={translate("احفظ المشروع قالباً للشركة")} onClose={onClose}
      footer={<>
        <button type="button" className="btn primary" onClick={save}>{translate("احفظ القالب")}</button>
        <button type="button" className="btn" onClick={onClose}>{translate("إلغاء")}</button>
      </>}>
      <form onSubmit={(e) => { e.preventDefault(); save(); }}>
        <Field label={translate("اسم القالب")} htmlFor="tpl-title">
          <input id="tpl-title" className="input" value={title} autoFocus onChange={(e) => { setTitle(e.target.value); setError(null); }} />
        </Field>
        <p className="muted">{translate("يحفظ القالب بنود المشروع ({n} بنداً) دون كمياتها وأسعارها.", { n: count })}</p>
        {error && <p className="error" role="alert">{error}</p>}
      </form>
    </Modal>
  );
}
