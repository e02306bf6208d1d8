// The review table of an analysis result and its acceptance into the current or a new project.
import { useState } from "react";
import { saveProject, useCompany } from "../../data";
import { translate } from "../../i18n";
import type { AnalysisResult } from "../model/manifest";
import { basisText, confidencePct, counters, linesFromRows, mergeRows, newLinesOnly, newProjectFrom, rowsFromResult, type ReviewRow } from "./rows";

export interface ReviewProps {
  result: AnalysisResult;
  files: string[];
  kind: string;
  projectId: string | null;
  onAccepted?: (projectId: string) => void;
}

export function Review({ result, files, kind, projectId, onAccepted }: ReviewProps) {
  const db = useCompany();
  const [rows, setRows] = useState<ReviewRow[]>(() => rowsFromResult(result));
  const [picked, setPicked] = useState<string[]>([]);
  const [note, setNote] = useState<string | null>(null);
  const [target, setTarget] = useState<string>(projectId ?? "");
  const [name, setName] = useState("");
  const c = counters(rows);

  const merge = () => {
    const out = mergeRows(rows, picked);
    if ("refused" in out) return setNote(translate(out.refused));
    setRows(out.rows);
    setPicked([]);
  };
  const remove = () => {
    setRows(rows.filter((r) => !picked.includes(r.key)));
    setPicked([]);
  };

  function accept() {
    const prefix = result.id || "ai";
    const lines = linesFromRows(rows, { source: translate("من تحليل: {v0}", { v0: files.join("، ") }), prefix });
    const saved = { id: result.id || prefix, savedAt: new Date().toISOString(), files, kind, manifest: result, rows: rows.map(({ item: _i, ...r }) => r) };
    let id = target;
    const existing = target ? db.projects.find((p) => p.id === target) : undefined;
    if (existing) {
      const fresh = kind === "boq" ? newLinesOnly(existing, lines) : lines;
      saveProject({ ...existing, lines: [...existing.lines, ...fresh], lastAnalysis: saved });
    } else {
      const p = newProjectFrom({ name, files }, db.settings);
      saveProject({ ...p, lines, lastAnalysis: saved });
      id = p.id;
    }
    setNote(translate("أُضيف {n} بنداً إلى المشروع.", { n: lines.length }));
    onAccepted?.(id);
  }

  return (
    <section className="an-review" data-testid="an-review">
      <p className="warn">{translate("نتائج الذكاء الاصطناعي تقديرية، فراجعها قبل الاعتماد.")}</p>
      <p className="muted">
        {translate("{n} بند يحتاج قسماً", { n: c.noDivision })} · {translate("{n} بند بلا كمية", { n: c.noQty })}
      </p>
      <div className="an-review-tools">
        <button type="button" className="btn" onClick={() => setPicked(picked.length === rows.length ? [] : rows.map((r) => r.key))}>
          {translate("حدد الكل للدمج أو الحذف")}
        </button>
        <button type="button" className="btn" disabled={picked.length < 2} onClick={merge}>{translate("ادمج")}</button>
        <button type="button" className="btn" disabled={picked.length === 0} onClick={remove}>{translate("احذف")}</button>
        <button type="button" className="btn" onClick={() => setRows(rows.map((r) => ({ ...r, include: true })))}>{translate("أضف الكل")}</button>
      </div>
      {note && <p role="status">{note}</p>}
      <table className="an-review-table">
        <thead>
          <tr>
            <th />
            <th>{translate("القسم")}</th><th>{translate("وصف البند")}</th><th>{translate("الوحدة")}</th>
            <th>{translate("الكمية")}</th><th>{translate("أساس الكمية")}</th><th />
          </tr>
        </thead>
        <tbody>
          {rows.map((r) => {
            const pct = confidencePct(r.item);
            return (
              <tr key={r.key} data-key={r.key}>
                <td>
                  <input type="checkbox" aria-label={translate("للدمج أو الحذف")} checked={picked.includes(r.key)}
                    onChange={(e) => setPicked(e.target.checked ? [...picked, r.key] : picked.filter((k) => k !== r.key))} />
                </td>
                <td>{r.division}</td>
                <td dir="auto">{r.description}</td>
                <td>{r.unit}</td>
                <td className="num">{r.qty ?? "—"}</td>
                <td>{translate(basisText(r.item))}{pct !== null ? ` · ${translate("ثقة {n}٪", { n: pct })}` : ""}</td>
                <td>
                  <input type="checkbox" aria-label={translate("أدرج")} checked={r.include}
                    onChange={(e) => setRows(rows.map((x) => (x.key === r.key ? { ...x, include: e.target.checked } : x)))} />
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <div className="an-accept">
        <label>
          {translate("المشروع")}
          <select value={target} onChange={(e) => setTarget(e.target.value)}>
            <option value="">{translate("مشروع جديد")}</option>
            {db.projects.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
          </select>
        </label>
        {!target && (
          <label>
            {translate("اسم المشروع")}
            <input value={name} onChange={(e) => setName(e.target.value)} />
          </label>
        )}
        <button type="button" className="btn primary" disabled={!rows.some((r) => r.include)} onClick={accept}>{translate("اعتمد البنود في المشروع")}</button>
      </div>
    </section>
  );
}
