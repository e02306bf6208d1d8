// The quantity-template editor: a thin screen over the template rules.
import { useMemo, useRef, useState } from "react";
import { translate } from "../../i18n";
import type { Language } from "../../shell/errors";
import { BUILTIN_TEMPLATES } from "./builtins";
import { copyTemplate, newCustomTemplate, newField, newOutput } from "./custom";
import {
  FUNCTION_BUTTONS, insertAt, KIND_LABELS, OPERATOR_BUTTONS, PREVIEW_DEFAULTS, readDefault, removeTemplate, replaceTemplate,
} from "./editing";
import {
  checkTemplate, evaluateTemplate, isValidKey, MEASURE_VARIABLES, type MeasureKey, type QtyTemplate, type TemplateKind,
} from "./templates";
import { fill } from "./messages";
import { importedMessage, mergeTemplates, readTemplatesFile, writeTemplatesFile } from "./templatesFile";

export interface TemplateEditorProps {
  lang: Language;
  templates: readonly QtyTemplate[];
  onChange(list: QtyTemplate[]): void;
  initial?: string;
  // Desktop services the dialog leans on: saving a file, picking one to read, asking and telling.
  // The caller names the file (see templatesFileName) and saves it through the save service.
  saveText(text: string): Promise<void>;
  pickText(): Promise<string | null>;
  ask(message: string): Promise<boolean>;
  inform(message: string): void;
  onClose(): void;
}

const NO_TEMPLATES = "لا توجد قوالب مخصّصة للتصدير.";
const EXPORTED = "صُدِّر {n} من القوالب.";
const NOTHING_USABLE = "لا يحوي الملف قوالب صالحة.";
const NOTHING_NEW = "لا جديد في الملف: كل قوالبه موجودة.";
const CONFIRM_IMPORT = "سيُضاف {a} ويُحدَّث {u}. متابعة؟";
const CONFIRM_DELETE = "حذف القالب «{n}»؟";


