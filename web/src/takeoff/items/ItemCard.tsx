// The card of the selected item: its fields, billing unit and conversion values, colour, the
// price-library link with its estimate, its shapes and the rows it gives.
import { useState } from "react";
import type { CompanyDb } from "../../data/model";
import { translate } from "../../i18n";
import { DIVISION_IDS, divisionLabel } from "../../pricing/external";
import { formatMoney } from "../../pricing/money";
import type { Meas } from "../document";
import { libraryItem, linkable, linkChoices, linkTo, unitPrice, unlink } from "./pricing";
import { BILL_UNITS, kindOf, str, UNIT_LABEL, type ShapeFact, type Unit } from "./quantity";
import { countsInRoom, type QtyRow } from "./rows";
import { ItemValues } from "./ItemValues";
import { RoomOpenings } from "../walls/RoomOpenings";
import { mostlyElongated, STAIR_TEMPLATE, type QtyTemplate } from "../../plans/formula";
import { QtyTemplatesDialog } from "../../plans/formula/TemplatesPage";

export function ItemCard({ m, rows, setField, palette, onColour, db, city, replace, shapes, onSplit, all, onAddColour, onMove, template, onShow }: {
  m: Meas; rows: readonly QtyRow[]; setField: (id: string, field: string, value: unknown) => void; palette: readonly string[]; onColour: (c: string) => void;
  db: CompanyDb; city: string; replace: (m: Meas) => void; shapes: (m: Meas) => ShapeFact[]; onSplit: (m: Meas, f: ShapeFact) => void;
  all: readonly Meas[]; onAddColour: (c: string) => void; onMove: (m: Meas, f: ShapeFact, to: string) => void;
  template?: QtyTemplate; onShow?: (page: number, box: [number, number, number, number]) => void;
}) {
  const [editing, setEditing] = useState(false);
  const sameKind = all.filter((x) => x.id !== m.id && x.kind === m.kind);
  const facts = shapes(m);
  const counted = kindOf(m) === "area" ? countsInRoom(m, all) : [];
  const rename = (f: ShapeFact, name: string) => {
    const list = Array.isArray(m[f.list]) ? [...(m[f.list] as unknown[])] : [];
    const shape = list[f.index];
    if (typeof shape !== "object" || shape === null) return;
    const next = { ...(shape as Record<string, unknown>) };
    if (name.trim()) next.name = name;
    else delete next.name;
    list[f.index] = next;
    setField(m.id, f.list, list);
  };
  const kind = kindOf(m);
  const mine = rows.filter((r) => r.card === m.id || r.cards?.includes(m.id));
  const text = (field: string, label: string) => (
    <label>
      {label}{" "}
      <input value={str(m[field])} onChange={(e) => setField(m.id, field, e.target.value)} data-field={field} />
    </label>
  );
  const pc = typeof m.pc === "object" && m.pc !== null ? (m.pc as Record<string, unknown>) : {};
  const setPc = (k: string, v: string) => {
    const n = Number(v);
    const next = { ...pc };
    if (v.trim() === "" || !Number.isFinite(n) || n <= 0) delete next[k];
    else next[k] = n;
    setField(m.id, "pc", Object.keys(next).length ? next : undefined);
  };
  return (
    <div className="tk-card" data-testid="tk-card">
      {text("name", translate("الاسم"))}
      {text("desc", translate("الوصف"))}
      {text("code", translate("الرمز"))}
      <label>
        {translate("القسم")}{" "}
        <select value={str(m.division)} onChange={(e) => setField(m.id, "division", e.target.value)} data-field="division">
          <option value="">{translate("بلا قسم")}</option>
          {DIVISION_IDS.map((d) => <option key={d} value={d}>{divisionLabel(d, translate)}</option>)}
          {/* a division written by hand before stays as it was */}
          {str(m.division) && !DIVISION_IDS.includes(str(m.division)) && <option value={str(m.division)}>{str(m.division)}</option>}
        </select>
      </label>
      {text("bldg", translate("المبنى"))}
      {text("floor", translate("الدور"))}
      {kind && (
        <label>
          {translate("وحدة التسعير")}{" "}
          <select value={typeof m.bill === "string" ? m.bill : kind} onChange={(e) => setField(m.id, "bill", e.target.value === kind ? undefined : e.target.value)}>
            {BILL_UNITS[kind].map((u: Unit) => <option key={u} value={u}>{UNIT_LABEL[u]}</option>)}
          </select>
        </label>
      )}
      {(["l", "w", "h"] as const).map((k) => (
        <label key={k}>
          {k === "l" ? translate("الطول أو التباعد (م)") : k === "w" ? translate("العرض أو الارتفاع (م)") : translate("العمق (م)")}{" "}
          <input type="number" step="0.01" defaultValue={typeof pc[k] === "number" ? String(pc[k]) : ""} onBlur={(e) => setPc(k, e.target.value)} />
        </label>
      ))}
      <ItemValues m={m} rows={rows} template={template} setField={setField} />
      {template?.id === STAIR_TEMPLATE && mostlyElongated(facts.map((f) => ({ box: { x0: f.box[0], y0: f.box[1], x1: f.box[2], y1: f.box[3] } }))) && (
        <p className="tk-warn" role="note">{translate("يبدو أن الدرج رُسم خطوطاً، وقالبه يعدّ الدرج: أحِط كل قلبة بمستطيل في أداة العدّ ليُقرأ عدد نائماتها.")}</p>
      )}
      {template && <button type="button" onClick={() => setEditing(true)}>{translate("قالب الكميات «{l}»…", { l: template.label })}</button>}
      {editing && template && <QtyTemplatesDialog initial={template.id} onClose={() => setEditing(false)} />}
      <label>
        <input type="checkbox" checked={m.own === true} onChange={(e) => setField(m.id, "own", e.target.checked ? true : undefined)} /> {translate("سعّر كميته هو أيضاً")}
      </label>
      <div className="tk-palette">
        {palette.map((c) => (
          <button key={c} type="button" className="tk-swatch" style={{ background: c }} aria-label={c} onClick={() => onColour(c)} />
        ))}
        <input
          type="color" aria-label={translate("لون من عندك")} defaultValue={str(m.color) || "#000000"}
          onChange={(e) => { onAddColour(e.target.value); onColour(e.target.value); }}
        />
      </div>
      {linkable(m) && <LibraryLink m={m} rows={rows} db={db} city={city} replace={replace} />}
      {facts.length > 0 && (
        <ul className="tk-card-shapes" data-testid="tk-shapes">
          {facts.map((f) => (
            <li key={`${f.list}${f.index}`}>
              <input aria-label={translate("اسم الشكل")} value={f.name} onChange={(e) => rename(f, e.target.value)} />
              {" "}
              {f.list === "areas"
                ? <span>{f.size ?? "—"} {UNIT_LABEL.area}{f.sub ? ` ${translate("(مخصوم)")}` : ""} · {translate("المحيط {p} م", { p: f.perimeter ?? "—" })}</span>
                : <span>{translate("طوله {l} م", { l: f.size ?? "—" })}</span>}
              {" "}· {translate("اللوحة {n}", { n: f.page })}
              {onShow && <button type="button" onClick={() => onShow(f.page, f.box)}>{translate("قرّب عليه")}</button>}
              {facts.length > 1 && <button type="button" onClick={() => onSplit(m, f)}>{translate("افصله بنداً")}</button>}
              {sameKind.length > 0 && (
                <select aria-label={translate("انقله إلى بند")} value="" onChange={(e) => e.target.value && onMove(m, f, e.target.value)}>
                  <option value="">{translate("انقله إلى بند…")}</option>
                  {sameKind.map((x) => <option key={x.id} value={x.id}>{str(x.name) || x.id}</option>)}
                </select>
              )}
            </li>
          ))}
        </ul>
      )}
      {kind === "area" && typeof m.derive === "object" && m.derive !== null && <RoomOpenings m={m} counted={counted} replace={replace} />}
      <ul className="tk-card-rows">
        {mine.map((r) => (
          <li key={r.id} className={r.ref ? "ref" : undefined} title={r.note}>
            <bdi>{r.name}</bdi>: {r.qty} {r.unit}
          </li>
        ))}
      </ul>
    </div>
  );
}

