// The panel of a project made by a quick m² estimate: its value and range, the preliminary PDF,
// and, once priced, how the result compares with the estimate.

import type { CompanyDb, Project } from "../model";
import { formatMoney, formatQty } from "../money";
import { change } from "../../data/store";
import type { CompanyDb as StoredDb, Settings as StoredSettings } from "../../data/model";
import { getLanguage } from "../../i18n";
import { isDesktop } from "../../shell/api";
import { savePdfHtml } from "../../shell/save";
import { inform } from "../../shell/dialogs";
import { errorMessage } from "../../shell/errors";
import { saveOrPrint } from "../../quote/output";
import type { Translate } from "../external";
import { estimateOf, preliminaryRange, pricedComparison, withM2Rate, withTemplateLines } from "./preliminary";
import { changeProject } from "../boqStore";
import { readyTemplates, templateLines } from "../../home/templates";
import { BUILT_IN_TEMPLATES } from "../../home/builtInTemplates";
import { levelName, preliminaryHtml, preliminaryName, typeName } from "./preliminaryPdf";

export function PreliminaryPanel({ project, db, onStep, t }: { project: Project; db: CompanyDb; onStep: (s: "qty") => void; t: Translate }) {
  const e = estimateOf(project);
  if (!e) return null;
  const range = preliminaryRange(e, Number(db.settings.vatPct) || 0);
  const cmp = pricedComparison(project, db.settings, e);
  const templates = readyTemplates(db.settings as unknown as StoredSettings, BUILT_IN_TEMPLATES);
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
      <select aria-label={t("اختر قالب كميات")} value="" onChange={(ev) => {
        const tpl = templates.find((x) => x.id === ev.currentTarget.value);
        if (!tpl) return;
        changeProject(project.id, (p) => withTemplateLines(p, templateLines(tpl) as unknown as Project["lines"]));
        onStep("qty");
      }}>
        <option value="">{t("اختر قالب كميات…")}</option>
        {templates.map((x) => (
          <option key={x.id} value={x.id}>{x.custom ? x.title : t(x.title)} ({t("{n} بنداً", { n: x.items.length })})</option>
        ))}
      </select>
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
