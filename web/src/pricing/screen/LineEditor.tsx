// The line editor of the pricing screen: the component rates with their sources, waste, the unit
// cost and selling price, the missing parts and the item's saved prices.

import { useState } from "react";
import type { CompanyDb, Component, Line, Project } from "../model";
import { directUnitCost, effectiveRates, isAnalysisSource, lineRates, lineSellTotal, missingParts, missingPartsText, sellingUnitPrice, componentName } from "../line";
import { setComponentRate } from "../edit";
import { formatMoney, parseTypedNumber, roundMoney } from "../money";
import { netOfVat } from "../prices";
import { itemPrices } from "../suggest";
import { storedWastePct, suggestWastePct } from "../waste";
import { componentsOf, sourceLabel } from "../../library/library";
import { Dialog } from "../Dialog";
import type { Translate } from "../external";
import { rateSourceNote } from "./table";
import { contractorReplyNote, priceEquation, rateSources } from "../review/explain";
import { LaborCalculator, MaterialCalculator, QuantityQuery } from "./Calculators";
import { LineAnalysisDialog } from "../../library/LibraryPage";
import { accuracyOf, isSuspiciousMatch, marketViewOf } from "../market";
import { MarketBadgeFull } from "../MarketBadge";
import { marketMid } from "./propose";

export interface LineEditorProps {
  project: Project;
  line: Line;
  db: CompanyDb;
  onSave: (line: Line) => void;
  onClose: () => void;
  t: Translate;
}

function RateInput({ id, label, value, onCommit }: { id: string; label: string; value: number; onCommit: (v: number) => void }) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      id={id}
      aria-label={label}
      className="num"
      inputMode="decimal"
      value={draft ?? (value ? String(value) : "")}
      onChange={(e) => setDraft(e.currentTarget.value)}
      onBlur={() => {
        if (draft === null) return;
        const v = draft.trim() === "" ? 0 : parseTypedNumber(draft);
        setDraft(null);
        if (Number.isFinite(v) && v >= 0 && roundMoney(v) !== roundMoney(value)) onCommit(roundMoney(v));
      }}
      onKeyDown={(e) => e.key === "Enter" && e.currentTarget.blur()}
    />
  );
}

