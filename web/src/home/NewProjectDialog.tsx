// The new-project dialog (also edits a project's name, client and city): kind, start choice, name
// and client, with a new client made inline.
import { useState } from "react";
import { saveParty } from "../data/actions/library";
import { saveProject } from "../data/actions/lines";
import { current } from "../data/store";
import { newId, nowIso, type Project } from "../data/model";
import { textKey, translate } from "../i18n";
import { Field, Modal } from "../shell/widgets";
import { customTemplates, templateLines } from "./templates";
import type { WorkspaceKind } from "./workspaces";

export type StartChoice = "empty" | "drawing" | "boq" | "folder" | "template";

const CHOICES: Array<[StartChoice, string, string]> = [
  ["empty", textKey("مشروع فارغ"), textKey("ابدأ وأضف الملفات لاحقاً")],
  ["drawing", textKey("من مخطط"), textKey("احصره بنفسك أو بالذكاء الاصطناعي، PDF أو DWG")],
  ["boq", textKey("من جدول كميات"), textKey("ملف Excel أو CSV أو PDF من العميل")],
  ["folder", textKey("من مجلد المشروع"), textKey("اربط مجلد المناقصة بمخططاته وجداوله وملفاته")],
  ["template", textKey("من قالب الشركة"), textKey("بنود جاهزة، تُدخل الكميات فقط")],
];
const NEW_CLIENT = "__new";

export interface Created {
  project: Project;
  start: StartChoice;
  // False when the name was left empty: the project takes the chosen file's name.
  named: boolean;
  workspace?: WorkspaceKind;
}

