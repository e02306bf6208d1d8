// The current building and floor above the item list: what is measured next belongs to them.
import { useState } from "react";
import { translate } from "../../i18n";
import type { Places } from "../document";
import { addBuilding, buildingsOf, currentPlace, floorsFor, setPlace } from "./places";

export function PlaceBar({ places, onChange }: { places: Places; onChange: (next: Places) => void }) {
  const cur = currentPlace(places);
  const [name, setName] = useState("");
  const [floor, setFloor] = useState("");
  const floors = floorsFor(places, cur.b);
  return (
    <div className="tk-place" data-testid="tk-place" role="group" aria-label={translate("المكان الحالي")}>
      <label>
        {translate("المبنى")}{" "}
        <select value={cur.b} onChange={(e) => onChange(setPlace(places, e.target.value, cur.f))}>
          <option value="">{translate("بلا مبنى")}</option>
          {buildingsOf(places).map((b) => <option key={b.name} value={b.name}>{b.name}</option>)}
        </select>
      </label>
      <input aria-label={translate("اسم مبنى جديد")} value={name} onChange={(e) => setName(e.target.value)} placeholder={translate("مبنى جديد")} />
      <button type="button" disabled={!name.trim()} onClick={() => { onChange(addBuilding(places, name)); setName(""); }}>{translate("أضف المبنى")}</button>
      <label>
        {translate("الدور")}{" "}
        <select value={floors.includes(cur.f) ? cur.f : cur.f ? "\u0000" : ""} onChange={(e) => onChange(setPlace(places, cur.b, e.target.value))}>
          <option value="">{translate("بلا دور")}</option>
          {floors.map((f) => <option key={f} value={f}>{f}</option>)}
          {cur.f && !floors.includes(cur.f) && <option value={"\u0000"}>{cur.f}</option>}
        </select>
      </label>
      <input aria-label={translate("اسم دور آخر")} value={floor} onChange={(e) => setFloor(e.target.value)} placeholder={translate("دور آخر")} />
      <button type="button" disabled={!floor.trim()} onClick={() => { onChange(setPlace(places, cur.b, floor)); setFloor(""); }}>{translate("اجعله الدور الحالي")}</button>
      <span data-testid="tk-place-now">
        {cur.b || cur.f ? translate("يُحصر الآن في: {p}", { p: [cur.b, cur.f].filter(Boolean).join(" › ") }) : translate("يُحصر الآن بلا مبنى ولا دور")}
      </span>
    </div>
  );
}
