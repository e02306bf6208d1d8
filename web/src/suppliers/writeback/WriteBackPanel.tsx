// The client's own workbook priced: shown in the quotation export dialog for projects whose lines
// came from a client workbook. The original file is never changed; the result is saved as a new file.
import { useMemo, useState } from "react";
import { translate } from "../../i18n";
import { readSpreadsheetInWorker } from "../../boq/readInWorker";
import { effectiveRates, isPendingLine, sellingUnitPrice } from "../../pricing/line";
import type { Project, Settings } from "../../pricing/model";
import { api, errorMessage } from "../../shell/api";
import type { FileEntry } from "../../shell/api/types";
import { saveBytes } from "../../shell/save";
import { clientSheets, planWriteBack, pricedFileName, rateRefs, type ClientSheet, type ColumnChoice, type WriteLine, type WritePlan } from "./plan";

export const MSG_NOT_XLSX = "يُقبل ملف Excel بصيغة xlsx فقط.";
export const MSG_NO_ITEMS = "لم أجد بنود جدول كميات في هذا الملف.";
const SHOWN = 5;

/** A project whose lines were read from a client workbook. */
export function hasClientOrigin(project: Pick<Project, "lines">): boolean {
  return project.lines.some((l) => typeof l.origin?.sheet === "string" && typeof l.origin?.row === "number");
}

export function writeLines(project: Project, settings: Settings): WriteLine[] {
  const rates = effectiveRates(project, settings);
  return project.lines.map((l) => ({
    id: l.id, description: l.description, zone: l.zone, qty: l.qty, price: sellingUnitPrice(l, rates), qtyPending: isPendingLine(l),
    origin: l.origin ? { sheet: l.origin.sheet, row: l.origin.row } : null,
  }));
}

const short = (s: string) => (s.length > 70 ? `${s.slice(0, 70)}…` : s);

export interface PanelDeps {
  pickFile(): Promise<FileEntry | null>;
  readBytes(f: FileEntry): Promise<Uint8Array>;
  save(name: string, bytes: Uint8Array): Promise<string | null>;
}
const realDeps: PanelDeps = {
  pickFile: async () => (await api.pickFiles())[0] ?? null,
  readBytes: (f) => api.readBytes(f),
  save: (name, bytes) => saveBytes(name, bytes, { name: "Excel", extensions: ["xlsx"] }),
};

