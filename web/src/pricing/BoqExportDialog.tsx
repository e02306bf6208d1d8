// The BOQ export dialog: language and empty-rate columns; the workbook writer and the save
// dialog are handed in by the screen that owns them.

import { useState } from "react";
import type { Project } from "./model";
import { safeName } from "../tender/names";
import { todayText } from "./money";
import { tr, type Translate } from "./external";
import { Dialog, DialogError, useDialogWork } from "./Dialog";

export interface BoqExportChoice {
  lang: "ar" | "en";
  emptyRates: boolean;
  /** The suggested file name, with its ".xlsx" ending. */
  name: string;
  filterName: "Excel";
  ext: "xlsx";
}

export const BOQ_EXPORT_NOTE = "ورقة واحدة بالبنود والوحدات والكميات مجمّعة بالقسم، باسم شركتك، بلا أي سعر أو تكلفة.";

export function boqExportName(project: Pick<Project, "name">, lang: "ar" | "en", now: Date = new Date()): string {
  const title = lang === "en" ? "BOQ" : "جدول الكميات";
  return safeName(`${title} - ${project.name} - ${todayText(now)}`, 100, "xlsx");
}

/** `exportBoq` writes and saves the workbook; it answers false when the user cancelled the save. */
export function BoqExportDialog({ project, exportBoq, onClose, t = tr }: {
  project: Project;
  exportBoq: (choice: BoqExportChoice) => Promise<boolean>;
  onClose: () => void;
  t?: Translate;
}) {
  const [lang, setLang] = useState<"ar" | "en">("ar");
  const [emptyRates, setEmptyRates] = useState(true);
  const { busy, error, start } = useDialogWork();
  const run = () => start(async () => {
    const saved = await exportBoq({ lang, emptyRates, name: boqExportName(project, lang), filterName: "Excel", ext: "xlsx" });
    if (saved) onClose();
  });
  return (
    <Dialog title={t("تصدير جدول الكميات")} onClose={onClose} t={t}>
      <p>{t(BOQ_EXPORT_NOTE)}</p>
      <label>
        <input type="radio" name="boq-lang" checked={lang === "ar"} onChange={() => setLang("ar")} />
        {t("عربي")}
      </label>
      <label>
        <input type="radio" name="boq-lang" checked={lang === "en"} onChange={() => setLang("en")} />
        {t("إنجليزي")}
      </label>
      <label>
        <input type="checkbox" checked={emptyRates} onChange={(e) => setEmptyRates(e.currentTarget.checked)} />
        {t("أعمدة فارغة لسعر الوحدة والإجمالي")}
      </label>
      <DialogError error={error} />
      <button type="button" className="primary" disabled={busy} aria-busy={busy} onClick={run}>
        {busy ? t("جارٍ التصدير…") : t("صدّر")}
      </button>
    </Dialog>
  );
}
