// A door and window schedule found on the drawing's sheets: a bar offers it, its dialog lists the rows
// (all ticked) and fills the sizes of the items that name their codes; the rows join the project's
// openings schedule for its other drawings.
import { useState } from "react";
import { translate } from "../../i18n";
import type { ReadRow } from "./schedule";

const cm = (m: number) => (Math.round(m * 1000) / 10).toFixed(1);

export function ScheduleBar({ rows, onApply, onDismiss }: { rows: ReadRow[]; onApply: (ticked: ReadRow[]) => void; onDismiss: () => void }) {
  const [open, setOpen] = useState(false);
  const [ticked, setTicked] = useState(() => new Set(rows.map((r) => r.code)));
  return (
    <div className="tk-notice" role="status" data-testid="tk-schedule-bar">
      <span>{translate("وجدت في هذه اللوحة جدول أبواب ونوافذ ({n} نوعاً): مقاساتها وأوصافها تُستعمل في بنود الأبواب والنوافذ في كل مخططات المشروع.", { n: rows.length })}</span>{" "}
      <button type="button" onClick={() => setOpen(true)}>{translate("أبعاد من جدول اللوحة")}</button>
      <button type="button" aria-label={translate("أغلق")} onClick={onDismiss}>✕</button>
      {open && (
        <div className="tk-export-dialog" role="dialog" aria-modal="true" aria-label={translate("أبعاد من جدول اللوحة")}>
          <h3>{translate("أبعاد من جدول اللوحة")}</h3>
          <table>
            <thead><tr><th /><th>{translate("الرمز")}</th><th>{translate("العرض (سم)")}</th><th>{translate("الارتفاع (سم)")}</th><th>{translate("الوصف")}</th><th>{translate("العدد")}</th></tr></thead>
            <tbody>
              {rows.map((r) => (
                <tr key={r.code}>
                  <td>
                    <input type="checkbox" aria-label={r.code} checked={ticked.has(r.code)}
                      onChange={(e) => setTicked((t) => { const n = new Set(t); if (e.target.checked) n.add(r.code); else n.delete(r.code); return n; })} />
                  </td>
                  <td><bdi>{r.code}</bdi></td><td className="num">{cm(r.w)}</td><td className="num">{cm(r.h)}</td><td dir="auto">{r.desc ?? ""}</td><td className="num">{r.qty ?? ""}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <button type="button" className="primary" disabled={ticked.size === 0} onClick={() => { setOpen(false); onApply(rows.filter((r) => ticked.has(r.code))); }}>{translate("املأ الأبعاد")}</button>
          <button type="button" onClick={() => setOpen(false)}>{translate("إلغاء")}</button>
        </div>
      )}
    </div>
  );
}
