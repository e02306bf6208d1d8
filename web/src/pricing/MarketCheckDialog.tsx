// The market check of a project: lines far from the market first, with keep, apply the mid,
// or a typed value.

import { useState } from "react";
import { useLanguage } from "../i18n";
import { marketCheck, shortDescription, type CheckResult } from "./market";
import { componentName, missingPartsText } from "./line";
import { formatMoney, parseTypedNumber } from "./money";
import { scaleToUnitCost } from "./edit";
import * as store from "../data/actions";
import { current } from "../data/store";
import { findProject, stored, useCompanyDb } from "./boqStore";
import type { CompanyDb } from "./model";
import { tr, type Translate } from "./external";
import { Dialog } from "./Dialog";

/** Applies a market value to a line: one component, or every component in proportion for a complete price. */
export function applyMarketValue(projectId: string, r: CheckResult, value: number): void {
  const line = findProject(current() as unknown as CompanyDb, projectId)?.lines.find((l) => l.id === r.line.id);
  if (line) store.saveLine(projectId, stored(scaleToUnitCost(line, r.covers, value)));
}

function signedPct(v: number): string {
  return `${v > 0 ? "+" : v < 0 ? "−" : ""}${Math.abs(v).toFixed(1)}٪`;
}

export function MarketCheckDialog({ projectId, onOpenLine, onClose, t = tr }: {
  projectId: string;
  onOpenLine?: (lineId: string) => void;
  onClose: () => void;
  t?: Translate;
}) {
  useLanguage();
  const db = useCompanyDb();
  const project = findProject(db, projectId);
  const [showAll, setShowAll] = useState(false);
  const [kept, setKept] = useState<ReadonlySet<string>>(new Set());
  const [typed, setTyped] = useState<Record<string, string>>({});
  if (!project) return null;
  const results = marketCheck(project, db);
  const far = results.filter((r) => r.flag === "high" || r.flag === "low").length;
  const partial = results.filter((r) => r.flag === "partial").length;
  const rows = results.filter((r) => !kept.has(r.line.id) && (showAll || r.flag !== "ok"));
  return (
    <Dialog title={t("مقارنة بالسوق")} onClose={onClose} t={t} className="market-check">
      {results.length === 0 ? (
        <p>{t("لا بند مسعّر له تقدير سوق بعد.")}</p>
      ) : (
        <>
          <p>
            {t("البنود المقارنة: {n} بنداً، والبعيد منها عن السوق (أكثر من 15٪ أو خارج نطاقه): {f} بنداً.", { n: results.length, f: far })}
            {partial > 0 && <> {t("و{k} بنداً سعره كامل في السوق وينقصه في المشروع جزء.", { k: partial })}</>}
          </p>
          <label>
            <input type="checkbox" checked={showAll} onChange={(e) => setShowAll(e.currentTarget.checked)} />
            {t("اعرض كل البنود")}
          </label>
          <table>
            <tbody>
              {rows.map((r) => {
                const value = parseTypedNumber(typed[r.line.id] ?? "");
                return (
                  <tr key={r.line.id} data-line={r.line.id} className={`flag-${r.flag}`}>
                    <td>
                      <button type="button" className="link" onClick={() => onOpenLine?.(r.line.id)}>
                        {shortDescription(r.line.description)}
                      </button>
                    </td>
                    <td>
                      {t(r.line.unit)} · {r.covers === "subcontract" ? t("سعر كامل") : componentName(r.covers, t)}
                    </td>
                    <td className="num">{formatMoney(r.mine)}</td>
                    <td className="num">
                      {formatMoney(r.low)} – {formatMoney(r.mid)} – {formatMoney(r.high)}
                    </td>
                    <td className="num">{r.flag === "partial" ? missingPartsText(r.missing, t) : signedPct(r.diffPct)}</td>
                    <td>
                      <button type="button" onClick={() => setKept(new Set([...kept, r.line.id]))}>
                        {t("أبقِ سعري")}
                      </button>
                      <button type="button" onClick={() => applyMarketValue(projectId, r, r.mid)}>
                        {t("اعتمد المتوسط")}
                      </button>
                      <input
                        aria-label={t("قيمة أخرى")}
                        inputMode="decimal"
                        value={typed[r.line.id] ?? ""}
                        onChange={(e) => setTyped({ ...typed, [r.line.id]: e.currentTarget.value })}
                      />
                      <button type="button" disabled={!(value >= 0)} onClick={() => applyMarketValue(projectId, r, value)}>
                        {t("طبّق")}
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </>
      )}
    </Dialog>
  );
}
