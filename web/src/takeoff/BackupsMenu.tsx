// The open take-off's backups offered back: the user picks one, confirms with its item count, and its
// item list takes the place of the current one as one undoable step.
import { useEffect, useRef, useState } from "react";
import { getLanguage, translate } from "../i18n";
import { ask } from "../shell/dialogs";
import { errorMessage } from "../shell/errors";
import type { BackupRef } from "./backups";
import { setCommandHandler } from "./measure/hooks";

export interface BackupsSession {
  readonly backups: BackupRef[];
  restoreBackup(at: number): Promise<unknown[]>;
}

function when(at: number): string {
  return new Date(at).toLocaleString(getLanguage() === "ar" ? "ar-SA-u-nu-latn-ca-gregory" : "en-GB", { dateStyle: "medium", timeStyle: "short" });
}

export function BackupsMenu({ session, notify }: { session: BackupsSession; notify: (message: string) => void }) {
  const [open, setOpen] = useState(false);
  // The typed BACKUP command opens this same list, so every restore asks first.
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    setCommandHandler("backup", () => {
      setOpen((o) => !o);
      box.current?.scrollIntoView?.({ block: "nearest" });
    });
    return () => setCommandHandler("backup", null);
  }, []);
  const list = [...session.backups].sort((a, b) => b.at - a.at);
  const restore = async (b: BackupRef) => {
    const ok = await ask(translate("استرجع نسخة {t} ({n} بنداً)؟ تحل بنودها محل القائمة الحالية، ويمكنك التراجع عن ذلك.", { t: when(b.at), n: b.n }), { ok: translate("استرجعها") });
    if (!ok) return;
    try {
      const meas = await session.restoreBackup(b.at);
      setOpen(false);
      notify(translate("استُرجعت نسخة {t}: {n} بنداً.", { t: when(b.at), n: meas.length }));
    } catch (failure) {
      notify(errorMessage(failure));
    }
  };
  return (
    <div className="tk-backups" ref={box}>
      <button type="button" aria-expanded={open} onClick={() => setOpen(!open)}>{translate("النسخ الاحتياطية ({n})", { n: list.length })}</button>
      {open && (
        <div className="tk-popover" role="group" aria-label={translate("النسخ الاحتياطية للحصر")}>
          {list.length === 0 ? <p>{translate("لا نسخ احتياطية بعد: تُحفظ نسخة كل عشر دقائق من العمل.")}</p> : (
            <ul data-testid="tk-backups">
              {list.map((b) => (
                <li key={b.at}>
                  <span>{translate("{t}: {n} بنداً", { t: when(b.at), n: b.n })}</span>{" "}
                  <button type="button" onClick={() => void restore(b)}>{translate("استرجع")}</button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