export function NewProjectDialog({ editing, workspace, onDone, onClose }: {
  editing?: Project;
  // The work space the dialog was opened from: no design projects from the take-off one; a project
  // made for pricing has its quantities handed over already.
  workspace?: WorkspaceKind;
  onDone: (created: Created) => void;
  onClose: () => void;
}) {
  const db = current();
  const templates = customTemplates(db.settings);
  const [kind, setKind] = useState<"execution" | "design">(editing?.kind === "design" ? "design" : "execution");
  const [start, setStart] = useState<StartChoice>("empty");
  const [templateId, setTemplateId] = useState(templates[0]?.id ?? "");
  const [name, setName] = useState(editing?.name ?? "");
  const [city, setCity] = useState(editing?.city ?? db.settings.city ?? "");
  const [clientId, setClientId] = useState(editing?.clientId ?? "");
  const [newClient, setNewClient] = useState({ name: "", phone: "" });
  const [error, setError] = useState<string | null>(null);
  const clients = db.parties.filter((p) => p.kind === "client");
  const fileStart = !editing && kind === "execution" && (start === "drawing" || start === "boq" || start === "folder");
  const choices = CHOICES.filter(([c]) => c !== "template" || templates.length > 0);

  const addClient = () => {
    const n = newClient.name.trim();
    if (!n) return;
    const id = newId();
    saveParty({ id, kind: "client", name: n, phone: newClient.phone.trim(), city: city.trim(), contactPerson: "", email: "", notes: "", createdAt: nowIso() });
    setClientId(id);
    setNewClient({ name: "", phone: "" });
  };

  const submit = () => {
    const typed = name.trim();
    const client = clientId === NEW_CLIENT ? "" : clientId;
    if (!typed && !fileStart) {
      setError(translate("اكتب اسم المشروع."));
      return;
    }
    if (editing) {
      saveProject({ ...editing, name: typed, city: city.trim(), clientId: client || undefined });
      onDone({ project: editing, start: "empty", named: true });
      return;
    }
    const template = kind === "execution" && start === "template" ? templates.find((t) => t.id === templateId) : undefined;
    const project: Project = {
      id: newId(), createdAt: nowIso(), name: typed || translate("مشروع جديد"), city: city.trim(), status: "draft",
      builtUpArea: 0, overheadPct: null, contingencyPct: null, profitPct: null,
      lines: template ? templateLines(template) : [],
      ...(client ? { clientId: client } : {}),
      ...(kind === "design" ? { kind: "design" } : {}),
      ...(workspace === "pricing" && kind !== "design" ? { qtyStage: { status: "ready" as const, version: 1, handedAt: nowIso() } } : {}),
    };
    saveProject(project);
    onDone({ project, start: kind === "design" ? "empty" : start, named: typed !== "", workspace });
  };

  return (
    <Modal title={editing ? translate("بيانات المشروع") : translate("مشروع جديد")} onClose={onClose}
      footer={<>
        <button type="button" className="btn primary" onClick={submit}>{editing ? translate("احفظ") : fileStart && start === "folder" ? translate("أنشئ واختر المجلد") : translate("أنشئ المشروع")}</button>
        <button type="button" className="btn" onClick={onClose}>{translate("إلغاء")}</button>
      </>}>
      <form className="new-project" onSubmit={(e) => { e.preventDefault(); submit(); }}>
        {!editing && workspace !== "takeoff" && (
          <div role="radiogroup" aria-label={translate("نوع المشروع")} className="kind-choice">
            <label><input type="radio" name="kind" checked={kind === "execution"} onChange={() => setKind("execution")} /> {translate("تنفيذ")}</label>
            <label><input type="radio" name="kind" checked={kind === "design"} onChange={() => setKind("design")} /> {translate("تصميم")}</label>
          </div>
        )}
        {!editing && kind === "execution" && (
          <div role="radiogroup" aria-label={translate("ابدأ من")} className="start-cards">
            {choices.map(([c, title, note]) => (
              <label key={c} className={"start-card" + (start === c ? " on" : "")}>
                <input type="radio" name="start" value={c} checked={start === c} onChange={() => setStart(c)} />
                <strong>{translate(title)}</strong>
                <span className="muted">{translate(note)}</span>
              </label>
            ))}
          </div>
        )}
        {!editing && kind === "execution" && start === "template" && (
          <div className="template-list" role="radiogroup" aria-label={translate("قوالب الشركة")}>
            {templates.map((t) => (
              <label key={t.id}>
                <input type="radio" name="template" checked={templateId === t.id} onChange={() => setTemplateId(t.id)} />
                {t.title} <span className="muted">{translate("{n} بنداً", { n: t.items.length })}</span>
              </label>
            ))}
          </div>
        )}
        <Field label={translate("اسم المشروع")} htmlFor="np-name">
          <input id="np-name" className="input" value={name} autoFocus
            placeholder={fileStart ? translate("اختياري: يُسمّى باسم الملف") : translate("مثل: فيلا أبو خالد - الملقا")}
            onChange={(e) => { setName(e.target.value); setError(null); }} />
        </Field>
        {error && <p className="error" role="alert">{error}</p>}
        <Field label={translate("المدينة")} htmlFor="np-city">
          <input id="np-city" className="input" value={city} onChange={(e) => setCity(e.target.value)} />
        </Field>
        <Field label={translate("العميل")} htmlFor="np-client">
          <select id="np-client" className="input" value={clientId} onChange={(e) => setClientId(e.target.value)}>
            <option value="">{translate("بلا عميل")}</option>
            {clients.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}
            <option value={NEW_CLIENT}>{translate("+ عميل جديد…")}</option>
          </select>
        </Field>
        {clientId === NEW_CLIENT && (
          <div className="new-client" onKeyDown={(e) => { if (e.key === "Enter") { e.preventDefault(); addClient(); } }}>
            <input className="input" aria-label={translate("اسم العميل")} placeholder={translate("اسم العميل")} value={newClient.name}
              onChange={(e) => setNewClient({ ...newClient, name: e.target.value })} />
            <input className="input" aria-label={translate("الجوال (اختياري)")} placeholder={translate("الجوال (اختياري)")} value={newClient.phone}
              onChange={(e) => setNewClient({ ...newClient, phone: e.target.value })} />
            <button type="button" className="btn" onClick={addClient}>{translate("أضف")}</button>
          </div>
        )}
      </form>
    </Modal>
  );
}
