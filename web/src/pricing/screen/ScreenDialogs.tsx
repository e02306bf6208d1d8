// The pricing view's dialogs: project details and rates, the pricing table's columns, and the
// design-services picker.

import { useState } from "react";
import type { CompanyDb, Project } from "../model";
import { changeProject, stored } from "../boqStore";
import { effectiveLayout, moveTo, PRICE_COLUMNS, setHidden, toStored, columnTitle } from "../columns";
import * as store from "../../data/actions";
import { parseTypedNumber } from "../money";
import { Dialog } from "../Dialog";
import type { Translate } from "../external";
import { STATUSES, STATUS_LABELS } from "../../home/status";
import { designLine, designServices } from "./lines";

function pctOrNull(text: string): number | null | undefined {
  if (text.trim() === "") return null;
  const v = parseTypedNumber(text);
  return Number.isFinite(v) && v >= 0 && v <= 100 ? v : undefined;
}

export function ProjectInfoDialog({ project, db, onClose, t }: { project: Project; db: CompanyDb; onClose: () => void; t: Translate }) {
  const clients = (db.parties ?? []).filter((p) => p.kind === "client");
  const [draft, setDraft] = useState({
    name: project.name,
    clientId: project.clientId ?? "",
    city: project.city ?? "",
    area: project.builtUpArea ? String(project.builtUpArea) : "",
    status: project.status ?? "draft",
    overhead: project.overheadPct == null ? "" : String(project.overheadPct),
    contingency: project.contingencyPct == null ? "" : String(project.contingencyPct),
    profit: project.profitPct == null ? "" : String(project.profitPct),
  });
  const area = draft.area.trim() === "" ? 0 : parseTypedNumber(draft.area);
  const pcts = [pctOrNull(draft.overhead), pctOrNull(draft.contingency), pctOrNull(draft.profit)];
  const valid = draft.name.trim() !== "" && Number.isFinite(area) && area >= 0 && pcts.every((p) => p !== undefined);
  const save = () => {
    if (!valid) return;
    changeProject(project.id, (p) => {
      const next: Project = { ...p, name: draft.name.trim(), city: draft.city.trim(), status: draft.status, overheadPct: pcts[0]!, contingencyPct: pcts[1]!, profitPct: pcts[2]! };
      if (draft.clientId) next.clientId = draft.clientId;
      else delete next.clientId;
      if (area > 0) next.builtUpArea = area;
      else delete next.builtUpArea;
      return next;
    });
    onClose();
  };
  const field = (key: keyof typeof draft, label: string, placeholder?: string) => (
    <label>
      {label}
      <input value={draft[key]} placeholder={placeholder} onChange={(e) => setDraft({ ...draft, [key]: e.currentTarget.value })} />
    </label>
  );
  return (
    <Dialog title={t("بيانات المشروع والنسب")} onClose={onClose} t={t} className="project-info">
      {field("name", t("اسم المشروع"))}
      <label>
        {t("العميل")}
        <select value={draft.clientId} onChange={(e) => setDraft({ ...draft, clientId: e.currentTarget.value })}>
          <option value="">—</option>
          {clients.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </label>
      {field("city", t("المدينة"))}
      {field("area", t("مسطح البناء (م²)"))}
      <label>
        {t("الحالة")}
        <select value={draft.status} onChange={(e) => setDraft({ ...draft, status: e.currentTarget.value })}>
          {STATUSES.map((s) => (
            <option key={s} value={s}>
              {t(STATUS_LABELS[s])}
            </option>
          ))}
        </select>
      </label>
      {field("overhead", t("المصاريف غير المباشرة ٪"), String(db.settings.overheadPct))}
      {field("contingency", t("الطوارئ ٪"), String(db.settings.contingencyPct))}
      {field("profit", t("الربح ٪"), String(db.settings.profitPct))}
      <p className="help">{t("اترك النسبة فارغة لتُستخدم نسبة الشركة.")}</p>
      <button type="button" disabled={!valid} onClick={save}>
        {t("حفظ")}
      </button>
    </Dialog>
  );
}

export function PriceColumnsDialog({ project, onClose, t }: { project: Project; onClose: () => void; t: Translate }) {
  const cols = effectiveLayout(project.priceCols, PRICE_COLUMNS, project.qtyCols);
  const save = (next: typeof cols) => store.setPriceCols(project.id, toStored(next));
  return (
    <Dialog title={t("أعمدة جدول التسعير")} onClose={onClose} t={t}>
      <p className="help">{t("اختر الأعمدة الإضافية في الجدول وترتيبها: اسم البند في الحصر، المنطقة، مكوّنات السعر، أعمدة جدول العميل…")}</p>
      <ul className="columns-list">
        {cols.map((c, i) => (
          <li key={c.id} data-col-item={c.id}>
            <label>
              <input type="checkbox" checked={!c.hidden} onChange={(e) => save(setHidden(cols, c.id, !e.currentTarget.checked))} />
              {t("أظهر عمود {n}", { n: columnTitle(c, t) })}
            </label>
            {i > 0 && (
              <button type="button" onClick={() => save(moveTo(cols, c.id, cols[i - 1].id))}>
                {t("انقله قبل")} {columnTitle(cols[i - 1], t)}
              </button>
            )}
          </li>
        ))}
      </ul>
      <button type="button" onClick={() => store.setPriceCols(project.id, [])}>
        {t("الأعمدة الافتراضية")}
      </button>
    </Dialog>
  );
}

export function DesignPicker({ project, db, onClose, t }: { project: Project; db: CompanyDb; onClose: () => void; t: Translate }) {
  const services = designServices(db);
  return (
    <Dialog title={t("خدمات التصميم")} onClose={onClose} t={t}>
      {services.length === 0 ? (
        <p>{t("لا توجد خدمات تصميم في المكتبة بعد. أضفها من مكتبة الأسعار بقسم «خدمات التصميم والإشراف».")}</p>
      ) : (
        <ul className="design-services">
          {services.map((s) => (
            <li key={s.id}>
              <button type="button" onClick={() => store.saveLine(project.id, stored(designLine(s, project, db, crypto.randomUUID())))}>
                {s.name} ({t(s.unit)})
              </button>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}
