// The line editor's calculators (labour by the day, materials by their quantities) and the quantity
// query to the take-off engineer.

import { useState } from "react";
import type { CompanyDb, Item, LaborInput, Line, MaterialRow } from "../model";
import { emptyMaterialRow, laborUnitCost, materialUnitCost, newLaborInput, startMaterialRows, useLaborCalc, useMaterialCalc } from "../calculators";
import { formatMoney, parseTypedNumber } from "../money";
import * as store from "../../data/actions";
import type { Item as StoredItem, Settings as StoredSettings } from "../../data/model";
import { calculatorTemplates } from "../../library/materialTemplates";
import type { Translate } from "../external";

const num = (s: string) => {
  const v = parseTypedNumber(s);
  return Number.isFinite(v) && v >= 0 ? v : 0;
};

/** The calculators of a line are kept on its library item too, when they differ from the item's. */
function keepOnItem(db: CompanyDb, line: Line): void {
  const item = line.itemId ? db.items.find((i) => i.id === line.itemId) : undefined;
  if (!item) return;
  const next: Item = { ...item };
  let changed = false;
  if (line.laborCalc && JSON.stringify(item.laborCalc) !== JSON.stringify(line.laborCalc)) (next.laborCalc = line.laborCalc), (changed = true);
  if (line.materialCalc && JSON.stringify(item.materialCalc) !== JSON.stringify(line.materialCalc)) (next.materialCalc = line.materialCalc), (changed = true);
  if (changed) store.saveItem(next as unknown as StoredItem);
}

export function LaborCalculator({ line, db, onSave, t }: { line: Line; db: CompanyDb; onSave: (l: Line) => void; t: Translate }) {
  const [input, setInput] = useState<LaborInput>(() => line.laborCalc ?? newLaborInput());
  const field = (k: keyof LaborInput, label: string) => (
    <label>
      {label}
      <input inputMode="decimal" aria-label={label} value={input[k] ? String(input[k]) : ""} onChange={(e) => setInput({ ...input, [k]: num(e.currentTarget.value) })} />
    </label>
  );
  return (
    <fieldset className="calc labor-calc">
      <legend>{t("حاسبة العمالة اليومية")}</legend>
      {field("wage", t("أجر اليوم"))}
      {field("crew", t("عدد العمال"))}
      {field("output", t("الإنتاج اليومي"))}
      <span className="num">{formatMoney(laborUnitCost(input))}</span>
      <button
        type="button"
        disabled={!(input.output > 0)}
        onClick={() => {
          const next = useLaborCalc(line, input);
          onSave(next);
          keepOnItem(db, next);
        }}
      >
        {t("استخدم")}
      </button>
    </fieldset>
  );
}

export function MaterialCalculator({ line, db, onSave, t }: { line: Line; db: CompanyDb; onSave: (l: Line) => void; t: Translate }) {
  const [rows, setRows] = useState<MaterialRow[]>(() => startMaterialRows(line, calculatorTemplates(db.settings as Record<string, unknown>), db.settings));
  const set = (i: number, patch: Partial<MaterialRow>) => setRows(rows.map((r, j) => (j === i ? { ...r, ...patch } : r)));
  return (
    <fieldset className="calc material-calc">
      <legend>{t("حاسبة المواد")}</legend>
      {rows.map((r, i) => (
        <div key={i} className="material-row">
          <input aria-label={t("المادة")} value={r.name} onChange={(e) => set(i, { name: e.currentTarget.value.slice(0, 200) })} />
          <input aria-label={t("وحدتها")} value={r.unit} onChange={(e) => set(i, { unit: e.currentTarget.value.slice(0, 20) })} />
          <input aria-label={t("الكمية للوحدة")} inputMode="decimal" value={r.per ? String(r.per) : ""} onChange={(e) => set(i, { per: num(e.currentTarget.value) })} />
          <input aria-label={t("سعرها")} inputMode="decimal" value={r.price ? String(r.price) : ""} onChange={(e) => set(i, { price: num(e.currentTarget.value) })} />
        </div>
      ))}
      <button type="button" onClick={() => setRows([...rows, emptyMaterialRow()])}>
        {t("أضف مادة")}
      </button>
      <span className="num">{formatMoney(materialUnitCost(rows))}</span>
      <button
        type="button"
        onClick={() => {
          const res = useMaterialCalc(line, rows, db.settings);
          onSave(res.line);
          if (res.settings !== db.settings) store.saveSettings(res.settings as unknown as StoredSettings);
          keepOnItem(db, res.line);
        }}
      >
        {t("استخدم")}
      </button>
    </fieldset>
  );
}

export function queryText(line: Pick<Line, "qtyQuery">): string {
  const q = line.qtyQuery;
  return typeof q === "string" ? q : q && typeof q.text === "string" ? q.text : "";
}

export function QuantityQuery({ line, onSave, t }: { line: Line; onSave: (l: Line) => void; t: Translate }) {
  const [text, setText] = useState(queryText(line));
  return (
    <fieldset className="qty-query">
      <legend>{t("استفسار عن الكمية للحاصر")}</legend>
      <textarea aria-label={t("استفسار عن الكمية للحاصر")} placeholder={t("مثال: الكمية تبدو أقل من المخطط، راجع غرفة النوم ٢")} value={text} onChange={(e) => setText(e.currentTarget.value.slice(0, 1000))} />
      <button type="button" disabled={!text.trim()} onClick={() => onSave({ ...line, qtyQuery: { text: text.trim(), at: new Date().toISOString() } })}>
        {t("أرسل للحاصر")}
      </button>
    </fieldset>
  );
}
