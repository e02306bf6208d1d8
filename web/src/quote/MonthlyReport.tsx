// The monthly quotes report on the home screen: the month's figures at a glance, and its document
// saved as PDF (or printed where saving is not available).

import { useState } from "react";
import { getLanguage, translate, useLanguage } from "../i18n";
import { useCompanyDb } from "../pricing/boqStore";
import { formatMoney, todayText } from "../pricing/money";
import { isDesktop } from "../shell/api";
import { errorMessage } from "../shell/errors";
import { inform } from "../shell/dialogs";
import { savePdfHtml } from "../shell/save";
import { saveOrPrint } from "./output";
import { monthlyReport, monthlyReportHtml, monthlyReportName } from "./report";

export function MonthlyReportPanel() {
  useLanguage();
  const db = useCompanyDb();
  const [month, setMonth] = useState(() => todayText().slice(0, 7));
  const [busy, setBusy] = useState(false);
  const report = monthlyReport(db, month);
  const save = async () => {
    setBusy(true);
    try {
      await saveOrPrint({ desktop: isDesktop, savePdfHtml }, monthlyReportName(db, month), monthlyReportHtml(db, report, getLanguage()), false);
    } catch (e) {
      await inform(errorMessage(e), translate("تعذّر حفظ التقرير"));
    } finally {
      setBusy(false);
    }
  };
  return (
    <section className="panel monthly-report" aria-label={translate("تقرير العروض")}>
      <h2>{translate("تقرير العروض")}</h2>
      <label>
        {translate("الشهر")}
        <input type="month" value={month} onChange={(e) => /^\d{4}-\d{2}$/.test(e.currentTarget.value) && setMonth(e.currentTarget.value)} />
      </label>
      <ul className="figures">
        <li>{translate("عروض أُرسلت")}: <span className="num">{report.sent.length}</span> · <span className="num">{formatMoney(report.sentValue)}</span></li>
        <li>{translate("فاز")}: <span className="num">{report.won}</span></li>
        <li>{translate("لم يُرسَ")}: <span className="num">{report.lost}</span></li>
        <li>{translate("نسبة الفوز")}: <span className="num">{report.winRate === null ? "—" : `${report.winRate}٪`}</span></li>
      </ul>
      <button type="button" className="btn" disabled={busy} onClick={() => void save()}>
        {translate("احفظ التقرير PDF")}
      </button>
    </section>
  );
}
