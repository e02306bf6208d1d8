// The panel of a project made by a quick m² estimate: its value and range, the preliminary PDF,
// and, once priced, how the result compares with the estimate.

import type { CompanyDb, Project } from "../model";
import { formatMoney, formatQty } from "../money";
import { change } from "../../data/store";
import type { CompanyDb as StoredDb } from "../../data/model";
import { getLanguage } from "../../i18n";
import { isDesktop } from "../../shell/api";
import { savePdfHtml } from "../../shell/save";
import { inform } from "../../shell/dialogs";
import { errorMessage } from "../../shell/errors";
import { saveOrPrint } from "../../quote/output";
import type { Translate } from "../external";
import { estimateOf, preliminaryRange, pricedComparison, withM2Rate } from "./preliminary";
import { levelName, preliminaryHtml, preliminaryName, typeName } from "./preliminaryPdf";

export function PreliminaryPanel({ project, db, onStep, t }: { project: Project; db: CompanyDb; onStep: (s: "qty") => void; t: Translate }) {
  const e = estimateOf(project);
  if (!e) return null;
  const range = preliminaryRange(e, Number(db.settings.vatPct) || 0);
  const cmp = pricedComparison(project, db.settings, e);
  const save = async () => {
    const lang = getLanguage();
    try {
      await saveOrPrint({ desktop: isDesktop, savePdfHtml }, preliminaryName(project, lang), preliminaryHtml(db, project, e, lang), false);
    } catch (err) {
      await inform(errorMessage(err));
    }
  };
  const storeRate = async () => {
    if (!cmp) return;
    change((stored) => [{ ...stored, settings: withM2Rate(stored.settings as unknown as CompanyDb["settings"], e, cmp.perM2) } as unknown as StoredDb, undefined]);
    await inform(t("حُدّث سعر المتر لـ{t} {l} إلى {r}. يُستخدم في التقدير السريع القادم.", { t: typeName(e, t), l: levelName(e, t), r: formatMoney(cmp.perM2) }));
  };
  return (
    <section className="preliminary" aria-label={t("تقدير مبدئي")}>
      <h3>{t("تقدير مبدئي")}</h3>
      <p>
        {typeName(e, t)} · {levelName(e, t)} · {formatQty(e.area)} {t("م²")} × {formatMoney(e.rate)} = <strong className="num">{formatMoney(range.value)}</strong> {String(db.settings.currency ?? "")}
      </p>
      <button type="button" onClick={() => void save()}>
        {t("عرض سعر مبدئي PDF")}
      </button>
      <button type="button" onClick={() => onStep("qty")}>
        {t("ابدأ حصر الكميات")}
      </button>
      {cmp && (
        <p className={cmp.far ? "warn" : undefined} data-part="compare">
          {t("الإجمالي المسعّر {v} ({m} للمتر)، والفرق عن التقدير {d}", {
            v: formatMoney(cmp.total),
            m: formatMoney(cmp.perM2),
            d: `${cmp.change >= 0 ? "+" : "−"}${Math.abs(cmp.change * 100).toFixed(1)}٪`,
          })}
          {cmp.offerUpdate && (
            <button type="button" onClick={() => void storeRate()}>
              {t("حدّث سعر المتر للتقدير السريع")}
            </button>
          )}
        </p>
      )}
    </section>
  );
}