export function LineEditor({ project, line, db, onSave, onClose, t }: LineEditorProps) {
  const [analysing, setAnalysing] = useState(false);
  const market = marketViewOf(line, db, project.city);
  const sources = rateSources(line, db, new Date(), t);
  const reply = contractorReplyNote(line, t);
  const rates = effectiveRates(project, db.settings);
  const r = lineRates(line);
  const comps = componentsOf(line.division);
  const design = line.division === "design";
  const byId = new Map(db.prices.map((p) => [p.id, p]));
  const badge = (id: string) => {
    const p = byId.get(id);
    return p ? t(sourceLabel(p.source)) : "";
  };
  const saved = line.itemId
    ? itemPrices(db, line.itemId)
        .filter((p) => p.source !== "market" && comps.includes(p.covers))
        .sort((a, b) => (String(a.date) === String(b.date) ? 0 : String(a.date) > String(b.date) ? -1 : 1))
    : [];
  const missing = line.fullPrice ? [] : missingParts(line);
  const analysisMaterials = isAnalysisSource(line.rateSources?.materials);
  const waste = typeof line.wastePct === "number" ? line.wastePct : 0;
  const wasteHint = waste === 0 ? suggestWastePct(line.description) : undefined;
  const take = (c: Component, id: string, value: number) =>
    onSave({ ...setComponentRate(line, c, value), rateSources: { ...(line.rateSources ?? {}), [c]: id } });

  return (
    <Dialog title={line.description || t("بند بلا وصف")} onClose={onClose} t={t} className="line-editor">
      <div className="rates">
        {comps.map((c) => (
          <label key={c} htmlFor={`rate-${c}`}>
            {componentName(c, t)}
            <RateInput id={`rate-${c}`} label={componentName(c, t)} value={r[c]} onCommit={(v) => onSave(setComponentRate(line, c, v))} />
            <small className="source-note">{rateSourceNote(line, c, badge, t)}</small>
          </label>
        ))}
      </div>
      {!design &&
        (analysisMaterials ? (
          <p className="note">{t("محسوب في «تحليل السعر» في المكتبة (لكل مادة هالكها)، فلا يُضاف هنا.")}</p>
        ) : (
          <label>
            {t("الهالك ٪")}
            <RateInput
              id="waste"
              label={t("الهالك ٪")}
              value={waste}
              onCommit={(v) => {
                const next = { ...line };
                const w = storedWastePct(v);
                if (w === undefined) delete next.wastePct;
                else next.wastePct = w;
                onSave(next);
              }}
            />
            {wasteHint !== undefined && (
              <button type="button" className="link" onClick={() => onSave({ ...line, wastePct: wasteHint })}>
                {t("اقتراح: {p}٪", { p: wasteHint })}
              </button>
            )}
          </label>
        ))}
      <dl className="line-figures">
        <dt>{t("التكلفة المباشرة للوحدة")}</dt>
        <dd className="num">{formatMoney(directUnitCost(line))}</dd>
        <dt>{t("سعر البيع للوحدة (بعد المصاريف والطوارئ والربح)")}</dt>
        <dd className="num" data-figure="unit-price">
          {formatMoney(sellingUnitPrice(line, rates))}
        </dd>
        <dt>{t("الإجمالي")}</dt>
        <dd className="num" data-figure="total">
          {formatMoney(lineSellTotal(line, rates))}
        </dd>
      </dl>
      <p className="equation num" data-figure="equation">
        {priceEquation(line, project, db.settings, t)}
      </p>
      {reply && <p className="note contractor-reply">{reply}</p>}
      {sources.length > 0 && (
        <ul className="rate-sources" aria-label={t("مصادر السعر")}>
          {sources.map((s) => (
            <li key={s.component} className={s.staleDays !== undefined ? "stale" : undefined}>
              {componentName(s.component, t)}: {s.text}
              {s.staleDays !== undefined && ` · ${t("عمره {d} يوماً", { d: s.staleDays })}`}
            </li>
          ))}
        </ul>
      )}
      {missing.length > 0 && <p className="note missing">{missingPartsText(missing, t)}</p>}
      {!design && (
        <label>
          <input type="checkbox" checked={line.fullPrice === true} onChange={(e) => onSave({ ...line, fullPrice: e.currentTarget.checked || undefined })} />
          {t("السعر كامل (يشمل كل المكوّنات)")}
        </label>
      )}
      {!design && (
        <div className="calculators">
          <LaborCalculator key={`l-${line.id}`} line={line} db={db} onSave={onSave} t={t} />
          {!analysisMaterials && <MaterialCalculator key={`m-${line.id}`} line={line} db={db} onSave={onSave} t={t} />}
        </div>
      )}
      <QuantityQuery key={`q-${line.id}`} line={line} onSave={onSave} t={t} />
      <button
        type="button"
        disabled={!line.description.trim()}
        title={line.description.trim() ? undefined : t("اكتب وصف البند أولاً")}
        onClick={() => setAnalysing(true)}
      >
        {t("حلّل السعر")}
      </button>
      {analysing && <LineAnalysisDialog line={line} onUse={onSave} onClose={() => setAnalysing(false)} />}
      {market && (
        <>
          <h3>{t("سعر السوق الاسترشادي")}</h3>
          <MarketBadgeFull view={market} acc={accuracyOf(market, project.city, db.settings.staleDays, new Date(), t)} mid={marketMid(market, db.settings.vatPct)}
            suspicious={!market.estimated && !!market.note && isSuspiciousMatch(line.description, market.note)} t={t} />
        </>
      )}
      <h3>{t("أسعار المكتبة لهذا البند")}</h3>
      {saved.length === 0 ? (
        <p className="note">{t("لا توجد أسعار محفوظة لهذا البند بعد. أضفها من صفحة مكتبة الأسعار أو أدخل السعر يدوياً.")}</p>
      ) : (
        <ul className="saved-prices">
          {saved.map((p) => {
            const net = roundMoney(netOfVat(p, db.settings.vatPct));
            return (
              <li key={p.id}>
                {componentName(p.covers, t)} · {t(sourceLabel(p.source))} · <span className="num">{formatMoney(net)}</span> {t("السعر دون ضريبة")} · {p.date}
                <button type="button" onClick={() => take(p.covers, p.id, net)}>
                  {t("استخدمه")}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </Dialog>
  );
}
