// The material templates editor ("خاص بالشركة"): name, unit, keywords and rows of a template;
// hiding or restoring a built-in one and deleting an own one.

import { useState } from "react";
import { translate } from "../i18n";
import { saveSettings, useCompany } from "../data";
import { Field, Modal } from "../shell/widgets";
import { deleteTemplate, hiddenBuiltins, hideBuiltin, materialTemplates, restoreBuiltin, saveTemplate, BUILTIN_PREFIX, type MaterialTemplate } from "./materialTemplates";

export function MaterialTemplatesDialog({ onClose }: { onClose: () => void }) {
  const db = useCompany();
  const list = materialTemplates(db.settings);
  const [edit, setEdit] = useState<MaterialTemplate | null>(null);
  const builtinId = (t: MaterialTemplate) => (t.builtin ? t.id : t.edited ? t.id.slice(BUILTIN_PREFIX.length) : null);
  const store = (next: Record<string, unknown>) => saveSettings(next as typeof db.settings);
  const newTemplate = (): MaterialTemplate => ({ id: crypto.randomUUID(), label: "", unit: "م²", keywords: "", rows: [{ name: "", unit: "", per: 1 }], builtin: false, edited: false });
  return (
    <Modal title={translate("قوالب المواد")} onClose={onClose} wide>
      <div className="split">
        <ul className="list">
          {list.map((t) => (
            <li key={t.id}><button type="button" className={"link" + (edit?.id === t.id ? " on" : "")} onClick={() => setEdit({ ...t, rows: t.rows.map((r) => ({ ...r })) })}>
              {translate(t.label) || "—"}{!t.builtin && !t.edited ? ` (${translate("خاص بالشركة")})` : ""}
            </button></li>
          ))}
          <li><button type="button" className="btn" onClick={() => setEdit(newTemplate())}>{translate("قالب جديد")}</button></li>
          {hiddenBuiltins(db.settings).map((t) => (
            <li key={t.id} className="muted">{translate(t.label)} <button type="button" className="link" onClick={() => store(restoreBuiltin(db.settings, t.id.slice(BUILTIN_PREFIX.length)))}>{translate("استعد الأصل")}</button></li>
          ))}
        </ul>
        {edit && (
          <div className="editor">
            <Field label={translate("اسم القالب")}><input value={edit.label} onChange={(e) => setEdit({ ...edit, label: e.target.value })} /></Field>
            <Field label={translate("الوحدة")}><input value={edit.unit} onChange={(e) => setEdit({ ...edit, unit: e.target.value })} /></Field>
            <Field label={translate("الكلمات المفتاحية")}><textarea value={edit.keywords} onChange={(e) => setEdit({ ...edit, keywords: e.target.value })} /></Field>
            <table className="grid">
              <thead><tr><th>{translate("اسم المادة")}</th><th>{translate("وحدتها")}</th><th>{translate("الكمية لكل وحدة")}</th><th /></tr></thead>
              <tbody>
                {edit.rows.map((r, i) => {
                  const set = (patch: Partial<typeof r>) => setEdit({ ...edit, rows: edit.rows.map((x, j) => (j === i ? { ...x, ...patch } : x)) });
                  return (
                    <tr key={i}>
                      <td><input value={r.name} onChange={(e) => set({ name: e.target.value })} /></td>
                      <td><input value={r.unit} onChange={(e) => set({ unit: e.target.value })} /></td>
                      <td><input type="number" min={0} step="0.01" value={r.per} onChange={(e) => set({ per: Math.max(0, Number(e.target.value) || 0) })} /></td>
                      <td><button type="button" className="link" aria-label={translate("أزل")} onClick={() => setEdit({ ...edit, rows: edit.rows.filter((_, j) => j !== i) })}>×</button></td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <button type="button" className="btn" onClick={() => setEdit({ ...edit, rows: [...edit.rows, { name: "", unit: "", per: 1 }] })}>{translate("أضف مادة")}</button>
            <div className="row">
              <button type="button" className="btn primary" disabled={!edit.label.trim()} onClick={() => { store(saveTemplate(db.settings, { ...edit, rows: edit.rows.filter((r) => r.name.trim()) })); setEdit(null); }}>{translate("حفظ")}</button>
              {builtinId(edit) ? (
                <>
                  <button type="button" className="btn" onClick={() => { store(hideBuiltin(db.settings, builtinId(edit)!)); setEdit(null); }}>{translate("أخفِه")}</button>
                  {edit.edited && <button type="button" className="btn" onClick={() => { store(restoreBuiltin(db.settings, builtinId(edit)!)); setEdit(null); }}>{translate("استعد الأصل")}</button>}
                </>
              ) : list.some((t) => t.id === edit.id) ? (
                <button type="button" className="btn danger" onClick={() => { store(deleteTemplate(db.settings, edit.id)); setEdit(null); }}>{translate("احذف القالب")}</button>
              ) : null}
            </div>
          </div>
        )}
      </div>
    </Modal>
  );
}
