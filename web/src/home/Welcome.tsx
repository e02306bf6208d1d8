// The welcome flow of a new company: one question, the project's name, the company's name and city,
// and a ready template for those who want their lines prepared.
import { useState } from "react";
import { saveSettings } from "../data/actions/library";
import { saveProject } from "../data/actions/lines";
import { current, useCompany } from "../data/store";
import { newId, nowIso, type Project } from "../data/model";
import { textKey, translate } from "../i18n";
import type { PageProps } from "../shell/pages";
import { Field } from "../shell/widgets";
import { BUILT_IN_TEMPLATES } from "./builtInTemplates";
import { openProject } from "./flow";
import { Loaded } from "./HomePage";
import { readyTemplates, templateLines } from "./templates";

type Choice = "empty" | "drawing" | "boq" | "design" | `t:${string}`;

const CHOICES: Array<[Choice, string]> = [
  ["empty", textKey("مشروع فارغ")],
  ["drawing", textKey("من مخطط")],
  ["boq", textKey("من جدول كميات")],
  ["design", textKey("مشروع تصميم")],
];

export function WelcomePage(props: PageProps) {
  return <Loaded>{() => <Welcome {...props} />}</Loaded>;
}

function Welcome({ go }: PageProps) {
  const db = useCompany();
  const templates = readyTemplates(db.settings, BUILT_IN_TEMPLATES);
  const [choice, setChoice] = useState<Choice>("empty");
  const [name, setName] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [company, setCompany] = useState(db.settings.companyName ?? "");
  const [city, setCity] = useState(db.settings.city ?? "");
  const sample = db.projects.find((p) => p.isSample === true && p.lines.length > 0);

  // The company fields are saved when they lose focus, and only when changed.
  const keep = (fields: { companyName?: string; city?: string }) => {
    const s = current().settings;
    const next = { ...s, ...fields };
    if (next.companyName !== s.companyName || next.city !== s.city) saveSettings(next);
  };
  const finish = () => saveSettings({ ...current().settings, companyName: company.trim() || current().settings.companyName, city: city.trim(), welcomeDone: true });

  const create = () => {
    const typed = name.trim();
    if (!typed) {
      setError(translate("اكتب اسم المشروع."));
      return;
    }
    finish();
    const template = choice.startsWith("t:") ? templates.find((t) => `t:${t.id}` === choice) : undefined;
    const project: Project = {
      id: newId(), createdAt: nowIso(), name: typed, city: city.trim(), status: "draft", builtUpArea: 0,
      overheadPct: null, contingencyPct: null, profitPct: null,
      lines: template ? templateLines(template) : [],
      ...(choice === "design" ? { kind: "design" } : {}),
    };
    saveProject(project);
    if (choice === "boq") openProject(go, project.id, { page: "import", projectId: project.id });
    else openProject(go, project.id, choice === "drawing" ? { page: "project", id: project.id, add: true } : { page: "project", id: project.id });
  };

  return (
    <section className="welcome">
      <h1>{translate("أهلاً بك في بريسوتان")}</h1>
      <h2>{translate("اختر واحداً، ونبدأ مشروعك منه")}</h2>
      <div role="radiogroup" aria-label={translate("ابدأ من")} className="start-cards">
        {CHOICES.map(([c, label]) => (
          <label key={c} className={"start-card" + (choice === c ? " on" : "")}>
            <input type="radio" name="welcome-start" checked={choice === c} onChange={() => setChoice(c)} />
            <strong>{translate(label)}</strong>
          </label>
        ))}
      </div>
      <p>{translate("أو ابدأ من قالب جاهز (بنوده جاهزة، تُدخل الكميات فقط):")}</p>
      <div role="radiogroup" aria-label={translate("القوالب الجاهزة")} className="start-cards">
        {templates.map((t) => (
          <label key={t.id} className={"start-card" + (choice === `t:${t.id}` ? " on" : "")}>
            <input type="radio" name="welcome-start" checked={choice === `t:${t.id}`} onChange={() => setChoice(`t:${t.id}`)} />
            <strong>{t.custom ? t.title : translate(t.title)}</strong>
            <span className="muted">{t.custom ? t.desc : translate(t.desc)}</span>
            <span className="muted">{translate("{n} بنداً", { n: t.items.length })}</span>
          </label>
        ))}
      </div>
      <Field label={translate("اسم المشروع")} htmlFor="wl-name">
        <input id="wl-name" className="input" value={name} placeholder={translate("مثل: فيلا أبو خالد - الملقا")}
          onChange={(e) => { setName(e.target.value); setError(null); }} />
      </Field>
      {error && <p className="error" role="alert">{error}</p>}
      <Field label={translate("اسم الشركة")} htmlFor="wl-company">
        <input id="wl-company" className="input" value={company} onChange={(e) => setCompany(e.target.value)}
          onBlur={() => { if (company.trim()) keep({ companyName: company.trim() }); }} />
      </Field>
      <Field label={translate("المدينة")} htmlFor="wl-city">
        <input id="wl-city" className="input" value={city} onChange={(e) => setCity(e.target.value)} onBlur={() => keep({ city: city.trim() })} />
      </Field>
      <p className="muted">
        <button type="button" className="btn link" onClick={() => go({ page: "settings" })}>
          {translate("الشعار والختم والعملة والضريبة ونسب الربح من «الإعدادات».")}
        </button>
      </p>
      <div className="start-actions">
        <button type="button" className="btn primary" onClick={create}>{translate("أنشئ المشروع")}</button>
        <button type="button" className="btn" onClick={() => { finish(); go({ page: "dashboard" }); }}>{translate("تخطَّ إلى الرئيسية")}</button>
        {sample && <button type="button" className="btn link" onClick={() => openProject(go, sample.id)}>{translate("افتح المشروع التجريبي")}</button>}
      </div>
    </section>
  );
}
