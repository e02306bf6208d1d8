// Advanced mode's first step: the items table with its filters and bulk changes, and the packages tab.
import { useState, type ReactNode } from "react";
import { CONF_HEADING } from "../../boq/assign";
import { translate } from "../../i18n";
import { coverage, type Distribution, type Package } from "../coverage";
import type { TenderDoc } from "../store";
import { addSelected, assignSelected, FILTER_LABEL, filterItems, natureSelected, packageFromSelected, resetSelected, type ItemFilter } from "./advanced";
import { HeadingTradeSelect } from "./HeadingTrade";
import { assignedOf, type SplitModel } from "./model";
import { PackagesTab } from "./PackagesTab";
import { headingIndent, headingLines, rowStatus, STATUS_LABEL } from "./review";

const FILTERS: ItemFilter[] = ["review", "unassigned", "conflict", "likely", "uncovered"];
const SHOWN = 200;

export function ItemsTable({ doc, model, tradeName, change }: { doc: TenderDoc; model: SplitModel; tradeName: (id: string) => string; change: (d: TenderDoc) => void }) {
  const [tab, setTab] = useState<"items" | "packages">("items");
  const [filter, setFilter] = useState<ItemFilter | null>(null);
  // The rows of a coverage-map cell, shown in the items tab.
  const [fromMap, setFromMap] = useState<string[] | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [told, setTold] = useState<string | null>(null);
  const cov = coverage(doc as unknown as Distribution);
  const items = model.rows.filter((r) => r.kind === "item");
  const shown = fromMap ?? filterItems(doc, items.map((r) => r.id), filter, cov);
  const ids = [...selected].filter((id) => items.some((r) => r.id === id));
  const explicit = (doc.pk?.list ?? []) as unknown as Package[];
  const sendable = model.packages.filter((p) => !p.off);

  const apply = (next: TenderDoc) => {
    change(next);
    setTold(translate("عُدّلت حزم {n} بنداً. للتراجع اضغط Ctrl+Z.", { n: ids.length }));
  };
  const toggle = (id: string) => setSelected((s) => {
    const n = new Set(s);
    if (n.has(id)) n.delete(id);
    else n.add(id);
    return n;
  });
  // Headings are shown above their first listed row; choosing one selects every row under it.
  const lines = headingLines(model.rows, doc.heads as never, doc.assign as never, doc.ok, doc.headTrade);
  const pickHeading = (all: readonly string[], on: boolean) => setSelected((s) => {
    const n = new Set(s);
    for (const id of all) if (on) n.add(id); else n.delete(id);
    return n;
  });
  const headingRows = (path: readonly number[], done: Set<number>): ReactNode[] => path.filter((i) => !done.has(i)).map((i) => {
    done.add(i);
    const l = lines[i];
    if (!l || l.all.length === 0) return null;
    const h = doc.heads[i] as { text?: unknown; code?: unknown };
    const label = [h.code, h.text].filter((x) => typeof x === "string" && x !== "").join(" ");
    return (
      <tr key={`h:${l.id}`} className="split-item-head" data-testid="split-item-head">
        <td><input type="checkbox" aria-label={translate("حدّد العنوان «{v}»", { v: label })} title={l.own.length === 0 ? translate("بنوده تحت العناوين الفرعية") : undefined}
          checked={l.all.every((id) => selected.has(id))} onChange={(e) => pickHeading(l.all, e.target.checked)} /></td>
        <th colSpan={2} style={{ paddingInlineStart: headingIndent(l.depth) }}>{label}</th>
        <td colSpan={2}>
<HeadingTradeSelect doc={doc} model={model} headId={l.id} label={label} tradeName={tradeName} change={change} />
        </td>
      </tr>
    );
  });
  const headsShown = new Set<number>();
  const [naming, setNaming] = useState<string | null>(null);
  const newPackage = () => {
    const name = (naming ?? "").trim();
    setNaming(null);
    if (name !== "") apply(packageFromSelected(doc, ids, name).doc);
  };

  return (
    <div className="split-items" data-testid="split-items">
      <div role="tablist">
        <button type="button" role="tab" aria-selected={tab === "items"} onClick={() => setTab("items")}>{translate("البنود")}</button>
        <button type="button" role="tab" aria-selected={tab === "packages"} onClick={() => setTab("packages")}>{translate("الحزم ({n})", { n: explicit.filter((p) => !p.off).length })}</button>
      </div>
      {tab === "items" ? (
        <>
          <div className="split-filters">
            {FILTERS.map((f) => (
              <label key={f}><input type="radio" name="split-filter" checked={!fromMap && filter === f} onChange={() => { setFromMap(null); setFilter(f); }} />{translate(FILTER_LABEL[f])}</label>
            ))}
            {fromMap && <label><input type="radio" name="split-filter" checked readOnly />{translate("من خريطة التغطية")}</label>}
            <label><input type="radio" name="split-filter" checked={!fromMap && filter === null} onChange={() => { setFromMap(null); setFilter(null); }} />{translate("الكل")}</label>
          </div>
          <div className="split-actions">
            <select aria-label={translate("أسند المحدّد إلى…")} value="" disabled={ids.length === 0} onChange={(e) => e.target.value && apply(assignSelected(doc, ids, e.target.value === "-" ? null : e.target.value))}>
              <option value="">{translate("أسند المحدّد إلى…")}</option>
              {model.trades.map((t) => <option key={t.id} value={t.id}>{tradeName(t.id)}</option>)}
            </select>
            <select aria-label={translate("أضف إلى حزمة…")} value="" disabled={ids.length === 0} onChange={(e) => {
              const [pkg, part] = e.target.value.split("|");
              if (pkg) apply(addSelected(doc, ids, pkg, part === "s" ? "s" : undefined));
            }}>
              <option value="">{translate("أضف إلى حزمة…")}</option>
              {sendable.map((p) => [
                <option key={p.id} value={p.id}>{translate("{v}: كاملاً (توريد وتركيب)", { v: `${p.code} ${p.name}` })}</option>,
                <option key={`${p.id}|s`} value={`${p.id}|s`}>{translate("{v}: التوريد فقط", { v: `${p.code} ${p.name}` })}</option>,
              ])}
            </select>
            <select aria-label={translate("طبيعة البند")} value="" disabled={ids.length === 0} onChange={(e) => {
              const v = e.target.value;
              if (v) apply(natureSelected(doc, ids, v === "auto" ? null : (v as "s" | "i" | "si")));
            }}>
              <option value="">{translate("طبيعة البند")}</option>
              <option value="si">{translate("توريد وتركيب")}</option>
              <option value="s">{translate("توريد فقط")}</option>
              <option value="i">{translate("تركيب فقط")}</option>
              <option value="auto">{translate("طبيعة البند: تلقائية")}</option>
            </select>
            {naming === null
              ? <button type="button" disabled={ids.length === 0} onClick={() => setNaming("")}>{translate("حزمة جديدة من المحدد…")}</button>
              : <input aria-label={translate("اسم الحزمة الجديدة")} placeholder={translate("اسم الحزمة الجديدة")} value={naming} autoFocus onChange={(e) => setNaming(e.target.value)}
                  onKeyDown={(e) => { if (e.key === "Enter") newPackage(); else if (e.key === "Escape") setNaming(null); }} />}
            <button type="button" disabled={ids.length === 0} onClick={() => apply(resetSelected(doc, ids))}>{translate("أرجع الحزم والطبيعة تلقائية")}</button>
          </div>
          {told && <p role="status">{told}</p>}
          <table>
            <tbody>
              {shown.slice(0, SHOWN).map((id) => {
                const r = items.find((x) => x.id === id)!;
                const a = assignedOf(doc, id);
                const s = rowStatus(a, doc.ok, id);
                const covers = cov.covers.get(id) ?? [];
                const hint = (a as { nHint?: "s" | "i" } | undefined)?.nHint;
                const twice = cov.overlaps.some((o) => o.row === id);
                return [...headingRows(r.path, headsShown), (
                  <tr key={id} data-testid="split-item">
                    <td><input type="checkbox" aria-label={`${r.code} ${r.text}`} checked={selected.has(id)} onChange={() => toggle(id)} /></td>
                    <td>{r.code}</td><td>{r.text}</td>
                    <td>
                      {a?.trade ? tradeName(a.trade) : translate("غير مسند")}{STATUS_LABEL[s] ? <em> {translate(STATUS_LABEL[s]!)}</em> : null}
                      {a?.conf === CONF_HEADING && s !== "manual" && <em> {translate("يتبع العنوان")}</em>}
                    </td>
                    <td>
                      {covers.map((c) => model.packages.find((p) => p.id === c.pkg)?.code ?? c.pkg).join(translate("، "))}
                      {twice && <p className="warning">{translate("جزء من البند أخذته حزمتان بلا تنافس معلن، فيُسعّر مرتين")}</p>}
                      {hint && !doc.packUser?.[id]?.nature && (
                        <button type="button" onClick={() => change(natureSelected(doc, [id], hint))}>
                          {translate("اقتراح فقط: اضغط لتجعل البند «{v}»", { v: translate(hint === "s" ? "توريد فقط" : "تركيب فقط") })}
                        </button>
                      )}
                    </td>
                  </tr>
                )];
              })}
            </tbody>
          </table>
          {shown.length > SHOWN && <p>{translate("يظهر أول {m} من {n}.", { m: SHOWN, n: shown.length })}</p>}
        </>
      ) : (
        <PackagesTab doc={doc} model={model} cov={cov} tradeName={tradeName} change={change} showRows={(ids) => { setFromMap(ids); setTab("items"); }} />
      )}
    </div>
  );
}
