// The profitability dialog: cost against sale, net profit, where the cost sits, what-if sliders and
// the costliest lines; and the price check before sending, as its second tab.

import { useState } from "react";
import { useLanguage } from "../../i18n";
import { changeProject, findProject, useCompanyDb } from "../boqStore";
import { projectTotals } from "../totals";
import { formatMoney } from "../money";
import { componentName } from "../line";
import { divisionLabel, tr, type Translate } from "../external";
import type { Component } from "../model";
import { Dialog } from "../Dialog";
import { appliedWhatIf, costByComponent, costByDivision, costliestLines, profitOf, startingPoint, whatIf } from "./profit";
import { checklistOf, libraryComparison, perM2ByDivision } from "./check";
import "./review.css";

const pct1 = (v: number) => `${v.toFixed(1)}٪`;

export function ProfitDialog({ projectId, onClose, t = tr }: { projectId: string; onClose: () => void; t?: Translate }) {
  useLanguage();
  const db = useCompanyDb();
  const project = findProject(db, projectId);
  const [tab, setTab] = useState<"profit" | "check">("profit");
  const start = project ? startingPoint(project, db.settings) : { profitPct: 0, discountPct: 0 };
  const [rate, setRate] = useState(start.profitPct);
  const [disc, setDisc] = useState(start.discountPct);
  if (!project) return null;
  const totals = projectTotals(project, db.settings);
  const f = profitOf(totals);
  const w = whatIf(project, db.settings, rate, disc);
  const top = costliestLines(project, totals);
  const warn = [
    totals.unpricedLines ? t("{n} بنداً دون سعر", { n: totals.unpricedLines }) : "",
    totals.partialLines ? t("{n} بنداً ناقص السعر", { n: totals.partialLines }) : "",
    totals.pendingQtyLines ? t("{n} كميتها تُحدد لاحقاً", { n: totals.pendingQtyLines }) : "",
  ].filter(Boolean);

  return (
    <Dialog title={t("ربحية المشروع")} onClose={onClose} t={t} className="profit-dialog">
      <div role="tablist">
        <button role="tab" type="button" aria-selected={tab === "profit"} onClick={() => setTab("profit")}>
          {t("ربحية المشروع")}
        </button>
        <button role="tab" type="button" aria-selected={tab === "check"} onClick={() => setTab("check")}>
          {t("فحص السعر قبل الإرسال")}
        </button>
      </div>
      {tab === "check" ? (
        <PriceCheck projectId={projectId} t={t} />
      ) : (
        <>
          <p className="help">{t("المبالغ بالعملة قبل الضريبة. صافي الربح = البيع بعد الخصم − التكلفة − المصاريف غير المباشرة − الطوارئ.")}</p>
          {warn.length > 0 && <p className="note warn">{warn.join(t("، "))}</p>}
          <dl className="figures">
            <dt>{t("التكلفة المباشرة")}</dt>
            <dd className="num">{formatMoney(f.direct)}</dd>
            <dt>{t("المصاريف غير المباشرة والطوارئ")}</dt>
            <dd className="num">{formatMoney(f.expenses)}</dd>
            <dt>{t("البيع بعد الخصم")}</dt>
            <dd className="num">{formatMoney(f.net)}</dd>
            <dt>{t("صافي الربح")}</dt>
            <dd className={f.netProfit < 0 ? "num negative" : "num"} data-figure="net-profit">
              {formatMoney(f.netProfit)} ({pct1(f.margin)})
            </dd>
          </dl>
          <h3>{t("أين تتركز التكلفة")}</h3>
          <ul className="shares">
            {costByDivision(totals).map((s) => (
              <li key={s.id}>
                {divisionLabel(s.id, t)}: <span className="num">{formatMoney(s.amount)}</span> · {pct1(s.share)}
                <span className="bar-track">
                  <span className="bar-fill" style={{ width: `${s.share}%` }} />
                </span>
              </li>
            ))}
            {costByComponent(totals).map((s) => (
              <li key={s.id}>
                {componentName(s.id as Component, t)}: {pct1(s.share)}
              </li>
            ))}
          </ul>
          <h3>{t("ماذا لو؟")}</h3>
          <label>
            {t("نسبة الربح")} {pct1(rate)}
            <input type="range" min={0} max={50} step={0.5} value={rate} aria-label={t("نسبة الربح")} onChange={(e) => setRate(Number(e.currentTarget.value))} />
          </label>
          <label>
            {t("خصم العميل")} {pct1(disc)}
            <input type="range" min={0} max={30} step={0.5} value={disc} aria-label={t("خصم العميل")} onChange={(e) => setDisc(Number(e.currentTarget.value))} />
          </label>
          <dl className="figures" data-part="what-if">
            <dt>{t("البيع قبل الضريبة")}</dt>
            <dd className="num">{formatMoney(w.totals.net)}</dd>
            <dt>{t("الإجمالي شامل الضريبة")}</dt>
            <dd className="num">{formatMoney(w.totals.total)}</dd>
            <dt>{t("صافي الربح")}</dt>
            <dd className={w.profit.netProfit < 0 ? "num negative" : "num"}>
              {formatMoney(w.profit.netProfit)} ({pct1(w.profit.margin)})
              {w.change !== null && ` ${w.change >= 0 ? "+" : "−"}${formatMoney(Math.abs(w.change))}`}
            </dd>
          </dl>
          <p>{t("أكبر خصم قبل أن يصير الربح سالباً: {p}", { p: pct1(w.maxDiscountPct) })}</p>
          {w.profit.netProfit < 0 && <p className="note warn">{t("بهذا السعر لا يغطي العرض التكلفة والمصاريف.")}</p>}
          <button type="button" onClick={() => changeProject(projectId, (p) => appliedWhatIf(p, rate, disc))}>
            {t("طبّق على المشروع")}
          </button>
          <button type="button" onClick={() => (setRate(start.profitPct), setDisc(start.discountPct))}>
            {t("أعد القيم الحالية")}
          </button>
          <h3>{t("أعلى البنود تكلفة")}</h3>
          <p className="help">{t("راجع أسعارها أولاً: أي تحسين فيها يؤثر أكثر")}</p>
          <table className="top-lines">
            <tbody>
              {top.map((x) => (
                <tr key={x.line.id}>
                  <td>{x.line.description}</td>
                  <td className="num">{formatMoney(x.cost)}</td>
                  <td className="num">{pct1(x.share)}</td>
                  <td className="num">{pct1(x.cumulative)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </Dialog>
  );
}

function PriceCheck({ projectId, t }: { projectId: string; t: Translate }) {
  const db = useCompanyDb();
  const project = findProject(db, projectId);
  if (!project) return null;
  const c = checklistOf(project, db);
  const cmp = libraryComparison(project, db);
  const perM2 = perM2ByDivision(project, db);
  const item = (ok: boolean, okText: string, text: string) => <li className={ok ? "ok" : "todo"}>{ok ? `✓ ${okText}` : `! ${text}`}</li>;
  return (
    <div className="price-check">
      <ul className="quote-checks">
        {item(c.unpriced === 0, t("كل البنود مسعّرة"), t("{n} بنداً دون سعر", { n: c.unpriced }))}
        {item(c.pending === 0, t("كل الكميات محددة"), t("{n} كميتها تُحدد لاحقاً", { n: c.pending }))}
        {item(c.partial === 0, t("لا بنود ناقصة السعر"), t("{n} بنداً ناقص السعر", { n: c.partial }))}
      </ul>
      <h3 title={t("«سعر مكتبتك» سعر صنف البند السارِي في مكتبة أسعار شركتك (عروض الموردين والمقاولين وأسعارك المحفوظة)، لا سعر السوق. الفرق ليس خطأً بالضرورة (مواصفة أعلى مثلاً)، لكنه يستحق نظرة قبل الإرسال.")}>
        {t("ما «سعر مكتبتك»؟")}
      </h3>
      {cmp.compared === 0 ? (
        <p className="note">{t("لا بند مسعّر يمكن مقارنته بمكتبتك.")}</p>
      ) : cmp.listed.length === 0 ? (
        <p className="note">{t("لا بند يبعد عن سعر مكتبتك أكثر من 25٪.")}</p>
      ) : (
        <table className="deviations">
          <thead>
            <tr>
              <th>{t("البند")}</th>
              <th>{t("سعرك هنا")}</th>
              <th>{t("سعر مكتبتك")}</th>
              <th>{t("الفرق")}</th>
            </tr>
          </thead>
          <tbody>
            {cmp.listed.map((d) => (
              <tr key={d.line.id} data-line={d.line.id}>
                <td>
                  {d.line.description} ({t(String(d.line.unit ?? ""))} · {d.components.map((x) => componentName(x, t)).join(t("، "))})
                </td>
                <td className="num">{formatMoney(d.mine)}</td>
                <td className="num">{formatMoney(d.library)}</td>
                <td className="num">{`${d.pct > 0 ? "+" : ""}${d.pct}٪`}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {perM2 && (
        <>
          <h3>{t("سعر المتر المربع حسب القسم")}</h3>
          <ul>
            {perM2.map((r) => (
              <li key={r.id}>
                {divisionLabel(r.id, t)}: <span className="num">{formatMoney(r.value)}</span> · {r.share}٪
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
