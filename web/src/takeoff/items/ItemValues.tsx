// The typed element values on an item's card that its derived rows are made from: the second billed
// unit, a component set's dimensions, wall options, steel weight and connections, duct fittings,
// the reinforcement ratio, vertical drops and a template's billing choice.
import { translate } from "../../i18n";
import type { QtyTemplate } from "../../plans/formula";
import type { Meas } from "../document";
import { BILL_UNITS, isObj, kindOf, num, str, UNIT_LABEL, type Unit } from "./quantity";
import { rebarRatio, type QtyRow } from "./rows";
import { COMMON_SECTIONS, steelSection } from "../../plans/schedules";
import { elementById } from "../catalogue/catalogue";

const SECTION_GROUPS = [
  ["كمرات وأعمدة", COMMON_SECTIONS.beamsAndColumns],
  ["مجاري وكمرات صغيرة", COMMON_SECTIONS.channelsAndSmallBeams],
  ["زوايا", COMMON_SECTIONS.angles],
] as const;

export interface ItemValuesProps {
  m: Meas;
  rows: readonly QtyRow[];
  template?: QtyTemplate;
  setField: (id: string, field: string, value: unknown) => void;
}

/** A typed number: empty or not a number clears the value; `lo`/`hi` bound it. */
export function typedNumber(text: string, lo = 0, hi = Number.POSITIVE_INFINITY): number | undefined {
  if (text.trim() === "") return undefined;
  const v = Number(text.replace(",", "."));
  if (!Number.isFinite(v)) return undefined;
  return Math.min(hi, Math.max(lo, v));
}

function NumberField({ label, value, onValue, step = 0.01 }: { label: string; value: unknown; onValue: (v: number | undefined) => void; step?: number }) {
  return (
    <label>
      {label}{" "}
      <input type="number" step={step} defaultValue={num(value) ?? ""} key={String(num(value) ?? "")} onBlur={(e) => onValue(typedNumber(e.target.value))} />
    </label>
  );
}

export function ItemValues({ m, rows, template, setField }: ItemValuesProps) {
  const kind = kindOf(m);
  if (!kind) return null;
  const mine = rows.filter((r) => r.card === m.id);
  const hasConcrete = mine.some((r) => r.work === "conc");
  const size = isObj(m.size) ? m.size : null;
  const wall = isObj(m.wall) ? m.wall : null;
  const bill = typeof m.bill === "string" ? m.bill : kind;
  const setIn = (field: "size" | "wall", key: string, v: unknown) => {
    const base = field === "size" ? size : wall;
    if (!base) return;
    const next = { ...base };
    if (v === undefined) delete next[key];
    else next[key] = v;
    setField(m.id, field, next);
  };
  const templateLines = template?.outs.filter((o) => !o.aux).map((o) => o.name).join("، ") ?? "";
  return (
    <fieldset className="tk-values">
      <label>
        {translate("وحدة ثانية")}{" "}
        <select value={typeof m.bill2 === "string" ? m.bill2 : ""} onChange={(e) => setField(m.id, "bill2", e.target.value || undefined)}>
          <option value="">—</option>
          {BILL_UNITS[kind].filter((u) => u !== bill).map((u: Unit) => <option key={u} value={u}>{UNIT_LABEL[u]}</option>)}
        </select>
      </label>
      {size && (["l", "w", "d", "ex"] as const).map((k) => (
        <NumberField
          key={k} value={size[k]} onValue={(v) => setIn("size", k, v)}
          label={k === "l" ? translate("طول العنصر (م)") : k === "w" ? translate("عرض العنصر (م)") : k === "d" ? translate("عمق العنصر (م)") : translate("عمق الحفر (م)")}
        />
      ))}
      {wall && (
        <>
          <NumberField label={translate("سماكة الجدار (سم)")} value={wall.t} step={1} onValue={(v) => setIn("wall", "t", v)} />
          <NumberField label={translate("ارتفاع الجدار (م)")} value={wall.h} onValue={(v) => setIn("wall", "h", v)} />
          <label><input type="checkbox" checked={wall.block !== false && wall.block !== 0} onChange={(e) => setIn("wall", "block", e.target.checked)} /> {translate("بلوك")}</label>
          <NumberField label={translate("أوجه اللياسة")} value={wall.plaster} step={1} onValue={(v) => setIn("wall", "plaster", v === undefined ? undefined : Math.min(2, Math.round(v)))} />
          <NumberField label={translate("أوجه الدهان")} value={wall.paint} step={1} onValue={(v) => setIn("wall", "paint", v === undefined ? undefined : Math.min(2, Math.round(v)))} />
        </>
      )}
      {kind === "length" && (
        <>
          {elementById(m.el)?.disc === "steel" && (
            // The section named in the description gives the rows their weight and painted area.
            <label>
              {translate("مقطع حديد")}{" "}
              <select value={steelSection(str(m.desc)) ? str(m.desc) : ""} onChange={(e) => e.target.value && setField(m.id, "desc", e.target.value)}>
                <option value="">—</option>
                {SECTION_GROUPS.map(([g, list]) => (
                  <optgroup key={g} label={translate(g)}>{list.map((x) => <option key={x} value={x}>{x}</option>)}</optgroup>
                ))}
              </select>
            </label>
          )}
          <NumberField label={translate("وزن المتر (كجم/م)")} value={m.kgm} onValue={(v) => setField(m.id, "kgm", v && v > 0 ? v : undefined)} />
          {num(m.kgm) !== null && (
            <NumberField label={translate("الوصلات ٪")} value={m.conn ?? 10} step={1} onValue={(v) => setField(m.id, "conn", v === undefined ? undefined : Math.min(50, v))} />
          )}
          {/مجرى/.test(str(m.name)) && <NumberField label={translate("القطع والوصلات ٪")} value={m.fit ?? 15} step={1} onValue={(v) => setField(m.id, "fit", v)} />}
        </>
      )}
      {hasConcrete && (
        <NumberField
          label={translate("حديد التسليح (كجم/م³)")} value={m.rebar ?? rebarRatio(m)} step={5}
          onValue={(v) => setField(m.id, "rebar", v === undefined ? undefined : Math.round(v / 5) * 5)}
        />
      )}
      {kind === "count" && <NumberField label={translate("النزلة الرأسية (م)")} value={m.drop} onValue={(v) => setField(m.id, "drop", v && v > 0 ? v : undefined)} />}
      {template?.bill === "count" && (
        <label>
          <select value={m.tb === "lines" ? "lines" : m.tb === "count" ? "count" : ""} onChange={(e) => setField(m.id, "tb", e.target.value || undefined)}>
            <option value="">{translate("كما في القالب")}</option>
            <option value="count">{translate("سعّره بالعدد (المقاس في اسمه)")}</option>
            <option value="lines">{translate("سعّره ببنود القالب ({o})", { o: templateLines })}</option>
          </select>
        </label>
      )}
    </fieldset>
  );
}
