// The catalogue row of the tool bar: the discipline, its elements and the ready items of the active
// one. Choosing an element takes its first measuring tool; the items measured then carry it.
import { translate } from "../../i18n";
import { DISCIPLINES, elementsOf, type Element, type ReadyItem } from "./catalogue";
import { setDiscipline, useDiscipline } from "./active";

export interface CatalogueChoice { element: Element; chosen?: ReadyItem }

export interface CatalogueBarProps {
  active: CatalogueChoice | null;
  onChange: (next: CatalogueChoice | null) => void;
}

export function CatalogueBar({ active, onChange }: CatalogueBarProps) {
  const disc = useDiscipline();
  const els = elementsOf(disc);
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
