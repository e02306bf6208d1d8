// The Excel export of the quotation: language, internal sheet, price breakdown, stamp and table
// options, with a guard for an incomplete offer.

import { useState } from "react";
import type { CompanyDb, Project } from "../../pricing/model";
import { projectTotals } from "../../pricing/totals";
import { Dialog } from "../../pricing/Dialog";
import type { Translate } from "../../pricing/external";
import { translatorFor, type Language } from "../../i18n";
import { errorMessage } from "../../shell/errors";
import { exportQuoteWorkbook, quoteLanguage } from "../exports";
import { WriteBackPanel, hasClientOrigin } from "../../suppliers/writeback/WriteBackPanel";

const ARABIC = /[\u0600-\u06FF]/;

export function excelWarnings(db: CompanyDb, project: Project, lang: Language, t: Translate) {
  const totals = projectTotals(project, db.settings);
  const lines: string[] = [];
  if (totals.unpricedLines) lines.push(t('{n} بند دون سعر: يظهر في الملف "غير مسعّر" ولا يدخل في الإجمالي.', { n: totals.unpricedLines }));
  if (totals.partialLines) lines.push(t("{n} بند ناقص السعر: يدخل بما سُعّر منه فقط.", { n: totals.partialLines }));
  if (totals.pendingQtyLines) lines.push(t("{n} بند كميته تُحدد لاحقاً: لا يدخل في الإجمالي.", { n: totals.pendingQtyLines }));
  const arabic = lang === "en" ? project.lines.filter((l) => ARABIC.test(String(l.description ?? ""))).length : 0;
  return { lines, arabic };
}

export function ExcelDialog({ db, project, onClose, t }: { db: CompanyDb; project: Project; onClose: () => void; t: Translate }) {
  const stampOffered = typeof db.settings.stamp === "string" && db.settings.stamp !== "";
  const [lang, setLang] = useState<Language>(quoteLanguage(project));
  const [internal, setInternal] = useState(false);
  const [breakdown, setBreakdown] = useState(false);
  const [stamp, setStamp] = useState(stampOffered && db.settings.showStamp !== false);
  const [table, setTable] = useState(true);
  const [accepted, setAccepted] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const w = excelWarnings(db, project, lang, t);
  const blocked = w.lines.length > 0 && !accepted;
  const run = async () => {
    setError(null);
    try {
      if (await exportQuoteWorkbook(db, project, { lang, includeInternal: internal, breakdown, stamp: stampOffered && stamp, table })) onClose();
    } catch (e) {
      setError(errorMessage(e));
    }
  };
  const check = (label: string, value: boolean, set: (v: boolean) => void) => (
    <label>
      <input type="checkbox" checked={value} onChange={(e) => set(e.currentTarget.checked)} />
      {label}
    </label>
  );
  return (
    <Dialog title={t("تصدير Excel")} onClose={onClose} t={t} className="excel-export">
      <p>{t("يحتوي الملف ورقة {sheet} للعميل: البنود بأسعار البيع، والضريبة، والإجمالي النهائي، باسم شركتك.", { sheet: `«${translatorFor(lang).t("عرض السعر")}»` })}</p>
      <label>
        {t("لغة عرض السعر")}
        <select value={lang} onChange={(e) => setLang(e.currentTarget.value as Language)}>
          <option value="ar">{t("العربية")}</option>
          <option value="en">{t("الإنجليزية")}</option>
        </select>
      </label>
      {check(t("أضف ورقة تحليل التكلفة الداخلية"), internal, setInternal)}
      {internal && <p className="note warn">{t("ورقة تحليل التكلفة تكشف تكلفتك وربحك. لا ترسل هذا الملف للعميل.")}</p>}
      {check(t("أظهر تفصيل السعر: سعر وحدة المواد والعمالة والمعدات ومقاول الباطن لكل بند، ومجموعها سعر الوحدة (دون إظهار التكلفة أو الربح)"), breakdown, setBreakdown)}
      {stampOffered && check(t("أضف ختم الشركة"), stamp, setStamp)}
      {check(t("البنود في جدول Excel (تصفية وترتيب)"), table, setTable)}
      {w.arabic > 0 && <p className="note">{t("{n} بنداً وصفه بالعربية سيبقى كما هو في الملف الإنجليزي.", { n: w.arabic })}</p>}
      {w.lines.length > 0 && (
        <div className="note warn" role="alert">
          <ul>
            {w.lines.map((l) => (
              <li key={l}>{l}</li>
            ))}
          </ul>
          <p>{t("الإجمالي في الملف أقل من التكلفة الفعلية. سعّر البنود في «التسعير»، أو قدّرها بزر «تقدير AI» هناك.")}</p>
          {check(t("أعرف أن العرض غير مكتمل، وأريد تصديره الآن"), accepted, setAccepted)}
        </div>
      )}
      {error && <p className="error">{error}</p>}
      <button type="button" disabled={blocked} onClick={() => void run()}>
        {t("صدّر")}
      </button>
      {/* A bill read from the client's workbook goes back to the client in that workbook, priced. */}
      {hasClientOrigin(project) && <WriteBackPanel project={project} settings={db.settings} />}
    </Dialog>
  );
}
