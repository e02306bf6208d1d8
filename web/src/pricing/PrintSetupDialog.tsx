// "إعداد الطباعة" of the quantity table: which visible columns are printed, and the orientation.

import { useState } from "react";
import { columnTitle, type Column } from "./columns";
import { printKey, printQuantityTable, readPrintSetup, type PrintSetup } from "./print";
import { tr, type Translate } from "./external";
import { Dialog } from "./Dialog";

export const PRINT_NOTE = "يُحفظ اختيارك لهذا المشروع. الطباعة لا تغيّر ما يظهر على الشاشة ولا ملف Excel، والتصفية والفرز الحاليان يسريان على الورقة.";

export function storedPrintSetup(projectId: string): PrintSetup {
  try {
    return readPrintSetup(JSON.parse(localStorage.getItem(printKey(projectId)) ?? "null"));
  } catch {
    return readPrintSetup(null);
  }
}

export function requiredIds(columns: readonly Column[]): string[] {
  return columns.filter((c) => c.def?.required).map((c) => c.id);
}

export function PrintSetupDialog({ projectId, columns, onClose, t = tr }: {
  projectId: string;
  columns: readonly Column[];
  onClose: () => void;
  t?: Translate;
}) {
  const [setup, setSetup] = useState<PrintSetup>(() => storedPrintSetup(projectId));
  const visible = columns.filter((c) => !c.hidden);
  const print = () => {
    try {
      localStorage.setItem(printKey(projectId), JSON.stringify(setup));
    } catch {
      // Without local storage the choice lasts for this print only.
    }
    onClose();
    printQuantityTable(setup, requiredIds(columns));
  };
  return (
    <Dialog title={t("إعداد الطباعة")} onClose={onClose} t={t}>
      {visible.map((c) => (
        <label key={c.id}>
          <input
            type="checkbox"
            disabled={c.def?.required}
            checked={c.def?.required || !setup.off.includes(c.id)}
            onChange={(e) =>
              setSetup({ ...setup, off: e.currentTarget.checked ? setup.off.filter((x) => x !== c.id) : [...setup.off, c.id] })
            }
          />
          {columnTitle(c, t)}
        </label>
      ))}
      <label>
        <input type="radio" name="print-orient" checked={!setup.land} onChange={() => setSetup({ ...setup, land: false })} />
        {t("طولي")}
      </label>
      <label>
        <input type="radio" name="print-orient" checked={setup.land} onChange={() => setSetup({ ...setup, land: true })} />
        {t("عرضي")}
      </label>
      <p className="note">{t(PRINT_NOTE)}</p>
      <button type="button" className="primary" onClick={print}>
        {t("اطبع")}
      </button>
    </Dialog>
  );
}