function LibraryLink({ m, rows, db, city, replace }: { m: Meas; rows: readonly QtyRow[]; db: CompanyDb; city: string; replace: (m: Meas) => void }) {
  const [on, setOn] = useState(false);
  const linked = libraryItem(db, m.itemId);
  const own = rows.find((r) => r.card === m.id && r.suffix === "");
  if (!linked && !on) {
    return <label><input type="checkbox" checked={false} onChange={() => setOn(true)} /> {translate("سعّر من مكتبة الأسعار")}</label>;
  }
  if (linked) {
    const price = unitPrice(linked, db, city);
    // The own row's quantity already carries the place's multiplier.
    const qty = own?.qty ?? 0;
    return (
      <div className="tk-link" data-testid="tk-link">
        <bdi>{linked.code}</bdi> <bdi>{linked.name}</bdi>
        {price !== null && (
          <span title={translate("سعر الوحدة {p} × الكمية", { p: formatMoney(price) })}> ≈ {formatMoney(price * qty)} {db.settings.currency}</span>
        )}
        <button type="button" aria-label={translate("أزل الربط")} onClick={() => replace(unlink(m))}>✕</button>
      </div>
    );
  }
  const unit = own?.unit ?? "";
  const choices = linkChoices(db, unit);
  if (choices.length === 0) return <p className="hint">{translate("لا أصناف بوحدة «{u}» في مكتبة الأسعار بعد.", { u: unit })}</p>;
  return (
    <label>
      {translate("اربطه بصنف")}{" "}
      <select value="" onChange={(e) => { const it = choices.find((c) => c.id === e.target.value); if (it) replace(linkTo(m, it)); }}>
        <option value="">—</option>
        {choices.map((c) => <option key={c.id} value={c.id}>{c.code} {c.name}</option>)}
      </select>
    </label>
  );
}
