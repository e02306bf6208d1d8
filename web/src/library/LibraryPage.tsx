// The price library screen: items and resources tabs, the item dialog with its comparison,
// entries and price analysis, the price entry and resource dialogs, the stale-price request,
// the exchange workbook and the material templates editor. The rules live in the modules beside.

import { useMemo, useState } from "react";
import { translate } from "../i18n";
import { getLanguage } from "../i18n/runtime";
import {
  clearSamples, deleteItems, deletePrice, deleteResource, moveItems, saveItem, saveParty, savePrice, saveResource, saveSettings,
  useCompany, type Item as DataItem, type Party, type Price,
} from "../data";
import type { CompanyDb as DataDb } from "../data/model";
import { DIVISIONS } from "../analysis/model/divisions";
import { normalise as normaliseText } from "../data/text";
import { UNIT_WORDS } from "../pricing/external";
import { COMPONENTS, type AnalysisRow, type CompanyDb, type Component, type Item, type PriceRecord, type Resource } from "../pricing/model";
import { formatMoney, todayText } from "../pricing/money";
import { currentPrice, isStale, netOfVat, rankEntries } from "../pricing/prices";
import { calculatorsToAnalysis, valueAnalysis } from "../pricing/analysis";
import type { LaborInput, MaterialRow } from "../pricing/model";
import { itemPrices } from "../pricing/suggest";
import type { PageProps } from "../shell/pages";
import { ask, inform } from "../shell/dialogs";
import { errorMessage, api } from "../shell/api";
import { saveBytes, safeName } from "../shell/save";
import { readSpreadsheet } from "../boq/spreadsheet";
import { DropMenu, Field, Modal, SampleBadge, SourceBadge, StaleBadge, TwoStepDelete } from "../shell/widgets";
import {
  abovePctText, componentLabel, componentsOf, sourceLabel, DEFAULT_DIVISION, filterItems, libraryCounts, makePreferred, newEntry, priceCell, readSort,
  releasePreferred, renewedPrice, SORT_KEY, sortItems, staleRequest, staleRequestFileName, staleRequestLines, stillValid, supplierComparison, type ItemSort,
} from "./library";
import { addGuidePrice, guideMonth, hasGuidePrice, lookupGuide } from "./guide";
import { applyTemplate, offeredTemplates, saveAsTemplate, ANALYSIS_TEMPLATES_KEY } from "./analysisTemplates";
import { exchangeTables, ForeignFileError, mergeExchange, writeExchangeWorkbook } from "./exchange";
import { MaterialTemplatesDialog } from "./MaterialTemplatesDialog";
import { itemForLine, applyAnalysisToLine } from "./lineAnalysis";
import { requestWorkbook } from "../quote/xlsx/listWorkbooks";

const VAT_HELP = "فعّلها إن كانت الأسعار تشمل ضريبة القيمة المضافة. البرنامج يحسب السعر دونها عند التسعير، ويضيف الضريبة مرة واحدة على إجمالي المشروع.";
import type { Line } from "../pricing/model";

type Db = CompanyDb;
const asPricing = (db: DataDb) => db as unknown as Db;
const divisionName = (id: string) => translate(DIVISIONS.find((d) => d.id === id)?.label ?? id);
const partyName = (db: DataDb, id?: string) => (id ? db.parties.find((p) => p.id === id)?.name ?? "" : "");
const SORT_LABELS: Record<ItemSort, string> = { code: "الرمز", name: "الاسم", division: "القسم والتصنيف", newest: "الأحدث", oldest: "الأقدم", price: "السعر" };

function readStoredSort(): ItemSort {
  try { return readSort(localStorage.getItem(SORT_KEY)); } catch { return "division"; }
}

