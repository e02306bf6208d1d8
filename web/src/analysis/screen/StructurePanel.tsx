// The structural take-off of the chosen structural sheets: their kinds, the sheet reading through the
// service, the few dimensions and rates the user supplies, and the items they give, sent with the
// drawing set when the user keeps them on.
import { useState } from "react";
import { translate } from "../../i18n";
import { openPdf } from "../../plans/pdf/document";
import { pageText } from "../../plans/pdf/text";
import { api, errorMessage } from "../../shell/api";
import type { ResultItem } from "../model/manifest";
import { FLOOR_LABELS, FLOORS, STRUCTURAL_KINDS, STRUCTURAL_LABELS, type Floor, type Sheet, type StructuralKind } from "../model/sheets";
import { settledText } from "../quantities/numbers";
import {
  defaultStructInputs, inputsWithHints, parseStructFacts, RATE_PLACEHOLDERS, structKindOf, structuralItems, structuralSummary, type StructFacts, type StructInputs,
} from "../quantities/structure";

export interface Structure { items: ResultItem[]; summary: string; scale: number }

// What goes with the request: the summary for the description and the items as the body's `structure`.
export function structureBody(s: Structure, source: string) {
  return { source, scale: s.scale, items: s.items.map((it) => ({ key: it.key, description: it.proposed.description, unit: it.proposed.unit, qty: it.proposed.qty })) };
}

const NUMBER_FIELDS = [
  ["footingT", "سماكة القواعد (م)"], ["pcT", "سماكة النظافة (م)"], ["pcOff", "بروز النظافة من كل جهة (م)"], ["beamD", "عمق الميدات (م)"],
  ["rFt", "تسليح القواعد (كجم/م³)"], ["rGb", "تسليح الميدات (كجم/م³)"], ["rCol", "تسليح الأعمدة (كجم/م³)"],
] as const;
const PLACEHOLDER: Partial<Record<string, string>> = RATE_PLACEHOLDERS;

export const kindOfSheet = (s: Sheet): StructuralKind => s.sub ?? structKindOf(s.title ?? "") ?? "foundation";

export function StructurePanel({ sheets, pdf, name, onSheet, onChange }: {
  sheets: readonly Sheet[]; pdf: () => Uint8Array; name: string;
  onSheet: (page: number, sub: StructuralKind) => void;
  onChange: (s: Structure | null) => void;
}) {
  const [facts, setFacts] = useState<StructFacts | null>(null);
  const [inputs, setInputs] = useState<StructInputs>(defaultStructInputs);
  const [on, setOn] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const publish = (f: StructFacts | null, i: StructInputs, keep: boolean) => {
    if (!f || !keep) return onChange(null);
    const items = structuralItems(f, i);
    onChange(items.length ? { items, summary: structuralSummary(f, items), scale: f.scale } : null);
  };
  const setInput = (next: StructInputs) => {
    setInputs(next);
    publish(facts, next, on);
  };

  async function read() {
    setBusy(true);
    setError(null);
    const doc = await openPdf(pdf().slice());
    try {
      const pages = [];
      for (const s of sheets) pages.push({ page: s.page, kind: kindOfSheet(s), title: s.title ?? "", text: await pageText(doc, s.page, undefined, 6000) });
      const found = parseStructFacts(await api.structure({ source: name, lang: "ar", pages }));
      if (!found) {
        setError(translate("لم يجد البرنامج عناصر إنشائية في هذه اللوحات."));
        setFacts(null);
        return publish(null, inputs, on);
      }
      const next = inputsWithHints(inputs, found);
      setFacts(found);
      setInputs(next);
      publish(found, next, on);
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      void doc.destroy();
      setBusy(false);
    }
  }

  const items = facts && on ? structuralItems(facts, inputs) : [];
  const columnPages = facts?.pages.filter((p) => p.kind === "columns" || p.kind === "slab") ?? [];
  return (
    <section className="an-structure" data-testid="an-structure" aria-label={translate("الحصر الإنشائي")}>
      <h3>{translate("الحصر الإنشائي")}</h3>
      <ul>
        {sheets.map((s) => (
          <li key={s.page}>
            {translate("صفحة {n}", { n: s.page })}{" "}
            <select aria-label={translate("نوع اللوحة الإنشائية {n}", { n: s.page })} value={kindOfSheet(s)} onChange={(e) => onSheet(s.page, e.target.value as StructuralKind)}>
              {STRUCTURAL_KINDS.map((k) => <option key={k} value={k}>{translate(STRUCTURAL_LABELS[k])}</option>)}
            </select>
          </li>
        ))}
      </ul>
      <button type="button" className="btn" disabled={busy} onClick={() => void read()}>{translate("اقرأ اللوحات الإنشائية")}</button>
      {error && <p className="error" role="alert">{error}</p>}
      {facts && (
        <>
          <label>
            <input type="checkbox" checked={on} onChange={(e) => { setOn(e.target.checked); publish(facts, inputs, e.target.checked); }} />
            {translate("أضف الحصر الإنشائي إلى التحليل")}
          </label>
          <div className="an-structure-inputs">
            {NUMBER_FIELDS.map(([k, label]) => (
              <label key={k}>
                {translate(label)}
                <input inputMode="decimal" value={inputs[k]} placeholder={PLACEHOLDER[k]}
                  onChange={(e) => setInput({ ...inputs, [k]: e.target.value })} onBlur={(e) => setInput({ ...inputs, [k]: settledText(e.target.value) })} />
              </label>
            ))}
            {columnPages.map((p) => (
              <span key={p.page}>
                {p.kind === "columns" && (
                  <label>
                    {translate("ارتفاع الأعمدة - صفحة {n} (م)", { n: p.page })}
                    <input inputMode="decimal" value={inputs.colH[p.page] ?? ""}
                      onChange={(e) => setInput({ ...inputs, colH: { ...inputs.colH, [p.page]: e.target.value } })}
                      onBlur={(e) => setInput({ ...inputs, colH: { ...inputs.colH, [p.page]: settledText(e.target.value) } })} />
                  </label>
                )}
                <label>
                  {translate("دور صفحة {n}", { n: p.page })}
                  <select value={inputs.floors[p.page] ?? ""} onChange={(e) => setInput({ ...inputs, floors: { ...inputs.floors, [p.page]: (e.target.value || undefined) as Floor | undefined } })}>
                    <option value="">—</option>
                    {FLOORS.map((f) => <option key={f} value={f}>{p.kind === "slab" ? translate("سقف الدور {v}", { v: translate(FLOOR_LABELS[f]) }) : translate(FLOOR_LABELS[f])}</option>)}
                  </select>
                </label>
              </span>
            ))}
          </div>
          <table className="an-structure-items" data-testid="an-structure-items">
            <tbody>
              {items.map((it) => (
                <tr key={it.key} data-key={it.key}>
                  <td dir="auto">{it.proposed.description}</td>
                  <td className="num">{it.proposed.qty ?? "—"}</td>
                  <td>{it.proposed.unit}</td>
                  <td className="muted" dir="auto">{it.basis.text}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </section>
  );
}
