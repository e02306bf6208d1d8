// The columns dialog and the new-project-from-this dialog of the BOQ editor.

import { useState } from "react";
import { Dialog } from "./Dialog";
import type { Project } from "./model";
import {
  addCustom,
  columnTitle,
  customValueCount,
  effectiveLayout,
  moveBy,
  QTY_COLUMNS,
  removeCustom,
  rename,
  setHidden,
  toStored,
  type Column,
} from "./columns";
import { tr, type Translate } from "./external";
import { copyModes, copyName, copyProject, keepClientByDefault, type CopyMode } from "./boqCopy";
import * as store from "../data/actions";

export const INTERNAL_SOURCE_NOTE = "«مصدر الكمية» معلومة داخلية: تظهر على الشاشة ولا تُكتب في ملف Excel الذي يذهب للعميل.";

export function ColumnsDialog({ project, onClose, t = tr }: { project: Project; onClose: () => void; t?: Translate }) {
  const cols = effectiveLayout(project.qtyCols, QTY_COLUMNS);
  const [adding, setAdding] = useState("");
  const [asking, setAsking] = useState<{ id: string; n: number } | null>(null);
  const save = (next: Column[]) => store.setQtyCols(project.id, toStored(next));
  const remove = (c: Column) => {
    const n = customValueCount(project.lines, c.id);
    if (n > 0) setAsking({ id: c.id, n });
    else save(removeCustom(cols, c.id));
  };
  return (
    <Dialog title={t("أعمدة جدول الكميات")} onClose={onClose} t={t}>
      <ul className="columns-list">
        {cols.map((c, i) => (
          <li key={c.id} data-col-item={c.id}>
            <label>
              <input
                type="checkbox"
                aria-label={t("أظهر العمود")}
                checked={!c.hidden}
                disabled={c.def?.required}
                onChange={(e) => save(setHidden(cols, c.id, !e.currentTarget.checked))}
              />
              {c.def?.required && <span className="badge">{t("أساسي")}</span>}
            </label>
            <input
              aria-label={t("اسم العمود")}
              key={columnTitle(c, t)}
              defaultValue={columnTitle(c, t)}
              onBlur={(e) => {
                const name = e.currentTarget.value;
                if (name.trim() === columnTitle(c, t)) return;
                if (!name.trim() && !c.def) e.currentTarget.value = columnTitle(c, t);
                save(rename(cols, c.id, name));
              }}
            />
            <button type="button" aria-label={t("لأعلى")} disabled={i === 0} onClick={() => save(moveBy(cols, c.id, -1))}>
              ↑
            </button>
            <button type="button" aria-label={t("لأسفل")} disabled={i === cols.length - 1} onClick={() => save(moveBy(cols, c.id, 1))}>
              ↓
            </button>
            {!c.def && (
              <button type="button" className="danger" onClick={() => remove(c)}>
                {t("احذف العمود")}
              </button>
            )}
          </li>
        ))}
      </ul>
      {asking && (
        <div role="alertdialog" className="ask">
          {t("في العمود قيم في {n} بنداً، وتُحذف معه. أتحذفه؟", { n: asking.n })}
          <button
            type="button"
            className="danger"
            onClick={() => {
              save(removeCustom(cols, asking.id));
              setAsking(null);
            }}
          >
            {t("احذف")}
          </button>
          <button type="button" onClick={() => setAsking(null)}>
            {t("تراجع")}
          </button>
        </div>
      )}
      <input
        aria-label={t("عمود جديد")}
        placeholder={t("اسم عمود جديد ثم Enter")}
        value={adding}
        onChange={(e) => setAdding(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key !== "Enter" || !adding.trim()) return;
          save(addCustom(cols, adding, crypto.randomUUID().slice(0, 8)));
          setAdding("");
        }}
      />
      <p className="note">{t(INTERNAL_SOURCE_NOTE)}</p>
    </Dialog>
  );
}

const MODE_LABELS: Record<CopyMode, [string, string]> = {
  all: ["البنود بكمياتها وأسعارها", "نسخة كاملة من المشروع."],
  prices: ["البنود بأسعارها دون كميات", "لموقع جديد: تُفرَّغ الكميات وتُعلَّم «تُحدد لاحقاً»."],
  qty: ["البنود بكمياتها دون أسعار", "لإعادة التسعير بأسعار اليوم: عند التسعير تُؤخذ أحدث أسعار مكتبتك، ويُقترح الأقرب لباقي البنود لتعتمده."],
};

export function CopyDialog({
  project,
  names,
  clientName,
  onClose,
  onCreated,
  t = tr,
}: {
  project: Project;
  names: string[];
  clientName: string;
  onClose: () => void;
  onCreated: (id: string) => void;
  t?: Translate;
}) {
  const modes = copyModes(project);
  const [name, setName] = useState(() => copyName(project.name, names));
  const [mode, setMode] = useState<CopyMode>("all");
  const [keepClient, setKeepClient] = useState(keepClientByDefault("all"));
  const create = () => {
    if (!name.trim()) return;
    const p = copyProject(project, { mode, name, keepClient: keepClient && !!project.clientId }, undefined, new Date(), t);
    store.saveProject(p as unknown as Parameters<typeof store.saveProject>[0]);
    onCreated(p.id);
  };
  return (
    <Dialog title={t("مشروع جديد من «{name}»", { name: project.name })} onClose={onClose} t={t}>
      <label>
        {t("اسم المشروع")}
        <input aria-label={t("اسم المشروع")} value={name} onChange={(e) => setName(e.currentTarget.value)} />
      </label>
      {modes.length ? (
        <fieldset>
          {modes.map((m) => (
            <label key={m}>
              <input
                type="radio"
                name="copy-mode"
                checked={mode === m}
                onChange={() => {
                  setMode(m);
                  setKeepClient(keepClientByDefault(m));
                }}
              />
              {t(MODE_LABELS[m][0])}
              <small>{t(MODE_LABELS[m][1])}</small>
            </label>
          ))}
        </fieldset>
      ) : (
        <p className="note">{t("لا بنود في المشروع: تُنسخ نسب المصاريف والربح وجدول الدفعات. لا تُنسخ المخططات.")}</p>
      )}
      {project.clientId && (
        <label>
          <input type="checkbox" checked={keepClient} onChange={(e) => setKeepClient(e.currentTarget.checked)} />
          {t("نفس العميل ({c})", { c: clientName })}
        </label>
      )}
      <button type="button" className="primary" disabled={!name.trim()} onClick={create}>
        {t("أنشئ المشروع")}
      </button>
    </Dialog>
  );
}
