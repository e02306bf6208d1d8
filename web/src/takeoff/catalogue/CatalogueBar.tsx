// The catalogue row of the tool bar: the discipline, its elements and the ready items of the active
// one. Choosing an element takes its first measuring tool; the items measured then carry it.
import { translate } from "../../i18n";
import { CABLE_HINT, DISCIPLINES, elementById, elementsOf, OWN_RIBBON, SECOND_BILL, type Element, type ReadyItem } from "./catalogue";
import { setDiscipline, useDiscipline } from "./active";

export interface CatalogueChoice { element: Element; chosen?: ReadyItem; second?: number | null }

const PARAM_LABEL = { h: "الارتفاع أو العمق (م)", w: "العرض (م)", l: "متوسط الطول (م)" } as const;

export interface CatalogueBarProps {
  active: CatalogueChoice | null;
  onChange: (next: CatalogueChoice | null) => void;
}

export function CatalogueBar({ active, onChange }: CatalogueBarProps) {
  const disc = useDiscipline();
  const els = elementsOf(disc);
  // The other disciplines' elements stay at hand, except those shown only under their own discipline.
  const others = DISCIPLINES.filter((d) => d.id !== disc && !OWN_RIBBON.has(d.id));
  return (
    <div className="tk-catalogue" data-testid="tk-catalogue" role="toolbar" aria-label={translate("عناصر القسم")}>
      <label>
        {translate("القسم")}{" "}
        <select value={disc} onChange={(e) => {
          setDiscipline(e.target.value as typeof disc);
          onChange(null);
        }}>
          {DISCIPLINES.map((d) => <option key={d.id} value={d.id}>{translate(d.label)}</option>)}
        </select>
      </label>
      {els.map((el) => (
        <button
          key={el.id} type="button" aria-pressed={active?.element.id === el.id} title={el.tip ? translate(el.tip) : undefined}
          onClick={() => onChange(active?.element.id === el.id ? null : { element: el })}
        >
          {translate(el.label)}
        </button>
      ))}
      <select
        aria-label={translate("عناصر الأقسام الأخرى")} data-testid="tk-other-elements"
        value={active && active.element.disc !== disc ? active.element.id : ""}
        onChange={(e) => {
          const el = elementById(e.target.value);
          onChange(el ? { element: el } : null);
        }}
      >
        <option value="">{translate("عناصر الأقسام الأخرى")}</option>
        {others.map((d) => (
          <optgroup key={d.id} label={translate(d.label)}>
            {elementsOf(d.id).map((el) => <option key={el.id} value={el.id}>{translate(el.label)}</option>)}
          </optgroup>
        ))}
      </select>
      {active && SECOND_BILL.has(active.element.id) && (
        <label title={SECOND_BILL.get(active.element.id)!.param === "l" ? translate(CABLE_HINT) : undefined}>
          {translate(PARAM_LABEL[SECOND_BILL.get(active.element.id)!.param])}{" "}
          <input
            type="number" min={0} step="any" data-testid="tk-second-bill" value={active.second ?? ""}
            onChange={(e) => {
              const v = e.target.value.trim() === "" ? null : Number(e.target.value);
              onChange({ ...active, second: v !== null && Number.isFinite(v) && v > 0 ? v : null });
            }}
          />
        </label>
      )}
      {active && active.element.items.length > 0 && (
        <label>
          {translate("البند الجاهز")}{" "}
          <select
            value={active.chosen ? String(active.element.items.indexOf(active.chosen)) : ""}
            onChange={(e) => onChange({ element: active.element, chosen: e.target.value === "" ? undefined : active.element.items[Number(e.target.value)] })}
          >
            <option value="">{translate(active.element.base ?? active.element.label)}</option>
            {active.element.items.map((it, i) => <option key={i} value={i}>{it.code ? `${it.code} ` : ""}{it.name}</option>)}
          </select>
        </label>
      )}
    </div>
  );
}