export function WriteBackPanel({ project, settings, deps = realDeps }: { project: Project; settings: Settings; deps?: PanelDeps }) {
  const [file, setFile] = useState<{ name: string; bytes: Uint8Array; sheets: ClientSheet[] } | null>(null);
  const [choices, setChoices] = useState<Map<string, ColumnChoice>>(new Map());
  const [plan, setPlan] = useState<WritePlan | null>(null);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const lines = useMemo(() => writeLines(project, settings), [project, settings]);
  const byId = useMemo(() => new Map(project.lines.map((l) => [l.id, l.description])), [project]);

  const replan = async (f: NonNullable<typeof file>, ch: Map<string, ColumnChoice>) => {
    const first = planWriteBack(lines, f.sheets, ch);
    const formulas = await import("./patch").then((m) => m.formulaCells(f.bytes, rateRefs(first)));
    setPlan(planWriteBack(lines, f.sheets, ch, formulas));
  };

  const choose = async () => {
    setNotice(null);
    const entry = await deps.pickFile();
    if (!entry) return;
    if (!/\.xlsx$/i.test(entry.name)) {
      setNotice(translate(MSG_NOT_XLSX));
      return;
    }
    setBusy(true);
    try {
      const bytes = await deps.readBytes(entry);
      // The worker takes its own copy: the bytes are patched afterwards.
      const sheets = clientSheets(await readSpreadsheetInWorker(entry.name, bytes.slice()));
      if (sheets.length === 0) throw new Error(translate(MSG_NO_ITEMS));
      const f = { name: entry.name, bytes, sheets };
      setFile(f);
      await replan(f, choices);
    } catch (e) {
      setFile(null);
      setPlan(null);
      setNotice(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };

  const addColumns = async (sheet: string, on: boolean) => {
    const next = new Map(choices);
    next.set(sheet, { ...(next.get(sheet) ?? {}), addColumns: on });
    setChoices(next);
    if (file) await replan(file, next);
  };

  const save = async () => {
    if (!file || !plan) return;
    setBusy(true);
    try {
      const { patchXlsx } = await import("./patch");
      const { bytes, result } = await patchXlsx(file.bytes, plan.writes);
      const missing = Object.values(result).reduce((n, r) => n + (r === "nosheet" ? 0 : Object.values(r).filter((s) => s === "missing").length), 0);
      const saved = await deps.save(pricedFileName(file.name), bytes);
      if (saved) setNotice(missing ? translate("حُفظ الملف، لكن {n} خانة لم تُكتب (صفها غير موجود في الورقة). راجعها في الملف.", { n: missing }) : translate("حُفظ الملف المسعّر. ملف العميل الأصلي لم يتغير."));
    } catch (e) {
      setNotice(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };

  const list = (ids: readonly string[]) => (
    <>
      {ids.slice(0, SHOWN).map((id) => <li key={id}>{short(byId.get(id) ?? id)}</li>)}
      {ids.length > SHOWN && <li>{translate("و{n} غيرها", { n: ids.length - SHOWN })}</li>}
    </>
  );

  return (
    <section className="write-back" data-testid="write-back">
      <h3>{translate("أعد ملف العميل مسعّراً")}</h3>
      <button type="button" disabled={busy} onClick={() => void choose()}>{translate("اختر ملف العميل (xlsx)")}</button>
      {plan && file && (
        <>
          <p>{translate("{p} بنداً مسعّراً من {r} صفاً في ملف العميل.", { p: plan.priced, r: plan.rows })}</p>
          {plan.noPriceCol.map((s) => (
            <label key={s}>
              <input type="checkbox" checked={choices.get(s)?.addColumns === true} onChange={(e) => void addColumns(s, e.currentTarget.checked)} />
              {translate("لا عمود للسعر في {s}: أضف عمودي «سعر الوحدة» و«الإجمالي» بعد آخر عمود", { s })}
            </label>
          ))}
          {plan.formulaRate.length > 0 && (
            <p className="warning">{translate("{n} بنداً خانة سعرها في ملف العميل معادلة يحسبها الملف من أعمدة أخرى (مثل التوريد والتركيب)، فلن يُكتب فيها، في {s}. اكتب أسعار هذه الأعمدة في الملف بنفسك.", { n: plan.formulaRate.length, s: plan.formulaSheets.join("، ") })}</p>
          )}
          {plan.unpriced.length > 0 && (<><p>{translate("{n} بنداً من المشروع لم نجد صفها في ملف العميل:", { n: plan.unpriced.length })}</p><ul>{list(plan.unpriced)}</ul></>)}
          {plan.extra.length > 0 && (<><p>{translate("{n} صفاً في ملف العميل بلا بند في المشروع:", { n: plan.extra.length })}</p><ul>{plan.extra.slice(0, SHOWN).map((r) => <li key={`${r.sheet}-${r.row}`}>{short(r.name)}</li>)}{plan.extra.length > SHOWN && <li>{translate("و{n} غيرها", { n: plan.extra.length - SHOWN })}</li>}</ul></>)}
          {plan.qtyDiff.length > 0 && (<><p>{translate("{n} بنداً كميته غير كمية العميل:", { n: plan.qtyDiff.length })}</p><ul>{list(plan.qtyDiff.map((d) => d.lineId))}</ul></>)}
          <button type="button" className="primary" disabled={busy || plan.priced === 0} onClick={() => void save()}>{translate("احفظ الملف المسعّر")}</button>
        </>
      )}
      {notice && <p role="status">{notice}</p>}
    </section>
  );
}
