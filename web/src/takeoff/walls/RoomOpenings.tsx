// The openings on a room's card: the drawn doors' height or ignoring them, the count items on its walls
// ticked in or out with their sizes, and openings typed by hand.
import { useState } from "react";
import { translate } from "../../i18n";
import type { Meas } from "../document";
import { openingKind, openingSizeOf, str } from "../items/quantity";
import { roomDoorFinder } from "./roomDoors";
import { deriveOf, doorHeight, extrasOf, isIn, listedOf, setDoorHeight, setExtras, setListed, tick, toggleAuto, type Extra } from "./openingsEdit";

function Num({ label, value, onSet }: { label: string; value: number; onSet: (v: number) => void }) {
  return (
    <label>
      {label} <input type="number" step="0.05" min={0} className="tk-radius" defaultValue={value} key={value}
        onBlur={(e) => { const v = Number(e.target.value); if (Number.isFinite(v) && v >= 0 && v !== value) onSet(v); }} />
    </label>
  );
}

export function RoomOpenings({ m, counted, replace }: { m: Meas; counted: readonly { item: Meas; n: number }[]; replace: (m: Meas) => void }) {
  const d = deriveOf(m);
  const autos = Array.isArray(d.autoDoors) ? d.autoDoors.length : 0;
  const listed = listedOf(d);
  const extras = extrasOf(d);
  const setExtra = (i: number, e: Partial<Extra>) => replace(setExtras(m, extras.map((x, k) => (k === i ? { ...x, ...e } : x))));
  return (
    <fieldset className="tk-room-openings" data-testid="tk-room-openings">
      <legend>{translate("فتحات الغرفة")}</legend>
      <Num label={translate("ارتفاع الأبواب (م)")} value={doorHeight(d)} onSet={(h) => replace(setDoorHeight(m, h))} />
      {autos > 0 && (
        <button type="button" onClick={() => replace(toggleAuto(m))}>
          {d.noAuto === true ? translate("أعد أبواب الرسم") : translate("تجاهل أبواب الرسم")} ({autos})
        </button>
      )}
      <DoorsAgain m={m} replace={replace} />
      <ul>
        {counted.filter(({ item }) => openingKind(item) !== null || listed.some((o) => o.mid === item.id)).map(({ item, n }) => {
          const on = isIn(m, item);
          const own = listed.find((o) => o.mid === item.id);
          const size = openingSizeOf(item);
          const dflt = { w: size.w, h: size.h, sill: openingKind(item) === "window" ? 1 : 0 };
          const cur = own ?? dflt;
          return (
            <li key={item.id}>
              <label><input type="checkbox" checked={on} onChange={() => replace(tick(m, item, !on))} /> <bdi>{str(item.name)}</bdi> ({translate("{n} على جدرانها", { n })})</label>
              {on && (
                <>
                  <Num label={translate("العرض")} value={cur.w} onSet={(v) => replace(setListed(m, item, "w", v, dflt))} />
                  <Num label={translate("الارتفاع")} value={cur.h} onSet={(v) => replace(setListed(m, item, "h", v, dflt))} />
                  <Num label={translate("جلسة")} value={cur.sill} onSet={(v) => replace(setListed(m, item, "sill", v, dflt))} />
                </>
              )}
            </li>
          );
        })}
        {extras.map((e, i) => (
          <li key={`x${i}`}>
            <input aria-label={translate("اسم الفتحة")} defaultValue={e.name} onBlur={(ev) => setExtra(i, { name: ev.target.value })} />
            <Num label={translate("العدد")} value={e.n} onSet={(v) => setExtra(i, { n: Math.max(1, Math.round(v)) })} />
            <Num label={translate("العرض")} value={e.w} onSet={(v) => setExtra(i, { w: v })} />
            <Num label={translate("الارتفاع")} value={e.h} onSet={(v) => setExtra(i, { h: v })} />
            <Num label={translate("جلسة")} value={e.sill} onSet={(v) => setExtra(i, { sill: v })} />
            <button type="button" onClick={() => replace(setExtras(m, extras.filter((_, k) => k !== i)))}>×</button>
          </li>
        ))}
      </ul>
      <button type="button" onClick={() => replace(setExtras(m, [...extras, { name: translate("فتحة"), n: 1, w: 0.9, h: doorHeight(d), sill: 0 }]))}>{translate("أضف فتحة")}</button>
    </fieldset>
  );
}

// The doors along the room's outline found again from the drawing, the result said beside the button.
function DoorsAgain({ m, replace }: { m: Meas; replace: (m: Meas) => void }) {
  const [said, setSaid] = useState<string | null>(null);
  const find = roomDoorFinder();
  if (!find) return null;
  const run = async () => {
    try {
      const r = await find(m);
      if ("refused" in r) return setSaid(r.refused);
      replace(r.room);
      setSaid(r.doors ? translate("اكتُشف {n} باب على حدود الغرفة.", { n: r.doors }) : translate("لم يُكتشف باب على حدود الغرفة."));
    } catch {
      setSaid(translate("تعذّر البحث عن أبواب الغرفة في الرسم."));
    }
  };
  return (
    <span>
      <button type="button" onClick={() => void run()}>{translate("أعد خصم الأبواب المكتشفة من الرسم")}</button>
      {said && <span role="status">{said}</span>}
    </span>
  );
}
