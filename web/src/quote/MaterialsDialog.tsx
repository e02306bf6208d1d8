// The project's materials list on screen, with its workbook export. A failed export stays in the dialog.

import { useMemo } from "react";
import type { Project } from "../pricing/model";
import { formatMoney, formatQty } from "../pricing/money";
import { tr, type Translate } from "../pricing/external";
import { Dialog, DialogError, useDialogWork } from "../pricing/Dialog";
import { materialsList } from "./materials";
import { unitText } from "./model";

export const NO_MATERIALS = "لا توجد مواد بعد. افتح أي بند في التسعير واضغط «احسب المواد» تحت حقل المواد.";

export function MaterialsDialog({ project, exportMaterials, onClose, t = tr }: {
  project: Project;
  /** Writes and saves the workbook; false when the user cancelled. */
  exportMaterials: () => Promise<boolean>;
  onClose: () => void;
  t?: Translate;
}) {
  const list = useMemo(() => materialsList(project), [project]);
  const { busy, error, start } = useDialogWork();
  const run = () => start(exportMaterials);
  return (
    <Dialog title={t("قائمة المواد")} onClose={onClose} t={t}>
      {list.rows.length === 0 ? (
        <p>{t(NO_MATERIALS)}</p>
      ) : (
        <table className="materials">
          <thead>
            <tr>
              <th>{t("المادة")}</th>
              <th>{t("الوحدة")}</th>
              <th>{t("الكمية")}</th>
              <th>{t("سعر الوحدة")}</th>
              <th>{t("التكلفة")}</th>
              <th>{t("تدخل في البنود")}</th>
            </tr>
          </thead>
          <tbody>
            {list.rows.map((m) => (
              <tr key={`${m.name}|${m.unit}`}>
                <td>{m.name}</td>
                <td>{unitText(m.unit, t)}</td>
                <td className="num">{formatQty(m.qty)}</td>
                <td className="num">{formatMoney(m.price)}</td>
                <td className="num">{formatMoney(m.cost)}</td>
                <td>{m.lines.join("، ")}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td colSpan={4}>{t("الإجمالي دون ضريبة")}</td>
              <td className="num">{formatMoney(list.total)}</td>
              <td />
            </tr>
          </tfoot>
        </table>
      )}
      <p className="note">{t("محسوبة من {n} بنداً.", { n: list.covered })}</p>
      {list.uncovered > 0 && <p className="note">{t("لها سعر مواد دون حساب مواد، فلا تظهر موادها هنا: {n} بنداً.", { n: list.uncovered })}</p>}
      <DialogError error={error} />
      <button type="button" className="primary" disabled={busy || list.rows.length === 0} aria-busy={busy} onClick={run}>
        {t("تصدير Excel")}
      </button>
    </Dialog>
  );
}
