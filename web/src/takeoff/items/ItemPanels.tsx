// The item list's smaller panels: the codes to unify, the rows handed to the project and the summary.
import { useEffect, useRef, useState } from "react";
import { setCommandHandler } from "../measure/hooks";
import type { CompanyDb } from "../../data/model";
import { translate } from "../../i18n";
import { formatMoney } from "../../pricing/money";
import type { Meas } from "../document";
import type { CodeDef, Variant } from "./codeDefs";
import { estimatedCost } from "./pricing";
import type { QtyRow } from "./rows";

export function UnifyCodes({ variants, onApply, onCancel }: { variants: { code: string; variants: Variant[] }[]; onApply: (chosen: CodeDef[]) => void; onCancel: () => void }) {
  const [pick, setPick] = useState<number[]>(() => variants.map(() => 0));
  return (
    <div className="tk-unify" role="dialog" aria-label={translate("توحيد الرموز في المشروع…")} data-testid="tk-unify">
      {variants.length === 0 ? <p>{translate("كل رمز معرّف بطريقة واحدة في مخططات المشروع.")}</p> : variants.map((v, i) => (
        <fieldset key={v.code}>
          <legend><bdi>{v.code}</bdi></legend>
          {v.variants.map((x, j) => (
            <label key={j}>
              <input type="radio" name={`code-${i}`} checked={pick[i] === j} onChange={() => setPick(pick.map((p, k) => (k === i ? j : p)))} />
              <span className="tk-swatch" style={{ background: x.def.color || "#999" }} aria-hidden /> <bdi>{x.def.desc || "—"}</bdi> ({x.def.mk}/{x.def.mks})
              {" "}{translate("{n} بنداً في {d}", { n: x.count, d: x.drawings.join("، ") })}
            </label>
          ))}
        </fieldset>
      ))}
      {variants.length > 0 && <button type="button" className="primary" onClick={() => onApply(variants.map((v, i) => v.variants[pick[i] ?? 0]!.def))}>{translate("طبّق")}</button>}
      <button type="button" onClick={onCancel}>{translate("إلغاء")}</button>
    </div>
  );
}

export function ProjectRowsTable({ rows }: { rows: readonly QtyRow[] }) {
  if (rows.length === 0) return <p className="hint">{translate("لا كميات بعد: ارسم أو عُدّ على المخطط.")}</p>;
  return (
    <table className="tk-rows" data-testid="tk-rows">
      <caption>{translate("ما يذهب إلى جدول الكميات")}</caption>
      <tbody>
        {rows.map((r) => (
          <tr key={r.id} className={r.ref ? "ref" : undefined} title={r.note}>
            <td><bdi>{r.name}</bdi>{r.needType && <span> {translate("(اختر نوع العمل)")}</span>}</td>
            <td>{r.qty}</td>
            <td>{r.unit}</td>
            <td>{r.ref ? translate("مرجعي") : r.place}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** The quantities sent to the project per place and unit (reference rows left out). */
export function quantitiesByPlace(rows: readonly QtyRow[], noPlace: string): [string, [string, number][]][] {
  const out = new Map<string, Map<string, number>>();
  for (const r of rows) {
    if (r.ref) continue;
    const p = r.place || noPlace;
    const units = out.get(p) ?? new Map<string, number>();
    units.set(r.unit, (units.get(r.unit) ?? 0) + r.qty);
    out.set(p, units);
  }
  return [...out].map(([p, u]) => [p, [...u].map(([unit, q]) => [unit, Math.round(q * 1000) / 1000] as [string, number])]);
}

export function Summary({ rows, meas, db, city }: { rows: readonly QtyRow[]; meas: readonly Meas[]; db: CompanyDb; city: string }) {
  const byPlace = quantitiesByPlace(rows, translate("بلا مبنى ولا دور"));
  const cost = estimatedCost(meas, rows, db, city);
  // The typed summary command opens it.
  const shown = useRef<HTMLDetailsElement>(null);
  useEffect(() => {
    setCommandHandler("summary", () => {
      const el = shown.current;
      if (!el) return;
      el.open = true;
      el.scrollIntoView?.({ block: "nearest" });
    });
    return () => setCommandHandler("summary", null);
  }, []);
  return (
    <details className="tk-summary" ref={shown}>
      <summary>{translate("ملخّص الحصر")}</summary>
      <h4>{translate("حسب المكان")}</h4>
      <ul data-testid="tk-by-place">
        {byPlace.map(([p, units]) => (
          <li key={p}><bdi>{p}</bdi>: {units.map(([u, q]) => `${q} ${u}`).join(" · ")}</li>
        ))}
      </ul>
      <h4>{translate("التكلفة التقديرية (الأصناف المربوطة بالمكتبة)")}</h4>
      <p data-testid="tk-cost">{formatMoney(cost.cost)} {db.settings.currency}</p>
      <p>{translate("مربوط {a} من {b} بند. اربط الباقي من بطاقة كل بند لتكتمل التكلفة.", { a: cost.linked, b: cost.items })}</p>
    </details>
  );
}
