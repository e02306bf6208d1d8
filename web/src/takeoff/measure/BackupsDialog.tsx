// The backups of the open take-off: each with its time and number of items; restoring one is one
// undoable step.
import { translate } from "../../i18n";
import type { TakeoffSession } from "../session";

export function BackupsDialog({ session, notify, onClose }: { session: TakeoffSession; notify: (m: string) => void; onClose: () => void }) {
  const list = [...session.backups].sort((a, b) => b.at - a.at);
  const restore = (at: number) => {
    onClose();
    session.restoreBackup(at).then(
      (meas) => notify(translate("استُعيدت النسخة الاحتياطية: {n} بنداً. للتراجع اضغط Ctrl+Z.", { n: meas.length })),
      (err: unknown) => notify(err instanceof Error ? err.message : String(err)),
    );
  };
  return (
    <div className="tk-help" role="dialog" aria-label={translate("النسخ الاحتياطية لهذا الحصر")} onPointerDown={(e) => e.stopPropagation()}>
      <h3>{translate("النسخ الاحتياطية لهذا الحصر")}</h3>
      {list.length === 0 ? <p>{translate("لا نسخ احتياطية لهذا الحصر بعد: تُحفظ مع الحفظ التلقائي.")}</p> : (
        <ul data-testid="tk-backups">
          {list.map((b) => (
            <li key={b.at}>
              <bdi>{new Date(b.at).toLocaleString()}</bdi> · {translate("{n} بنداً", { n: b.n })}{" "}
              <button type="button" onClick={() => restore(b.at)}>{translate("استعدها")}</button>
            </li>
          ))}
        </ul>
      )}
      <button type="button" onClick={onClose}>{translate("أغلق")}</button>
    </div>
  );
}
