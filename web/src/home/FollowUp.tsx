// Quotation follow-up: the per-project dialog and the company panel of the home screen.
import { useState } from "react";
import { saveProject } from "../data/actions/lines";
import { useCompany } from "../data/store";
import type { Project } from "../data/model";
import { translate } from "../i18n";
import { formatMoney } from "../pricing/money";
import { Field, Modal } from "../shell/widgets";
import {
  addLog, daysSent, followUpPanel, isOverdue, localDate, LOST_REASONS, markSent, postpone, shownLog,
} from "./followUp";
import { isAwaiting, STATUS_LABELS, STATUSES, statusOf } from "./status";

export function sentAgo(p: Project, today: string): string | null {
  const n = daysSent(p, today);
  if (n === null) return null;
  return n <= 0 ? translate("اليوم") : translate("منذ {n} يوماً", { n });
}

export function FollowUpDialog({ id, onClose }: { id: string; onClose: () => void }) {
  const db = useCompany();
  const p = db.projects.find((x) => x.id === id);
  const [log, setLog] = useState("");
  if (!p) return null;
  const today = localDate();
  const save = (next: Project) => saveProject(next);
  return (
    <Modal title={translate("متابعة عرض السعر: {n}", { n: p.name })} onClose={onClose}
      footer={<button type="button" className="btn" onClick={onClose}>{translate("إغلاق")}</button>}>
      <div className="follow-up">
        <Field label={translate("الحالة")} htmlFor="fu-status">
          <select id="fu-status" className="input" value={statusOf(p)} onChange={(e) => save({ ...p, status: e.target.value })}>
            {STATUSES.map((s) => <option key={s} value={s}>{translate(STATUS_LABELS[s])}</option>)}
          </select>
        </Field>
        <Field label={translate("أُرسل للعميل")} htmlFor="fu-sent">
          <input id="fu-sent" type="date" className="input num" value={typeof p.quoteSentAt === "string" ? p.quoteSentAt : ""}
            onChange={(e) => save({ ...p, quoteSentAt: e.target.value || undefined })} />
        </Field>
        <button type="button" className="btn primary" onClick={() => save(markSent(p, today))}>{translate("أُرسل اليوم")}</button>
        {isAwaiting(p) && (
          <div className={"follow-date" + (isOverdue(p, today) ? " overdue" : "")}>
            <Field label={translate("موعد المتابعة")} htmlFor="fu-next">
              <input id="fu-next" type="date" className="input num" value={typeof p.followUpAt === "string" ? p.followUpAt : ""}
                onChange={(e) => save({ ...p, followUpAt: e.target.value || undefined })} />
            </Field>
            {isOverdue(p, today) && <span className="badge stale">{translate("حان موعد المتابعة")}</span>}
            <button type="button" className="btn" onClick={() => save(postpone(p, today, 3))}>{translate("+3 أيام")}</button>
            <button type="button" className="btn" onClick={() => save(postpone(p, today, 7))}>{translate("+7 أيام")}</button>
          </div>
        )}
        {statusOf(p) === "lost" && (
          <Field label={translate("سبب الخسارة")} htmlFor="fu-lost">
            <input id="fu-lost" className="input" list="fu-reasons" value={typeof p.lostReason === "string" ? p.lostReason : ""}
              onChange={(e) => save({ ...p, lostReason: e.target.value })} />
            <datalist id="fu-reasons">{LOST_REASONS.map((r) => <option key={r} value={translate(r)} />)}</datalist>
          </Field>
        )}
        <form className="log-add" onSubmit={(e) => { e.preventDefault(); save(addLog(p, today, log)); setLog(""); }}>
          <input className="input" value={log} onChange={(e) => setLog(e.target.value)} aria-label={translate("سجّل ما جرى")}
            placeholder={translate("سجّل ما جرى (اتصال، اجتماع، تعديل…)")} />
          <button type="submit" className="btn" disabled={!log.trim()}>{translate("أضف")}</button>
        </form>
        <ul className="quote-log">
          {shownLog(p).map((e, i) => <li key={i}><span className="num muted">{e.at}</span> {e.text}</li>)}
        </ul>
      </div>
    </Modal>
  );
}

export function FollowUpPanel({ projects, totalOf, onFollow }: {
  projects: readonly Project[];
  totalOf: (p: Project) => number;
  onFollow: (id: string) => void;
}) {
  const today = localDate();
  const panel = followUpPanel(projects, today, totalOf);
  return (
    <section className="panel follow-panel" aria-label={translate("متابعة العروض")}>
      <p className="panel-title">{translate("متابعة العروض")}</p>
      <p>
        {translate("بانتظار الرد: {n} بقيمة {v}", { n: panel.awaiting.length, v: formatMoney(panel.value) })}
        {panel.due > 0 && <span className="badge stale">{translate("تحتاج متابعة: {n}", { n: panel.due })}</span>}
        {panel.winRate !== null && <span className="muted"> · {translate("نسبة الفوز {p}٪", { p: panel.winRate })}</span>}
      </p>
      <ul>
        {panel.awaiting.map((p) => (
          <li key={p.id} className={isOverdue(p, today) ? "overdue" : undefined}>
            <button type="button" className="btn link" onClick={() => onFollow(p.id)}>{p.name}</button>
            <span className="num">{formatMoney(totalOf(p))}</span>
            {sentAgo(p, today) && <span className="muted">{sentAgo(p, today)}</span>}
            {typeof p.followUpAt === "string" && <span className="muted num">{translate("المتابعة {d}", { d: p.followUpAt })}</span>}
          </li>
        ))}
      </ul>
    </section>
  );
}