export function LibraryPage({ route, go }: PageProps) {
  const db = useCompany();
  const pdb = asPricing(db);
  const [tab, setTab] = useState<"items" | "resources">(route.tab === "resources" ? "resources" : "items");
  const [search, setSearch] = useState(typeof route.search === "string" ? route.search : "");
  const [division, setDivision] = useState("");
  const [staleOnly, setStaleOnly] = useState(route.stale === true);
  const [hideSamples, setHideSamples] = useState(true);
  const [partyId, setPartyId] = useState(typeof route.party === "string" ? route.party : "");
  const [sort, setSortState] = useState<ItemSort>(readStoredSort);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const [open, setOpen] = useState<Item | null>(() => (typeof route.item === "string" ? pdb.items.find((i) => i.id === route.item) ?? null : null));
  const [dialog, setDialog] = useState<"stale" | "templates" | null>(null);
  const [summary, setSummary] = useState("");
  const setSort = (s: ItemSort) => { setSortState(s); try { localStorage.setItem(SORT_KEY, s); } catch { /* device storage off */ } };

  const items = useMemo(() => sortItems(filterItems(pdb, { search, division, staleOnly, hideSamples, partyId }), sort, pdb), [pdb, search, division, staleOnly, hideSamples, partyId, sort]);
  const counts = libraryCounts(pdb);
  const staleRows = staleRequest(pdb).length;

  const addItem = () => setOpen({ id: crypto.randomUUID(), code: "", division: division || DEFAULT_DIVISION, category: "", name: "", spec: "", unit: "م²", createdAt: new Date().toISOString() });

  async function exportLibrary() {
    try {
      const lang = getLanguage();
      const bytes = await writeExchangeWorkbook(exchangeTables({ ...pdb, parties: db.parties }, lang), lang);
      const name = await saveBytes(`${safeName(db.settings.companyName || translate("مكتبة الأسعار"))} - ${todayText()}.xlsx`, bytes, { name: "Excel", extensions: ["xlsx"] });
      if (name) setSummary(translate("صُدِّر {n} بنداً.", { n: pdb.items.filter((i) => i.isSample !== true).length }));
    } catch (e) {
      void inform(errorMessage(e));
    }
  }

  async function mergeLibrary() {
    try {
      const [file] = await api.pickFiles();
      if (!file) return;
      const sheets = await readSpreadsheet({ name: file.name, bytes: await api.readBytes(file) });
      const m = mergeExchange({ ...pdb, parties: db.parties }, sheets, { city: db.settings.city, note: translate("من مكتبة مستوردة") });
      const c = m.counts;
      const text = translate("بنود جديدة {i}، أسعار {p}، جهات {r}، تُجووزت {s}؛ عناصر {e}، تحليلات {a}، قوالب {t}. أدمجها؟", { i: c.items, p: c.prices, r: c.parties, s: c.skipped, e: c.resources, a: c.analyses, t: c.templates });
      if (!(await ask(text))) return;
      const had = <T extends { id: string }>(list: readonly T[]) => new Map(list.map((x) => [x.id, x]));
      const oldItems = had(pdb.items), oldPrices = had(pdb.prices), oldParties = had(db.parties), oldRes = had(pdb.resources ?? []);
      for (const p of m.parties) if (oldParties.get(p.id) !== p) saveParty(p);
      for (const i of m.items) if (oldItems.get(i.id) !== i) saveItem(i as unknown as DataItem);
      for (const p of m.prices) if (oldPrices.get(p.id) !== p) savePrice(p as unknown as Price);
      for (const r of m.resources) if (JSON.stringify(oldRes.get(r.id)) !== JSON.stringify(r)) saveResource(r);
      saveSettings({ ...db.settings, [ANALYSIS_TEMPLATES_KEY]: m.templates });
      setSummary(text.replace(/ أدمجها؟$/, "").replace(/ Merge them\?$/, ""));
    } catch (e) {
      void inform(e instanceof ForeignFileError ? translate("هذا الملف ليس مكتبة أسعار مُصدَّرة من البرنامج.") : errorMessage(e));
    }
  }

  const toggle = (id: string) => { const next = new Set(chosen); if (next.has(id)) next.delete(id); else next.add(id); setChosen(next); };
  async function deleteChosen() {
    const ids = [...chosen];
    const n = pdb.prices.filter((p) => chosen.has(p.itemId)).length;
    const names = pdb.items.filter((i) => chosen.has(i.id)).slice(0, 5).map((i) => i.name).join(translate("، "));
    if (await ask(translate("حذف {k} بنداً ({names}) مع {n} سعراً؟", { k: ids.length, names, n }))) { deleteItems(ids); setChosen(new Set()); }
  }

  return (
    <div className="page library-page">
      <header className="page-head">
        <h1>{translate("مكتبة الأسعار")}</h1>
        <p className="muted">{translate("ذاكرة أسعار الشركة: أسعار الموردين والمقاولين ونتائج البحث المحفوظة")}</p>
        <DropMenu label={translate("المزيد")}>
          <button type="button" onClick={() => setDialog("templates")}>{translate("قوالب المواد")}</button>
          <button type="button" title={translate("رسمة واحدة تُخرج عدة بنود بمعادلاتها (جدار: لياسة ودهان ووزرة). يستعملها كل مهندسي الشركة")} onClick={() => go({ page: "qty-templates" })}>{translate("قوالب الكميات")}</button>
          <button type="button" title={translate("عروض أسعار الموردين وفواتيرهم (PDF أو صور)، أو ملفات Excel")} onClick={() => go({ page: "price-import" })}>{translate("استيراد عروض الموردين")}</button>
          <button type="button" onClick={() => void exportLibrary()}>{translate("صدّر المكتبة")}</button>
          <button type="button" title={translate("ملف مكتبة مُصدَّر من البرنامج: يُدمج دون تكرار، ولا يُحذف شيء موجود")} onClick={() => void mergeLibrary()}>{translate("ادمج مكتبة من جهاز آخر…")}</button>
        </DropMenu>
        {tab === "items" && <button type="button" className="btn primary" onClick={addItem}>{translate("إضافة بند")}</button>}
      </header>
      {summary && <p className="notice" role="status">{summary}</p>}
      <div className="tabs" role="tablist">
        <button type="button" role="tab" aria-selected={tab === "items"} onClick={() => setTab("items")}>{translate("البنود ({n})", { n: pdb.items.length })}</button>
        <button type="button" role="tab" aria-selected={tab === "resources"} onClick={() => setTab("resources")}>{translate("العناصر ({n})", { n: (pdb.resources ?? []).length })}</button>
      </div>
      {tab === "resources" ? <ResourcesTab /> : (
        <>
          <div className="filters">
            <input type="search" value={search} placeholder={translate("بحث بالرمز أو الاسم أو المواصفات")} onChange={(e) => setSearch(e.target.value)} />
            <select value={division} aria-label={translate("القسم")} onChange={(e) => setDivision(e.target.value)}>
              <option value="">{translate("كل الأقسام")}</option>
              {DIVISIONS.map((d) => <option key={d.id} value={d.id}>{translate(d.label)}</option>)}
            </select>
            <label className="check"><input type="checkbox" checked={staleOnly} onChange={(e) => setStaleOnly(e.target.checked)} />{translate("بنود أسعارها قديمة فقط")}</label>
            {counts.samples > 0 && <label className="check"><input type="checkbox" checked={hideSamples} onChange={(e) => setHideSamples(e.target.checked)} />{translate("أخفِ بنود المثال")}</label>}
            {partyId && <span className="chip on">{partyName(db, partyId)} <button type="button" className="link" aria-label={translate("أزل")} onClick={() => setPartyId("")}>×</button></span>}
            <select value={sort} aria-label={translate("الترتيب")} onChange={(e) => setSort(readSort(e.target.value))}>
              {(Object.keys(SORT_LABELS) as ItemSort[]).map((s) => <option key={s} value={s}>{translate(SORT_LABELS[s])}</option>)}
            </select>
            <span className="muted">{translate("{n} بنداً", { n: items.length })}</span>
          </div>
          {staleRows > 0 && <button type="button" className="btn" onClick={() => setDialog("stale")}>{translate("طلب تحديث الأسعار القديمة ({n})", { n: staleRows })}</button>}
          {counts.samples > 0 && (
            <p className="notice">{translate("{n} بنداً للتجربة (مثال) بأسعار تقريبية. احذفها حين تضيف أسعارك.", { n: counts.samples })}{" "}
              <TwoStepDelete label={translate("احذف بيانات المثال")} onConfirm={clearSamples} /></p>
          )}
          {chosen.size > 0 && (
            <div className="selection-bar">
              <select value="" aria-label={translate("انقل إلى قسم…")} onChange={(e) => { if (e.target.value) { moveItems([...chosen], e.target.value); setChosen(new Set()); } }}>
                <option value="">{translate("انقل إلى قسم…")}</option>
                {DIVISIONS.map((d) => <option key={d.id} value={d.id}>{translate(d.label)}</option>)}
              </select>
              <button type="button" className="btn danger" onClick={() => void deleteChosen()}>{translate("حذف")}</button>
              <button type="button" className="btn" onClick={() => setChosen(new Set())}>{translate("إلغاء التحديد")}</button>
            </div>
          )}
          <table className="grid">
            <thead><tr><th /><th>{translate("الرمز")}</th><th>{translate("البند")}</th><th>{translate("القسم")}</th><th>{translate("الوحدة")}</th><th>{translate("السعر")}</th></tr></thead>
            <tbody>
              {items.map((i) => (
                <tr key={i.id} onClick={() => setOpen(i)}>
                  <td onClick={(e) => e.stopPropagation()}><input type="checkbox" aria-label={translate("اختر")} checked={chosen.has(i.id)} onChange={() => toggle(i.id)} /></td>
                  <td dir="auto">{i.code}</td>
                  <td>{i.name} <SampleBadge show={i.isSample === true} /><div className="muted">{i.spec}</div></td>
                  <td>{divisionName(i.division)}<div className="muted">{i.category}</div></td>
                  <td>{i.unit}</td>
                  <td><PriceCellView item={i} /></td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
      {open && <ItemDialog item={open} onClose={() => setOpen(null)} />}
      {dialog === "stale" && <StaleDialog onClose={() => setDialog(null)} />}
      {dialog === "templates" && <MaterialTemplatesDialog onClose={() => setDialog(null)} />}
    </div>
  );
}

function PriceCellView({ item }: { item: Item }) {
  const db = useCompany();
  const cells = priceCell(item, asPricing(db));
  if (cells.length === 0) return <span className="muted">{translate("لا سعر بعد")}</span>;
  return (
    <ul className="price-cell">
      {cells.map((c) => c.kind === "analysis" ? (
        <li key={c.component}>{formatMoney(c.total)} {translate(componentLabel(c.component, item.division))} <span className="muted">{translate("من التحليل")}</span></li>
      ) : (
        <li key={c.component} title={c.shown.used ? undefined : translate("لا يأخذه التسعير: السعر قديم أو استرشادي")} className={c.shown.used ? "" : "unused"}>
          {formatMoney(c.shown.net)} {translate(componentLabel(c.component, item.division))}
          {c.shown.entry.preferred && <span className="badge">{translate("مفضّل")}</span>}
          <StaleBadge entry={c.shown.entry} staleDays={db.settings.staleDays} />
          <span className="muted"> {partyName(db, c.shown.entry.partyId) || translate(sourceLabel(c.shown.entry.source))} {c.shown.entry.date}</span>
          {c.shown.others > 0 && <span className="muted"> +{c.shown.others}</span>}
        </li>
      ))}
    </ul>
  );
}

function ItemDialog({ item: initial, onClose }: { item: Item; onClose: () => void }) {
  const db = useCompany();
  const pdb = asPricing(db);
  const [item, setItem] = useState<Item>(initial);
  const [entry, setEntry] = useState<PriceRecord | null>(null);
  const exists = pdb.items.some((i) => i.id === item.id);
  const entries = [...itemPrices(pdb, item.id)].sort((a, b) => (a.date === b.date ? 0 : a.date > b.date ? -1 : 1));
  const div = DIVISIONS.find((d) => d.id === item.division);
  const categories = [...new Set([...(div?.categories ?? []), item.category].filter(Boolean))];
  const units = [...new Set([...UNIT_WORDS, item.unit].filter(Boolean))];
  const anyVat = entries.some((e) => e.includesVat);
  const fresh = entries.filter((e) => e.source !== "market" && !isStale(e, db.settings.staleDays));
  const cheapest = new Map<Component, string>();
  for (const c of COMPONENTS) {
    const f = fresh.filter((e) => e.covers === c);
    if (f.length > 1) cheapest.set(c, f.reduce((a, b) => (netOfVat(b, db.settings.vatPct) < netOfVat(a, db.settings.vatPct) ? b : a)).id);
  }
  const save = () => saveItem({ ...item, name: item.name.trim() } as unknown as DataItem);
  const setPrices = (next: PriceRecord[]) => { const old = new Map(pdb.prices.map((p) => [p.id, p])); for (const p of next) if (old.get(p.id) !== p) savePrice(p as unknown as Price); };
  const addPrice = () => { if (!item.name.trim()) return; if (!exists) save(); setEntry(newEntry(item, db.settings.city)); };
  return (
    <Modal title={item.name || translate("بند جديد")} onClose={onClose} wide footer={
      <>
        <button type="button" className="btn primary" disabled={!item.name.trim()} onClick={() => { save(); onClose(); }}>{translate("حفظ")}</button>
        {exists && <TwoStepDelete label={translate("حذف البند وأسعاره")} onConfirm={() => { deleteItems([item.id]); onClose(); }} />}
      </>
    }>
      <div className="form-grid">
        <Field label={translate("الرمز")}><input value={item.code} onChange={(e) => setItem({ ...item, code: e.target.value })} /></Field>
        <Field label={translate("القسم")}>
          <select value={item.division} onChange={(e) => setItem({ ...item, division: e.target.value, category: "" })}>
            {DIVISIONS.map((d) => <option key={d.id} value={d.id}>{translate(d.label)}</option>)}
          </select>
        </Field>
        <Field label={translate("التصنيف")}>
          <select value={item.category} onChange={(e) => setItem({ ...item, category: e.target.value })}>
            <option value="">—</option>
            {categories.map((c) => <option key={c} value={c}>{translate(c)}</option>)}
          </select>
        </Field>
        <Field label={translate("الوحدة")}>
          <select value={item.unit} onChange={(e) => setItem({ ...item, unit: e.target.value })}>{units.map((u) => <option key={u} value={u}>{translate(u)}</option>)}</select>
        </Field>
        <Field label={translate("اسم البند")}><input value={item.name} onChange={(e) => setItem({ ...item, name: e.target.value })} /></Field>
        <Field label={translate("المواصفات")}><input value={item.spec} onChange={(e) => setItem({ ...item, spec: e.target.value })} /></Field>
      </div>
      {item.division !== "design" && <AnalysisEditor item={item} onChange={setItem} />}
      {supplierComparison(entries, pdb).map((cmp) => (
        <section key={cmp.component} className="comparison">
          <h3>{translate("مقارنة الأسعار: {c}", { c: translate(componentLabel(cmp.component, item.division)) })}</h3>
          <table className="grid"><tbody>
            {cmp.rows.map((r) => (
              <tr key={r.entry.id}>
                <td>{partyName(db, r.entry.partyId) || r.entry.note || translate(sourceLabel(r.entry.source))}</td>
                <td>{formatMoney(r.net)} {r.cheapest ? <span className="badge">{translate("الأرخص")}</span> : <span className="muted">{abovePctText(r.abovePct)}</span>}</td>
                <td>{r.entry.date}</td>
                <td>
                  {r.inUse && r.entry.preferred ? (
                    <>{translate("✓ معتمد في التسعير")} <button type="button" className="link" onClick={() => setPrices(releasePreferred(pdb.prices, r.entry.id))}>{translate("ألغِ الاعتماد")}</button></>
                  ) : r.inUse ? translate("يأخذه التسعير") : (
                    <button type="button" className="btn" onClick={() => setPrices(makePreferred(pdb.prices, r.entry.id))}>{translate("اعتمده")}</button>
                  )}
                </td>
              </tr>
            ))}
          </tbody></table>
        </section>
      ))}
      <section>
        <h3>{translate("الأسعار")} <button type="button" className="btn" disabled={!item.name.trim()} onClick={addPrice}>{translate("إضافة سعر")}</button></h3>
        {entries.length === 0 ? <p className="muted">{translate("لا أسعار محفوظة لهذا البند.")}</p> : (
          <table className="grid"><tbody>
            {entries.map((e) => (
              <tr key={e.id}>
                <td><SourceBadge source={e.source} /><StaleBadge entry={e} staleDays={db.settings.staleDays} /><SampleBadge show={e.isSample === true} /></td>
                <td>{partyName(db, e.partyId) || e.note}</td>
                <td>{translate(componentLabel(e.covers, item.division))}</td>
                <td>{formatMoney(e.price)}{e.includesVat ? " *" : ""}</td>
                {anyVat && <td>{formatMoney(netOfVat(e, db.settings.vatPct))}</td>}
                <td>{cheapest.get(e.covers) === e.id ? <span className="badge">{translate("الأرخص")}</span> : null}</td>
                <td>{e.date}</td>
                <td><button type="button" className="link danger" onClick={() => deletePrice(e.id)}>{translate("حذف")}</button></td>
              </tr>
            ))}
          </tbody></table>
        )}
      </section>
      {entry && <PriceEntryDialog item={item} entry={entry} onClose={() => setEntry(null)} />}
    </Modal>
  );
}

function PriceEntryDialog({ item, entry: initial, onClose }: { item: Item; entry: PriceRecord; onClose: () => void }) {
  const db = useCompany();
  const [e, setE] = useState<PriceRecord>(initial);
  const partyKind = e.source === "supplier" || e.source === "contractor" ? e.source : null;
  const parties = partyKind ? db.parties.filter((p) => p.kind === partyKind) : [];
  const valid = e.price > 0 && (!partyKind || !!e.partyId && parties.some((p) => p.id === e.partyId));
  const save = () => { const out = { ...e }; if (!partyKind) delete out.partyId; savePrice(out as unknown as Price); onClose(); };
  return (
    <Modal title={translate("سعر جديد: {name}", { name: item.name })} onClose={onClose} footer={<button type="button" className="btn primary" disabled={!valid} onClick={save}>{translate("حفظ السعر")}</button>}>
      <Field label={translate("المصدر")}>
        <select value={e.source} onChange={(x) => setE({ ...e, source: x.target.value, partyId: undefined })}>
          {(["supplier", "contractor", "catalog"] as const).map((s) => <option key={s} value={s}>{translate(sourceLabel(s))}</option>)}
        </select>
      </Field>
      {partyKind ? (
        parties.length === 0 ? <p className="muted">{translate(partyKind === "supplier" ? "لا موردين بعد: أضفهم من صفحة الموردين." : "لا مقاولين بعد: أضفهم من صفحة المقاولين.")}</p> : (
          <Field label={translate("الجهة")}>
            <select value={e.partyId ?? ""} onChange={(x) => setE({ ...e, partyId: x.target.value || undefined })}>
              <option value="">—</option>
              {parties.map((p: Party) => <option key={p.id} value={p.id}>{p.name}</option>)}
            </select>
          </Field>
        )
      ) : null}
      <Field label={translate("المكوّن")}>
        <select value={e.covers} onChange={(x) => setE({ ...e, covers: x.target.value as Component })}>
          {componentsOf(item.division).map((c) => <option key={c} value={c}>{translate(componentLabel(c, item.division))}</option>)}
        </select>
      </Field>
      <Field label={translate("السعر ({c})", { c: db.settings.currency })}><input type="number" min={0} step="0.01" value={e.price || ""} onChange={(x) => setE({ ...e, price: Number(x.target.value) || 0 })} /></Field>
      <Field label={translate("التاريخ")}><input type="date" value={e.date} onChange={(x) => setE({ ...e, date: x.target.value })} /></Field>
      <Field label={translate("المدينة")}><input value={e.city} onChange={(x) => setE({ ...e, city: x.target.value })} /></Field>
      <label className="check" title={translate(VAT_HELP)}><input type="checkbox" checked={e.includesVat} onChange={(x) => setE({ ...e, includesVat: x.target.checked })} />{translate("السعر شامل الضريبة")}</label>
      <Field label={translate("ملاحظة")}><input value={e.note ?? ""} onChange={(x) => setE({ ...e, note: x.target.value })} /></Field>
    </Modal>
  );
}

function AnalysisEditor({ item, onChange }: { item: Item; onChange: (i: Item) => void }) {
  const db = useCompany();
  const pdb = asPricing(db);
  const [resource, setResource] = useState<Resource | null>(null);
  const rows = item.analysis ?? [];
  const value = valueAnalysis(rows, pdb);
  const resources = pdb.resources ?? [];
  const used = new Set(rows.map((r) => r.resourceId));
  const setRows = (next: AnalysisRow[]) => onChange({ ...item, analysis: next });
  const setRow = (i: number, patch: Partial<AnalysisRow>) => setRows(rows.map((r, j) => (j === i ? { ...r, ...patch } : r)));
  const missing = value.lines.filter((l) => !l.resource).length;
  const useTemplate = (key: string) => {
    const t = offeredTemplates(db.settings, item.name).find((x) => x.key === key);
    if (!t) return;
    const out = applyTemplate(rows, t, resources, pdb.settings);
    for (const r of out.created) saveResource(r);
    setRows(out.rows);
  };
  return (
    <section className="analysis">
      <h3>{translate("تحليل السعر")}</h3>
      {COMPONENTS.filter((k) => k !== "subcontract").map((kind) => {
        const lines = value.lines.map((l, i) => ({ l, i })).filter(({ l }) => l.resource?.kind === kind);
        if (lines.length === 0) return null;
        return (
          <table key={kind} className="grid"><tbody>
            {lines.map(({ l, i }) => {
              const cp = currentPrice(l.resource!, db.settings);
              return (
                <tr key={i}>
                  <td><button type="button" className="link" onClick={() => setResource(l.resource)}>{l.resource!.name}</button>
                    {!cp.entry ? <span className="badge">{translate("بلا سعر")}</span> : cp.stale ? <span className="badge stale">{translate("سعر قديم")}</span> : null}
                    {kind === "materials" && lookupGuide(l.resource!.name, l.resource!.unit).length > 0 && (
                      <button type="button" className="link" title={translate("سعر مرجعي من دليل الأسعار")} onClick={() => setResource(l.resource)}>{translate("مرجع")}</button>
                    )}</td>
                  <td>{l.resource!.unit}</td>
                  <td><input type="number" step="0.01" min={0} aria-label={translate("الكمية لكل وحدة بند")} value={l.row.qty} onChange={(e) => setRow(i, { qty: Number(e.target.value) || 0 })} /></td>
                  <td>{kind === "materials" && <input type="number" min={0} max={50} aria-label={translate("هالك ٪")} value={l.row.wastePct || ""} onChange={(e) => setRow(i, { wastePct: Math.min(50, Math.max(0, Number(e.target.value) || 0)) })} />}</td>
                  <td>{formatMoney(l.price)}</td>
                  <td>{formatMoney(l.value)}</td>
                  <td><button type="button" className="link" aria-label={translate("أزل")} onClick={() => setRows(rows.filter((_, j) => j !== i))}>×</button></td>
                </tr>
              );
            })}
            <tr className="total"><td colSpan={5}>{translate("مجموع {k}", { k: translate(componentLabel(kind)) })}</td><td>{formatMoney(value.totals[kind])}</td><td /></tr>
          </tbody></table>
        );
      })}
      {rows.length === 0 && (Array.isArray(item.materialCalc) || !!item.laborCalc) && (
        <button type="button" className="btn" title={translate("مواد «احسب المواد» بأسعارها، و«اليومية» عنصراً باليوم، فيبقى السعر كما هو ويتحدّث بعدها مع أسعار العناصر")} onClick={() => {
          const out = calculatorsToAnalysis((item.materialCalc as MaterialRow[] | undefined) ?? [], item.laborCalc as LaborInput | undefined, resources);
          for (const r of out.created) saveResource(r);
          setRows(out.rows);
        }}>{translate("حوّل الحساب إلى عناصر")}</button>
      )}
      {missing > 0 && <p className="warn">{translate("{n} عنصراً في التحليل لم يعد موجوداً.", { n: missing })}</p>}
      {rows.length > 0 && <p>{translate("المجموع لكل {u}: {v}", { u: item.unit, v: formatMoney(COMPONENTS.reduce((s, k) => s + value.totals[k], 0)) })}</p>}
      <div className="row">
        <select value="" aria-label={translate("أضف عنصراً")} onChange={(e) => {
          const v = e.target.value;
          if (v === "new") setResource({ id: crypto.randomUUID(), name: "", unit: "كيس", kind: "materials", prices: [], createdAt: new Date().toISOString() });
          else if (v) setRows([...rows, { resourceId: v, qty: 1 }]);
        }}>
          <option value="">{translate("أضف عنصراً…")}</option>
          {resources.filter((r) => !used.has(r.id)).map((r) => <option key={r.id} value={r.id}>{r.name} ({translate(componentLabel(r.kind))})</option>)}
          <option value="new">{translate("عنصر جديد…")}</option>
        </select>
        <select value="" aria-label={translate("من قالب")} onChange={(e) => useTemplate(e.target.value)}>
          <option value="">{translate("من قالب")}</option>
          {offeredTemplates(db.settings, item.name).map((t) => <option key={t.key} value={t.key}>{(t.fits ? "★ " : "") + translate(t.label)}</option>)}
        </select>
        {rows.length > 0 && item.name.trim() && (
          <button type="button" className="btn" onClick={() => saveSettings(saveAsTemplate(db.settings, item, rows, resources))}>{translate("احفظه قالباً لبنود مشابهة")}</button>
        )}
      </div>
      {resource && <ResourceDialog resource={resource} onClose={(saved) => {
        if (saved && !resources.some((r) => r.id === saved.id) && !used.has(saved.id)) setRows([...rows, { resourceId: saved.id, qty: 1 }]);
        setResource(null);
      }} />}
    </section>
  );
}

function StaleDialog({ onClose }: { onClose: () => void }) {
  const db = useCompany();
  const [rows] = useState(() => staleRequest(asPricing(db)));
  const [typed, setTyped] = useState<Record<number, number>>({});
  const [done, setDone] = useState<Set<number>>(new Set());
  const apply = () => {
    let n = 0;
    rows.forEach((r, i) => {
      if (done.has(i)) return;
      const p = renewedPrice(r, typed[i] ?? 0, db.settings.city);
      if (p) { savePrice(p as unknown as Price); n++; }
    });
    void inform(translate("حُفظ {n} سعراً جديداً.", { n }));
    onClose();
  };
  async function exportRequest() {
    try {
      const open = rows.filter((_, i) => !done.has(i));
      const lines = staleRequestLines(open, (c, d) => translate(componentLabel(c, d)));
      const bytes = await requestWorkbook(asPricing(db), { name: "", city: db.settings.city }, { lang: getLanguage(), lines });
      await saveBytes(staleRequestFileName(), bytes, { name: "Excel", extensions: ["xlsx"] });
    } catch (e) {
      void inform(errorMessage(e));
    }
  }
  return (
    <Modal title={translate("طلب تحديث الأسعار ({n})", { n: rows.length })} onClose={onClose} wide footer={
      <>
        <button type="button" className="btn primary" onClick={apply}>{translate("احفظ الأسعار الجديدة")}</button>
        <button type="button" className="btn" onClick={() => void exportRequest()}>{translate("صدّر طلب الأسعار Excel")}</button>
      </>
    }>
      <table className="grid"><tbody>
        {rows.map((r, i) => (
          <tr key={`${r.item.id}:${r.component}`} className={done.has(i) ? "done" : ""}>
            <td>{r.item.name} ({r.item.unit})</td>
            <td>{translate(componentLabel(r.component, r.item.division))}</td>
            <td>{formatMoney(r.net)} {partyName(db, r.last.partyId)}</td>
            <td>{r.last.date}</td>
            <td><input type="number" min={0} step="0.01" disabled={done.has(i)} aria-label={translate("السعر الجديد")} value={typed[i] || ""} onChange={(e) => setTyped({ ...typed, [i]: Number(e.target.value) || 0 })} /></td>
            <td>{done.has(i) ? "✓" : <button type="button" className="btn" onClick={() => { savePrice(stillValid(r.last) as unknown as Price); setDone(new Set([...done, i])); }}>{translate("ما زال سارياً")}</button>}</td>
          </tr>
        ))}
      </tbody></table>
    </Modal>
  );
}

function ResourcesTab() {
  const db = useCompany();
  const pdb = asPricing(db);
  const [search, setSearch] = useState("");
  const [kind, setKind] = useState<"" | Component>("");
  const [open, setOpen] = useState<Resource | null>(null);
  const q = search.trim() ? normaliseText(search) : "";
  const order = (k: Component) => COMPONENTS.indexOf(k);
  const list = (pdb.resources ?? [])
    .filter((r) => (!kind || r.kind === kind) && (!q || normaliseText(r.name).includes(q)))
    .sort((a, b) => order(a.kind) - order(b.kind) || a.name.localeCompare(b.name, "ar"));
  const uses = (id: string) => pdb.items.filter((i) => (i.analysis ?? []).some((r) => r.resourceId === id)).length;
  return (
    <>
      <div className="filters">
        <input type="search" value={search} placeholder={translate("بحث بالاسم")} onChange={(e) => setSearch(e.target.value)} />
        <select value={kind} aria-label={translate("النوع")} onChange={(e) => setKind(e.target.value as Component | "")}>
          <option value="">{translate("كل الأنواع")}</option>
          {(["materials", "labor", "equipment"] as const).map((k) => <option key={k} value={k}>{translate(componentLabel(k))}</option>)}
        </select>
        <span className="muted">{translate("{n} عنصراً", { n: list.length })}</span>
        <button type="button" className="btn primary" onClick={() => { const k = kind || "materials"; setOpen({ id: crypto.randomUUID(), name: "", unit: k === "materials" ? "كيس" : k === "labor" ? "يوم" : "ساعة", kind: k, prices: [], createdAt: new Date().toISOString() }); }}>{translate("إضافة عنصر")}</button>
      </div>
      <table className="grid"><tbody>
        {list.map((r) => {
          const cp = currentPrice(r, db.settings);
          return (
            <tr key={r.id} onClick={() => setOpen(r)}>
              <td>{r.name}</td><td>{translate(componentLabel(r.kind))}</td><td>{r.unit}</td>
              <td>{cp.entry ? <>{formatMoney(cp.price)} {cp.stale && <span className="badge stale">{translate("سعر قديم")}</span>} {cp.entry.preferred ? "★" : partyName(db, (cp.entry as { partyId?: string }).partyId)} <span className="muted">{cp.entry.date}</span>{r.prices.length > 1 && <span className="muted"> {translate("+{n} سعر آخر", { n: r.prices.length - 1 })}</span>}</> : <span className="muted">{translate("لا سعر بعد")}</span>}</td>
              <td>{translate("{n} بنداً", { n: uses(r.id) })}</td>
            </tr>
          );
        })}
      </tbody></table>
      {open && <ResourceDialog resource={open} onClose={() => setOpen(null)} />}
    </>
  );
}


type ResourcePrice = Resource["prices"][number] & { partyId?: string; note?: string };

function ResourceDialog({ resource: initial, onClose }: { resource: Resource; onClose: (saved: Resource | null) => void }) {
  const db = useCompany();
  const pdb = asPricing(db);
  const [r, setR] = useState<Resource>(initial);
  const [price, setPrice] = useState(0);
  const [vat, setVat] = useState(false);
  const [partyId, setPartyId] = useState("");
  const [note, setNote] = useState("");
  const exists = (pdb.resources ?? []).some((x) => x.id === r.id);
  const usedBy = pdb.items.filter((i) => (i.analysis ?? []).some((a) => a.resourceId === r.id));
  const cp = currentPrice(r, db.settings);
  const lang = getLanguage();
  const matches = r.kind === "materials" ? lookupGuide(r.name, r.unit) : [];
  const sorted = [...(r.prices as ResourcePrice[])].sort((a, b) => (a.date === b.date ? 0 : a.date > b.date ? -1 : 1));
  const inUse = rankEntries(r.prices.filter((p) => !isStale(p, db.settings.staleDays)).length ? r.prices.filter((p) => !isStale(p, db.settings.staleDays)) : r.prices, db.settings.city)[0];
  const save = () => {
    let next: Resource = { ...r, name: r.name.trim() };
    if (price > 0) {
      const p: ResourcePrice = { id: crypto.randomUUID(), price, includesVat: vat, date: todayText(), city: db.settings.city, note };
      if (partyId) p.partyId = partyId;
      next = { ...next, prices: [...next.prices, p] };
    }
    saveResource(next);
    onClose(next);
  };
  const preferOnly = (id: string) => setR({ ...r, prices: r.prices.map((p) => (p.id === id ? { ...p, preferred: true } : p.preferred ? { ...p, preferred: false } : p)) });
  return (
    <Modal title={r.name || translate("عنصر جديد")} onClose={() => onClose(null)} wide footer={
      <>
        <button type="button" className="btn primary" disabled={!r.name.trim()} onClick={save}>{translate("حفظ")}</button>
        {exists && <TwoStepDelete label={translate("حذف العنصر (يستعمله {n} بنداً)", { n: usedBy.length })} onConfirm={() => { deleteResource(r.id); onClose(null); }} />}
      </>
    }>
      <Field label={translate("اسم العنصر")}><input value={r.name} onChange={(e) => setR({ ...r, name: e.target.value })} /></Field>
      <Field label={translate("النوع")}>
        <select value={r.kind} onChange={(e) => setR({ ...r, kind: e.target.value as Component })}>
          {(["materials", "labor", "equipment"] as const).map((k) => <option key={k} value={k}>{translate(componentLabel(k))}</option>)}
        </select>
      </Field>
      <Field label={translate("الوحدة")}>
        <input list="brs-units" value={r.unit} onChange={(e) => setR({ ...r, unit: e.target.value })} />
        <datalist id="brs-units">{UNIT_WORDS.map((u) => <option key={u} value={u} />)}</datalist>
      </Field>
      <Field label={translate("سعر جديد")}><input type="number" min={0} step="0.01" placeholder={cp.entry ? String(cp.price) : ""} value={price || ""} onChange={(e) => setPrice(Number(e.target.value) || 0)} /></Field>
      {price > 0 && (
        <>
          <label className="check" title={translate(VAT_HELP)}><input type="checkbox" checked={vat} onChange={(e) => setVat(e.target.checked)} />{translate("السعر شامل الضريبة")}</label>
          <Field label={translate("الجهة")}>
            <select value={partyId} onChange={(e) => setPartyId(e.target.value)}>
              <option value="">—</option>
              {db.parties.filter((p) => p.kind !== "client").map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
            </select>
          </Field>
          <Field label={translate("ملاحظة")}><input value={note} onChange={(e) => setNote(e.target.value)} /></Field>
        </>
      )}
      {matches.length > 0 && (
        <section><h4>{translate("دليل الأسعار ({m})", { m: guideMonth(lang) })}</h4><ul>
          {matches.map((m) => (
            <li key={m.item.code}>
              {lang === "ar" ? m.item.ar : m.item.en}: {formatMoney(m.price)} / {m.unit}{m.converted ? ` ${translate("(محوّل من {u})", { u: m.item.unit })}` : ""}{" "}
              {hasGuidePrice(r, m.item.code) ? translate("✓ أُضيف") : (
                <button type="button" className="btn" onClick={() => { const next = addGuidePrice(r, m, translate("دليل الأسعار: {n} ({m})", { n: m.item.ar, m: guideMonth(lang) })); if (next) setR(next); }}>{translate("أضف")}</button>
              )}
            </li>
          ))}
        </ul></section>
      )}
      {sorted.length > 0 && (
        <table className="grid"><tbody>
          {sorted.map((p) => (
            <tr key={p.id}>
              <td>{formatMoney(p.price)}{p.includesVat ? " *" : ""}</td>
              <td>{partyName(db, p.partyId) || p.note}</td>
              <td>{p.date}</td>
              <td>{inUse?.id === p.id ? translate("✓ يُستعمل الآن") : <button type="button" className="btn" onClick={() => preferOnly(p.id)}>{translate("اعتمده")}</button>}</td>
              <td><button type="button" className="link danger" onClick={() => setR({ ...r, prices: r.prices.filter((x) => x.id !== p.id) })}>{translate("حذف")}</button></td>
            </tr>
          ))}
        </tbody></table>
      )}
      {usedBy.length > 0 && <p className="muted">{translate("يستعمله: {names}", { names: usedBy.slice(0, 6).map((i) => i.name).join(translate("، ")) + (usedBy.length > 6 ? "…" : "") })}</p>}
    </Modal>
  );
}

/** "حلّل السعر" of a pricing line: the analysis editor on its item; "استعمل التحليل" saves the item and hands back the line. */
export function LineAnalysisDialog({ line, onUse, onClose }: { line: Line; onUse: (line: Line) => void; onClose: () => void }) {
  const db = useCompany();
  const pdb = asPricing(db);
  const [item, setItem] = useState<Item>(() => itemForLine(line, pdb).item);
  const next = applyAnalysisToLine(line, item, pdb);
  const set = COMPONENTS.filter((c) => next.rates[c] !== line.rates[c] || next.rateSources?.[c] !== line.rateSources?.[c]);
  return (
    <Modal title={translate("تحليل السعر: {name}", { name: line.description })} onClose={onClose} wide footer={
      <>
        <span className="muted">{set.map((c) => `${translate(componentLabel(c, line.division))}: ${formatMoney(next.rates[c])}`).join(translate("، "))}</span>
        <button type="button" className="btn primary" disabled={set.length === 0 || !item.name.trim()} onClick={() => { saveItem(item as unknown as DataItem); onUse(next); onClose(); }}>{translate("استعمل التحليل")}</button>
      </>
    }>
      <AnalysisEditor item={item} onChange={setItem} />
    </Modal>
  );
}
