// Advanced mode's packages tab: the package editor (scope, trades, MasterFormat codes, words, buildings,
// own work, competing group), splitting a trade into supply and installation, duplicating, switching
// off and deleting, the fallback to trade packages, and the coverage map of groups against packages.
import { useState } from "react";
import { useCompany } from "../../data";
import { translate } from "../../i18n";
import { ask, inform } from "../../shell/dialogs";
import { coverage as coverageOf, type Coverage, type Distribution, type Package, type PackScope } from "../coverage";
import { coverageMap, previewEdit, TRADE_COLUMN, zoneList, type MapCell } from "../coverageMap";
import {
  deletePackage, duplicatePackage, groupPackages, movePackage, newPackageId, nextCode, parseCsiList, setFallback, setOff, splitTrade, ungroupPackage,
  validatePackage, type PackageProblem, type PackState,
} from "../packages";
import type { TenderDoc } from "../store";
import { chooserOptions } from "./contractors";
import { PartyOptions } from "./Contractors";
import type { SplitModel } from "./model";
import { groupRows } from "./review";

const SCOPES: [PackScope, string][] = [["si", "توريد وتركيب"], ["s", "توريد فقط"], ["i", "تركيب فقط"], ["db", "تصميم وتنفيذ"]];
const MARK: Record<MapCell["mark"], string> = { si: "●", s: "◐", i: "◑", mixed: "◒" };
const PROBLEM: Record<PackageProblem, string> = {
  name: "اكتب اسم الحزمة.",
  code: "اكتب رمز الحزمة (مثل P-01).",
  code_bad: "رمز الحزمة لا يصلح اسماً لمجلد.",
  code_used: "الرمز مستعمل لحزمة أخرى.",
  code_locked: "صُدّر ملف هذه الحزمة أو وصلها عرض: الردود تُطابق برمزها، فلا يتغير.",
  no_scope: "اختر حرفة أو أرقام MasterFormat لتأخذ الحزمة بنوداً.",
  trade_unknown: "في الحزمة حرفة ليست في قائمة الحرف.",
  zones_empty: "اختر مبنى واحداً على الأقل.",
  zone_unknown: "في الحزمة مبنى لم يعد في الجدول.",
};

const asState = (doc: TenderDoc) => doc as unknown as PackState;
const asDoc = (s: PackState) => s as unknown as TenderDoc;