export function TemplateEditor(props: TemplateEditorProps) {
  const { lang, templates } = props;
  const [selected, setSelected] = useState<string>(props.initial ?? templates[0]?.id ?? BUILTIN_TEMPLATES[0].id);
  const [preview, setPreview] = useState<Record<MeasureKey, number>>({ ...PREVIEW_DEFAULTS });
  const lastFormula = useRef<{ index: number; el: HTMLInputElement } | null>(null);

  const custom = templates.find((t) => t.id === selected);
  const current = custom ?? BUILTIN_TEMPLATES.find((t) => t.id === selected) ?? BUILTIN_TEMPLATES[0];
  const readOnly = !custom;
  const rows = useMemo(() => evaluateTemplate(current, preview), [current, preview]);
  const problems = useMemo(() => checkTemplate(current), [current]);
  const letter = (k: MeasureKey) => MEASURE_VARIABLES.find((v) => v.key === k)![lang === "ar" ? "ar" : "en"];

  const change = (t: QtyTemplate) => props.onChange(replaceTemplate(templates, t));
  const add = (t: QtyTemplate) => {
    props.onChange([...templates, t]);
    setSelected(t.id);
  };

  const insert = (token: string) => {
    const target = lastFormula.current;
    if (!target || readOnly) return;
    const out = current.outs[target.index];
    const el = target.el;
    const r = insertAt(out.f, el.selectionStart ?? out.f.length, el.selectionEnd ?? out.f.length, token);
    change({ ...current, outs: current.outs.map((o, i) => (i === target.index ? { ...o, f: r.text } : o)) });
    requestAnimationFrame(() => {
      el.focus();
      el.setSelectionRange(r.caret, r.caret);
    });
  };

  const exportFile = async () => {
    if (!templates.length) return props.inform(NO_TEMPLATES);
    await props.saveText(writeTemplatesFile(templates));
    props.inform(fill(EXPORTED, { n: templates.length }));
  };

  const importFile = async () => {
    const text = await props.pickText();
    if (text === null) return;
    let incoming: QtyTemplate[];
    try {
      incoming = readTemplatesFile(text);
    } catch (e) {
      return props.inform(e instanceof Error ? e.message : String(e));
    }
    if (!incoming.length) return props.inform(NOTHING_USABLE);
    const merged = mergeTemplates(templates, incoming);
    if (!merged.added && !merged.updated) return props.inform(NOTHING_NEW);
    if (!(await props.ask(fill(CONFIRM_IMPORT, { a: merged.added, u: merged.updated })))) return;
    props.onChange(merged.list);
    props.inform(importedMessage(merged));
  };

  return (
    <div className="brs-template-editor" role="dialog" aria-label={translate("قوالب الكميات")}>
      <nav>
        <TemplateList list={templates} selected={selected} onSelect={setSelected} />
        <button type="button" onClick={() => add(newCustomTemplate(lang))}>{translate("قالب جديد")}</button>
        <TemplateList list={BUILTIN_TEMPLATES} selected={selected} onSelect={setSelected} />
        <button type="button" onClick={exportFile}>{translate("تصدير")}</button>
        <button type="button" onClick={importFile}>{translate("استيراد")}</button>
      </nav>

      <section>
        <header>
          <input aria-label={translate("اسم القالب")} value={current.label} readOnly={readOnly}
            onChange={(e) => change({ ...current, label: e.target.value })} />
          <label>
            {translate("نوع الرسم")}
            <select value={current.kind} disabled={readOnly}
              onChange={(e) => change({ ...current, kind: e.target.value as TemplateKind })}>
              {(Object.keys(KIND_LABELS) as TemplateKind[]).map((k) => <option key={k} value={k}>{KIND_LABELS[k]}</option>)}
            </select>
          </label>
          <button type="button" onClick={() => add(copyTemplate(current))}>{translate("نسخ")}</button>
          {!readOnly && (
            <button type="button" onClick={async () => {
              if (!(await props.ask(fill(CONFIRM_DELETE, { n: current.label })))) return;
              props.onChange(removeTemplate(templates, current.id));
              setSelected(BUILTIN_TEMPLATES[0].id);
            }}>{translate("حذف")}</button>
          )}
        </header>

        <table>
          <thead><tr><th>{translate("المفتاح")}</th><th>{translate("الاسم")}</th><th>{translate("الوحدة")}</th><th>{translate("القيمة الافتراضية")}</th></tr></thead>
          <tbody>
            {current.fields.map((f, i) => {
              const set = (p: Partial<typeof f>) => change({ ...current, fields: current.fields.map((x, k) => (k === i ? { ...x, ...p } : x)) });
              return (
                <tr key={i}>
                  <td><input value={f.k} readOnly={readOnly} aria-invalid={!isValidKey(f.k)} dir="auto" onChange={(e) => set({ k: e.target.value })} /></td>
                  <td><input value={f.label} readOnly={readOnly} onChange={(e) => set({ label: e.target.value })} /></td>
                  <td><input value={f.unit} readOnly={readOnly} onChange={(e) => set({ unit: e.target.value })} /></td>
                  <td><input defaultValue={String(f.def)} readOnly={readOnly} inputMode="decimal"
                    onChange={(e) => { const v = readDefault(e.target.value); if (v !== null) set({ def: v }); }} /></td>
                </tr>
              );
            })}
          </tbody>
        </table>
        {!readOnly && <button type="button" onClick={() => change({ ...current, fields: [...current.fields, newField(current, lang)] })}>{translate("حقل")}</button>}

        {!readOnly && (
          <div className="brs-insert-bar">
            {MEASURE_VARIABLES.filter((v) => v.kinds.includes(current.kind)).map((v) => (
              <button key={v.key} type="button" title={v.label} onMouseDown={(e) => e.preventDefault()} onClick={() => insert(letter(v.key))}>{letter(v.key)}</button>
            ))}
            {[...current.fields.map((f) => f.k), ...current.outs.map((o) => o.k), ...OPERATOR_BUTTONS, ...FUNCTION_BUTTONS].map((t, i) => (
              <button key={`${t}-${i}`} type="button" onMouseDown={(e) => e.preventDefault()} onClick={() => insert(t)}>{t}</button>
            ))}
          </div>
        )}

        <table>
          <thead><tr><th>{translate("المفتاح")}</th><th>{translate("الاسم")}</th><th>{translate("الوحدة")}</th><th>{translate("المعادلة")}</th><th>{translate("مساعد")}</th><th>{translate("المعاينة")}</th></tr></thead>
          <tbody>
            {current.outs.map((o, i) => {
              const row = rows[i];
              const set = (p: Partial<typeof o>) => change({ ...current, outs: current.outs.map((x, k) => (k === i ? { ...x, ...p } : x)) });
              return (
                <tr key={i} aria-invalid={row?.err !== undefined}>
                  <td><input value={o.k} readOnly={readOnly} aria-invalid={!isValidKey(o.k)} dir="auto" onChange={(e) => set({ k: e.target.value })} /></td>
                  <td><input value={o.name} readOnly={readOnly} onChange={(e) => set({ name: e.target.value })} /></td>
                  <td><input value={o.unit} readOnly={readOnly} onChange={(e) => set({ unit: e.target.value })} /></td>
                  <td>
                    <input value={o.f} readOnly={readOnly} dir="ltr" aria-label={translate("المعادلة")}
                      onFocus={(e) => (lastFormula.current = { index: i, el: e.currentTarget })}
                      onChange={(e) => set({ f: e.target.value })} />
                    {row?.err !== undefined && (
                      <div role="alert" dir="ltr">
                        <code>{o.f.slice(0, row.at)}<mark>{o.f.slice(row.at ?? 0, (row.at ?? 0) + 1) || " "}</mark>{o.f.slice((row.at ?? 0) + 1)}</code>
                        <span dir="rtl"> {row.err}</span>
                      </div>
                    )}
                  </td>
                  <td><input type="checkbox" checked={!!o.aux} disabled={readOnly}
                    onChange={(e) => set(e.target.checked ? { aux: true } : { aux: undefined })} /></td>
                  <td>{row?.err === undefined ? `${Math.round(row.qty * 100) / 100} ${o.unit}` : "—"}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
        {!readOnly && <button type="button" onClick={() => change({ ...current, outs: [...current.outs, newOutput(current, lang)] })}>{translate("ناتج")}</button>}

        <fieldset>
          <legend>{translate("قيم المعاينة")}</legend>
          {MEASURE_VARIABLES.filter((v) => v.kinds.includes(current.kind)).map((v) => (
            <label key={v.key}>
              {letter(v.key)} {v.label}
              <input inputMode="decimal" defaultValue={String(preview[v.key])}
                onChange={(e) => { const n = readDefault(e.target.value); if (n !== null) setPreview({ ...preview, [v.key]: n }); }} />
            </label>
          ))}
        </fieldset>
        {problems.length > 0 && <ul className="brs-problems">{problems.map((p, i) => <li key={i}>{p}</li>)}</ul>}
      </section>
      <button type="button" onClick={props.onClose}>{translate("إغلاق")}</button>
    </div>
  );
}

function TemplateList(p: { list: readonly QtyTemplate[]; selected: string; onSelect(id: string): void }) {
  return (
    <ul>
      {p.list.map((t) => (
        <li key={t.id}>
          <button type="button" aria-pressed={t.id === p.selected} onClick={() => p.onSelect(t.id)}>
            {t.label} <small>{KIND_LABELS[t.kind]}</small>
          </button>
        </li>
      ))}
    </ul>
  );
}
