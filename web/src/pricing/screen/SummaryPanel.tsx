// The pricing summary beside the table: cost, markups, discount, VAT and the two bar charts.

import { useState } from "react";
import type { CompanyDb, Discount, Project } from "../model";
import { COMPONENTS } from "../model";
import { effectiveRates, componentName } from "../line";
import { projectTotals } from "../totals";
import { formatMoney, parseTypedNumber } from "../money";
import { currencyLabel } from "../currency";
import { changeProject } from "../boqStore";
import type { Translate } from "../external";
import { componentBars, divisionBars, typedDiscount, type Bar } from "./table";

function pct(v: number): string {
  return String(Math.round(v * 100) / 100);
}

function Bars({ title, bars, t }: { title: string; bars: Bar[]; t: Translate }) {
  if (!bars.length) return null;
  return (
    <figure className="bars" aria-label={title}>
      <figcaption>{title}</figcaption>
      {bars.map((b) => (
        <div key={b.id} className="bar-row" data-bar={b.id}>
          <span>{b.label}</span>
          <span className="bar-track">
            <span className="bar-fill" style={{ width: `${b.width}%` }} />
          </span>
          <span className="num">
            {formatMoney(b.amount)} · {t("{p}٪", { p: b.share.toFixed(1) })}
          </span>
        </div>
      ))}
    </figure>
  );
}

export function SummaryPanel({ project, db, onProfit, t }: { project: Project; db: CompanyDb; onProfit?: () => void; t: Translate }) {
  const totals = projectTotals(project, db.settings);
  const rates = effectiveRates(project, db.settings);
  const currency = currencyLabel(db.settings.currency, true, t).text;
  const d = project.discount;
  const [draft, setDraft] = useState<string | null>(null);
  const [chosenKind, setChosenKind] = useState<Discount["kind"]>("pct");
  const setDiscount = (value: number, kind: Discount["kind"]) =>
    changeProject(project.id, (p) => {
      const next = { ...p };
      const disc = typedDiscount(value, kind);
      if (disc) next.discount = disc;
      else delete next.discount;
      return next;
    });
  const kind = d?.kind ?? chosenKind;
  const row = (label: string, value: number, key: string, internal = false) => (
    <tr key={key} data-row={key} className={internal ? "internal" : undefined}>
      <th scope="row">{label}</th>
      <td className="num">{formatMoney(value)}</td>
    </tr>
  );
  return (
    <aside className="price-summary" aria-label={t("ملخص التسعير")}>
      <h3>{t("ملخص التسعير")}</h3>
      <table>
        <tbody>
          {COMPONENTS.map((c) =>
            row(componentName(c, t), c === "materials" ? totals.byComponent.materials - totals.waste : totals.byComponent[c], `c-${c}`, true),
          )}
          {row(t("الهالك"), totals.waste, "waste", true)}
          {row(t("التكلفة المباشرة"), totals.direct, "direct", true)}
          {row(t("المصاريف غير المباشرة {n}%", { n: pct(rates.overheadPct) }), totals.overhead, "overhead")}
          {row(t("الطوارئ {n}%", { n: pct(rates.contingencyPct) }), totals.contingency, "contingency")}
          {row(t("ربح {n}٪", { n: pct(rates.profitPct) }), totals.profit, "profit")}
          {row(t("الإجمالي قبل الضريبة"), totals.subtotal, "subtotal")}
          <tr data-row="discount">
            <th scope="row">{t("الخصم")}</th>
            <td>
              <input
                aria-label={t("الخصم")}
                className="num"
                inputMode="decimal"
                value={draft ?? (d && d.value > 0 ? String(d.value) : "")}
                onChange={(e) => setDraft(e.currentTarget.value)}
                onBlur={() => {
                  if (draft === null) return;
                  const v = draft.trim() === "" ? 0 : parseTypedNumber(draft);
                  setDraft(null);
                  if (Number.isFinite(v) && v >= 0) setDiscount(v, kind);
                }}
                onKeyDown={(e) => e.key === "Enter" && e.currentTarget.blur()}
              />
              <select aria-label={t("نوع الخصم")} value={kind} onChange={(e) => {
                  const k = e.currentTarget.value as Discount["kind"];
                  setChosenKind(k);
                  if (d) setDiscount(d.value, k);
                }}>
                <option value="pct">{t("٪")}</option>
                <option value="amount">{currency}</option>
              </select>
            </td>
          </tr>
          {totals.discount > 0 && (
            <tr data-row="net">
              <th scope="row">{t("الإجمالي بعد الخصم")}</th>
              <td className="num">
                {formatMoney(totals.net)} ({formatMoney(totals.discount)})
              </td>
            </tr>
          )}
          {row(t("ضريبة القيمة المضافة ({p}٪)", { p: pct(rates.vatPct) }), totals.vat, "vat")}
          <tr data-row="total" className="strong">
            <th scope="row">{t("الإجمالي")}</th>
            <td className="num">
              {formatMoney(totals.total)} {currency}
            </td>
          </tr>
          {totals.perM2 !== null && row(t("سعر المتر المربع"), totals.perM2, "perM2")}
        </tbody>
      </table>
      {(totals.unpricedLines > 0 || totals.partialLines > 0) && (
        <p className="counts">{t("دون سعر: {u} · ناقصة السعر: {p}", { u: totals.unpricedLines, p: totals.partialLines })}</p>
      )}
      <Bars title={t("التكلفة المباشرة حسب القسم")} bars={divisionBars(totals, t)} t={t} />
      <Bars title={t("التكلفة المباشرة حسب المكوّن")} bars={componentBars(totals, t)} t={t} />
      {onProfit && (
        <button type="button" title={t("التكلفة مقابل البيع، وصافي الربح، وأين تتركز التكلفة، وماذا لو غيّرت الربح أو الخصم")} onClick={onProfit}>
          {t("ربحية المشروع")}
        </button>
      )}
    </aside>
  );
}