export function PackagesTab({ doc, model, cov, tradeName, change, showRows }: {
  doc: TenderDoc; model: SplitModel; cov: Coverage; tradeName: (id: string) => string; change: (d: TenderDoc) => void;
  /** Shows the rows of a coverage-map cell in the items tab. */
  showRows: (ids: string[]) => void;
}) {
  const explicit = (doc.pk?.list ?? []) as unknown as Package[];
  const [editing, setEditing] = useState<Package | null>(null);
  const [csiText, setCsiText] = useState("");
  const [told, setTold] = useState<string | null>(null);
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  // The package the edited one is to compete with, joining its group on saving.
  const [joinWith, setJoinWith] = useState("");
  // The edited package's contractors, stored with the tender's contractors on saving.
  const [editParties, setEditParties] = useState<string[]>([]);
  const db = useCompany();
  const partyName = (id: string) => db.parties.find((p) => p.id === id)?.name ?? id;
  const dist = doc as unknown as Distribution;
  const zones = zoneList(dist);
  const name = (p: Package) => `${p.code} ${p.name}`.trim();

  const start = (p: Package | null) => {
    const fresh: Package = p ?? { id: newPackageId(explicit), code: nextCode(explicit), name: "", scope: "si", trades: [] };
    setEditing(fresh);
    setJoinWith("");
    setEditParties(fresh && Object.prototype.hasOwnProperty.call(doc.parties, fresh.id) ? [...doc.parties[fresh.id]] : []);
    setCsiText((fresh.csi ?? []).join("، "));
  };
  const csi = parseCsiList(csiText);
  const edited = editing ? { ...editing, csi: csi.codes.length ? csi.codes : undefined } : null;
  const problems = edited ? validatePackage(asState(doc), edited, new Set(zones.flatMap((z) => [z.key, ...z.alias]))) : [];
  const preview = edited && problems.length === 0 ? previewEdit(dist, edited) : null;
  const chosenZones = zones.filter((z) => edited?.zones?.keys.includes(z.key)).map((z) => z.label).join(translate("، ")) || "…";
  const save = () => {
    if (!edited || problems.length || csi.invalid.length) return;
    const list = explicit.some((p) => p.id === edited.id) ? explicit.map((p) => (p.id === edited.id ? edited : p)) : [...explicit, edited];
    const parties = Object.assign(Object.create(null), doc.parties) as TenderDoc["parties"];
    if (editParties.length) parties[edited.id] = editParties;
    else delete parties[edited.id];
    const saved = { ...doc, pk: { list: list as never, fallback: doc.pk?.fallback ?? true }, parties };
    change(joinWith ? asDoc(groupPackages(asState(saved), [joinWith, edited.id])) : saved);
    const n = new Set([...(preview?.takes.s ?? []), ...(preview?.takes.i ?? [])]).size;
    setTold(translate("حُفظت الحزمة {v}: تأخذ {n} بنداً. للتراجع اضغط Ctrl+Z.", { v: name(edited), n }));
    setEditing(null);
  };
  const remove = async (p: Package) => {
    const next = deletePackage(asState(doc), p.id);
    if (typeof next === "string") {
      await inform(translate(next === "sent" ? "صُدّر ملف هذه الحزمة، فلا تُحذف." : next === "offers" ? "وصلت هذه الحزمة عروض، فلا تُحذف." : "الحزمة غير موجودة."));
      return;
    }
    const left = coverageOf(next as unknown as Distribution).uncovered;
    const orphaned = new Set([...left.s, ...left.i]).size - new Set([...cov.uncovered.s, ...cov.uncovered.i]).size;
    if (orphaned > 0 && !(await ask(translate("سيصير {n} بنداً من كل الحرف التي لا تأخذها حزمة بلا حزمة، ويُمنع التصدير حتى تأخذها حزم. متابعة؟", { n: orphaned })))) return;
    change(asDoc(next));
    setTold(translate((next.pk?.list.length ?? 0) === 0 ? "رجعت إلى وضع الحرف." : "حُذفت الحزمة {v}.", { v: name(p) }));
  };
  const split = (trade: string) => {
    if (!trade) return;
    const t = tradeName(trade);
    change(asDoc(splitTrade(asState(doc), trade, { s: translate("{v} - توريد", { v: t }), i: translate("{v} - تركيب", { v: t }) })));
  };
  const splitOf = (trade: string) => explicit.filter((p) => p.trades.length === 1 && p.trades[0] === trade && (p.scope === "s" || p.scope === "i"));

  // Coverage map: one group per top heading (or sheet), one column per explicit package and the trade packages together.
  const groups = groupRows(model.rows.filter((r) => r.kind === "item"), doc.heads as never).map((g) => ({ key: g.key, label: g.label, rows: g.rows }));
  const map = coverageMap(cov, groups);
  const columns = [...explicit.filter((p) => !p.off).map((p) => ({ id: p.id, label: p.code })), { id: TRADE_COLUMN, label: translate("الحرف") }];

  return (
    <div className="split-packages" data-testid="split-packages">
      {told && <p role="status">{told}</p>}
      <label><input type="checkbox" checked={doc.pk?.fallback !== false} onChange={(e) => change(asDoc(setFallback(asState(doc), e.target.checked)))} />{translate("البند الذي لا تأخذه حزمة يذهب إلى حزمة حرفته")}</label>
      <ul>
        {explicit.map((p, at) => (
          <li key={p.id} data-testid="split-package">
            <label><input type="checkbox" checked={!p.off} onChange={(e) => change(asDoc(setOff(asState(doc), p.id, !e.target.checked)))} />{name(p)}</label>
            {" "}<input type="checkbox" aria-label={translate("اختر {v}", { v: name(p) })} checked={chosen.has(p.id)} onChange={() => setChosen((c) => { const n = new Set(c); if (n.has(p.id)) n.delete(p.id); else n.add(p.id); return n; })} />
            {p.group && <em> {translate("تسعّر البنود نفسها للمقارنة")} <button type="button" onClick={() => change(asDoc(ungroupPackage(asState(doc), p.id)))}>{translate("أخرجها من المجموعة")}</button></em>}
            {" "}<button type="button" disabled={at === 0} aria-label={translate("قدّم {v}", { v: name(p) })} onClick={() => change(asDoc(movePackage(asState(doc), p.id, at - 1)))}>▲</button>
            <button type="button" disabled={at === explicit.length - 1} aria-label={translate("أخّر {v}", { v: name(p) })} onClick={() => change(asDoc(movePackage(asState(doc), p.id, at + 1)))}>▼</button>
            {" "}<button type="button" onClick={() => start(p)}>{translate("عدّل")}</button>
            <button type="button" onClick={() => change(asDoc(duplicatePackage(asState(doc), p.id, translate("{v} (نسخة)", { v: p.name }))))}>{translate("انسخ")}</button>
            <button type="button" onClick={() => void remove(p)}>{translate("احذف")}</button>
          </li>
        ))}
        {explicit.length === 0 && <li>{translate("لا حزم محددة بعد: كل حرفة حزمة.")}</li>}
      </ul>
      <button type="button" onClick={() => start(null)}>{translate("حزمة جديدة…")}</button>
      <button type="button" disabled={chosen.size < 2} onClick={() => { change(asDoc(groupPackages(asState(doc), [...chosen]))); setChosen(new Set()); }}>{translate("تسعّر البنود نفسها للمقارنة")}</button>
      <label>{translate("قسّم حرفة إلى توريد وتركيب…")}{" "}
        <select value="" title={translate("حزمة «توريد» وحزمة «تركيب» على الحرفة نفسها: الحالة الأشيع للمبردات والمصاعد والواجهات.")} onChange={(e) => split(e.target.value)}>
          <option value="">—</option>
          {model.trades.map((t) => {
            const done = splitOf(t.id);
            return <option key={t.id} value={t.id} disabled={done.length > 0}>{done.length ? translate("{v} (مقسومة: {c})", { v: tradeName(t.id), c: done.map((p) => p.code).join("/") }) : tradeName(t.id)}</option>;
          })}
        </select>
      </label>

      {edited && (
        <fieldset className="split-package-editor" data-testid="package-editor">
          <legend>{translate("تعديل الحزمة {v}", { v: name(edited) })}</legend>
          <label>{translate("رمز الحزمة")} <input value={edited.code} onChange={(e) => setEditing({ ...edited, code: e.target.value })} /></label>
          <label>{translate("اسم الحزمة")} <input value={edited.name} onChange={(e) => setEditing({ ...edited, name: e.target.value })} /></label>
          <label>{translate("النطاق")}{" "}
            <select value={edited.scope} onChange={(e) => setEditing({ ...edited, scope: e.target.value as PackScope })}>
              {SCOPES.map(([v, l]) => <option key={v} value={v}>{translate(l)}</option>)}
            </select>
          </label>
          {edited.scope === "i" && <p className="hint">{translate("سعر التركيب وحده. المواد عند غيره.")}</p>}
          <label>{translate("الحرف")}{" "}
            <select multiple value={edited.trades} onChange={(e) => setEditing({ ...edited, trades: [...e.target.selectedOptions].map((o) => o.value) })}>
              {model.trades.map((t) => <option key={t.id} value={t.id}>{tradeName(t.id)}</option>)}
            </select>
          </label>
          <label>{translate("أرقام MasterFormat")} <input placeholder={translate("مثل: 23 64، 26 24")} value={csiText} onChange={(e) => setCsiText(e.target.value)} /></label>
          <p className="hint">{translate("أرقام MasterFormat: القسم يغلب الحرفة إن جاء من عمود المواصفات أو رقم البند.")}</p>
          {csi.invalid.length > 0 && <p className="warning">{translate("أرقام غير صالحة: {v}", { v: csi.invalid.join("، ") })}</p>}
          <label>{translate("كلمات تأخذ البند (اختياري)")} <input value={(edited.words ?? []).join("، ")} onChange={(e) => setEditing({ ...edited, words: words(e.target.value) })} /></label>
          <label>{translate("كلمات تستبعده (اختياري)")} <input value={(edited.not ?? []).join("، ")} onChange={(e) => setEditing({ ...edited, not: words(e.target.value) })} /></label>
          {zones.length > 0 && (
            <div className="split-zones">
              {/* The modes name the buildings chosen so far. */}
              <select aria-label={translate("المباني")} value={edited.zones?.mode ?? ""} onChange={(e) => setEditing({ ...edited, zones: e.target.value ? { mode: e.target.value as "only" | "except", keys: edited.zones?.keys ?? [] } : undefined })}>
                <option value="">{translate("كل المشروع")}</option>
                <option value="only">{translate("فقط: {v}", { v: chosenZones })}</option>
                <option value="except">{translate("الكل عدا: {v}", { v: chosenZones })}</option>
              </select>
              {edited.zones && zones.map((z) => (
                <label key={z.key}><input type="checkbox" checked={edited.zones!.keys.includes(z.key)} onChange={(e) => setEditing({ ...edited, zones: { ...edited.zones!, keys: e.target.checked ? [...edited.zones!.keys, z.key] : edited.zones!.keys.filter((k) => k !== z.key) } })} />{z.label} ({z.rows})</label>
              ))}
            </div>
          )}
          {!edited.self && (() => {
            const free = chooserOptions(db.parties, editParties, model.trades.find((t) => t.id === edited.trades[0])?.div);
            return (
              <div className="split-parties" data-testid="package-parties">
                {editParties.map((id) => (
                  <span className="chip" key={id}>{partyName(id)} <button type="button" aria-label={translate("أزل {v}", { v: partyName(id) })} onClick={() => setEditParties((l) => l.filter((x) => x !== id))}>×</button></span>
                ))}
                <label>{translate("المقاولون")}{" "}
                  <select value="" onChange={(e) => { const v = e.target.value; if (v) setEditParties((l) => [...l, v]); }}>
                    <option value="">{translate("أضف مقاولاً…")}</option>
                    <PartyOptions groups={free} />
                  </select>
                </label>
              </div>
            );
          })()}
          <label>{translate("ملاحظة النطاق")} <textarea value={edited.note ?? ""} onChange={(e) => setEditing({ ...edited, note: e.target.value || undefined })} /></label>
          <label><input type="checkbox" checked={edited.self === true} onChange={(e) => setEditing({ ...edited, self: e.target.checked || undefined })} />{translate("لا تُرسل")}</label>
          <label>{translate("تسعّر البنود نفسها للمقارنة")}{" "}
            <select value={joinWith} onChange={(e) => setJoinWith(e.target.value)}>
              <option value="">—</option>
              {explicit.filter((p) => p.id !== edited.id && !(edited.group && p.group === edited.group)).map((p) => <option key={p.id} value={p.id}>{name(p)}</option>)}
            </select>
          </label>
          {joinWith && <p className="hint">{translate("ستنضم أيضاً إلى: {v}", { v: joining(explicit, joinWith, edited.id).map(name).join("، ") })}</p>}
          {problems.map((p) => <p className="warning" key={p}>{translate(PROBLEM[p])}</p>)}
          {preview && (
            <div className="split-preview" data-testid="package-preview">
              <p>{translate("تأخذ {n} بنداً.", { n: new Set([...preview.takes.s, ...preview.takes.i]).size })}</p>
              {preview.onePart.map((g) => (
                <p key={`${g.part}|${g.others.join()}`}>{g.others.length
                  ? translate(g.part === "s" ? "{n} منها توريد فقط لأن تركيبها في {v}" : "{n} منها تركيب فقط لأن توريدها في {v}", { n: g.rows.length, v: g.others.map((id) => pkgLabel(model, id)).join("، ") })
                  : translate(g.part === "s" ? "{n} منها توريد فقط وتركيبها بلا حزمة" : "{n} منها تركيب فقط وتوريدها بلا حزمة", { n: g.rows.length })}</p>
              ))}
              {overlapText(preview.overlaps, model).map((t) => <p className="warning" key={t}>{t}</p>)}
            </div>
          )}
          <button type="button" disabled={problems.length > 0 || csi.invalid.length > 0} onClick={save}>{translate("احفظ الحزمة")}</button>
          <button type="button" onClick={() => setEditing(null)}>{translate("إلغاء")}</button>
        </fieldset>
      )}

      <table className="split-map" data-testid="coverage-map">
        <caption>{translate("● توريد وتركيب · ◐ توريد فقط · ◑ تركيب فقط · ◒ مختلط. انقر خلية لترى بنودها.")}</caption>
        <thead><tr><th>{translate("المجموعة")}</th>{columns.map((c) => <th key={c.id}>{c.label}</th>)}<th>{translate("غير مغطّى")}</th></tr></thead>
        <tbody>
          {map.map((g) => (
            <tr key={g.key}>
              <th>{g.label} ({g.items})</th>
              {columns.map((c) => {
                const cell = g.cells.get(c.id);
                return <td key={c.id}>{cell ? <button type="button" title={translate("{n} بنداً", { n: cell.n })} onClick={() => showRows(cell.ids)}>{MARK[cell.mark]} {cell.n}</button> : ""}</td>;
              })}
              <td>{g.uncovered.length ? <button type="button" onClick={() => showRows(g.uncovered)}>{g.uncovered.length}</button> : ""}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

/** The package chosen to compete with and the other members of its group. */
const joining = (list: readonly Package[], id: string, self: string) => {
  const group = list.find((p) => p.id === id)?.group;
  return list.filter((p) => p.id !== self && (p.id === id || (group !== undefined && p.group === group)));
};
const words = (text: string) => {
  const list = text.split(/[,\u060C;\u061B]+/).map((w) => w.trim()).filter(Boolean);
  return list.length ? list : undefined;
};
const pkgLabel = (model: SplitModel, id: string) => {
  const p = model.packages.find((x) => x.id === id);
  return p ? `${p.code} ${p.name}`.trim() : id;
};
function overlapText(overlaps: readonly { row: string; part: "s" | "i"; pkgs: string[] }[], model: SplitModel): string[] {
  const by = new Map<string, { pkgs: string[]; part: "s" | "i"; n: number }>();
  for (const o of overlaps) {
    const k = `${o.part}|${o.pkgs.join()}`;
    const e = by.get(k) ?? { pkgs: o.pkgs, part: o.part, n: 0 };
    e.n++;
    by.set(k, e);
  }
  return [...by.values()].map((e) => translate("{v} تأخذ {p} من {n} بنداً بلا تنافس معلن، فيُسعّر مرتين. التصدير ممنوع حتى يُحل.", {
    v: e.pkgs.map((id) => pkgLabel(model, id)).join(" و"), p: translate(e.part === "s" ? "التوريد" : "التركيب"), n: e.n,
  }));
}
