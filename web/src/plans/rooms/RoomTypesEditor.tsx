// The room types editor: a thin screen over the room type rules; the host saves each change (saveRoomTypes).
import { useEffect, useRef, useState } from "react";
import { translate } from "../../i18n";
import type { Item } from "../../data/model";
import type { Basis, RoomItem, RoomType } from "./types";
import { newRoomType, readHeight, readNumber, restoreBuiltInTypes, searchLibrary } from "./typesEditing";

export interface RoomTypesEditorProps {
  types: readonly RoomType[];
  onChange(list: RoomType[]): void;
  library: readonly Item[];
  placeholder?: string;
}

const BASIS_LABEL: Record<Basis, string> = { area: "بالمساحة", perim: "بالمحيط", walls: "بالجدران" };
const BASIS_HELP: Record<Basis, string> = {
  area: "يُقاس بمساحة أرضية الغرفة (م²).",
  perim: "يُقاس بمحيط الغرفة (م.ط)، وتُطرح عروض الأبواب من الوزرة.",
  walls: "يُقاس بمساحة الجدران بين الارتفاعين (م²) بعد طرح الفتحات.",
};

function ItemPicker(props: { basis: Basis; library: readonly Item[]; itemId?: string; placeholder?: string; onPick(id: string | undefined): void }) {
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const matches = open ? searchLibrary(query, props.library, props.basis) : [];
  const linked = props.library.find((i) => i.id === props.itemId);
  useEffect(() => {
    if (!open) return;
    const away = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open]);
  const pick = (id: string) => {
    props.onPick(id);
    setOpen(false);
    setQuery("");
  };
  return (
    <div ref={box} className="room-item-picker">
      {linked ? <span data-linked={linked.id}>{linked.code} {linked.name}</span> : null}
      {linked ? <button type="button" onClick={() => props.onPick(undefined)}>{translate("إزالة الربط")}</button> : null}
      <input
        value={query}
        placeholder={props.placeholder ?? translate("ابحث في مكتبة الأسعار…")}
        onFocus={() => setOpen(true)}
        onChange={(e) => { setQuery(e.target.value); setOpen(true); }}
        onKeyDown={(e) => {
          if (e.key === "Enter" && matches[0]) { e.preventDefault(); pick(matches[0].id); }
          else if (e.key === "Escape") setOpen(false);
        }}
      />
      {open && matches.length ? (
        <ul role="listbox">
          {matches.map((m) => <li key={m.id} role="option" aria-selected={false} onMouseDown={() => pick(m.id)}>{m.code} {m.name}</li>)}
        </ul>
      ) : null}
    </div>
  );
}

export function RoomTypesEditor(props: RoomTypesEditorProps) {
  const { types } = props;
  const [selected, setSelected] = useState<string | null>(types[0]?.id ?? null);
  const current = types.find((t) => t.id === selected) ?? null;
  const replace = (t: RoomType) => props.onChange(types.map((x) => (x.id === t.id ? t : x)));
  const setItem = (i: number, patch: Partial<RoomItem>) => {
    if (!current) return;
    const items = current.items.map((it, k) => {
      if (k !== i) return it;
      const next = { ...it, ...patch };
      for (const key of Object.keys(patch) as (keyof RoomItem)[]) if (patch[key] === undefined) delete next[key];
      return next;
    });
    replace({ ...current, items });
  };
  const numberField = (label: string, value: number | undefined, set: (v: number | undefined) => void) => (
    <label>
      {label}
      <input defaultValue={value ?? ""} key={`${current?.id}-${label}-${value}`} inputMode="decimal" onBlur={(e) => set(readNumber(e.target.value) ?? undefined)} />
    </label>
  );
  return (
    <div className="room-types">
      <div className="room-types-list">
        {types.map((t) => (
          <button key={t.id} type="button" aria-pressed={t.id === selected} onClick={() => setSelected(t.id)}>{t.name || t.id}</button>
        ))}
        <button type="button" onClick={() => {
          const t = newRoomType(translate("نوع جديد"));
          props.onChange([...types, t]);
          setSelected(t.id);
        }}>{translate("إضافة نوع")}</button>
        <button type="button" onClick={() => {
          const list = restoreBuiltInTypes();
          props.onChange(list);
          setSelected(list[0].id);
        }}>{translate("استعد الأنواع الجاهزة")}</button>
      </div>
      {current ? (
        <div className="room-type">
          <label>{translate("اسم النوع")}<input value={current.name} onChange={(e) => replace({ ...current, name: e.target.value })} /></label>
          <label>
            {translate("ارتفاع الغرفة م")}
            <input key={`${current.id}-h-${current.h}`} defaultValue={current.h} inputMode="decimal" onBlur={(e) => replace({ ...current, h: readHeight(e.target.value) })} />
          </label>
          <label>{translate("تشطيب الأرضية")}<input value={current.floor} onChange={(e) => replace({ ...current, floor: e.target.value })} /></label>
          <label>{translate("وصف الأرضية")}<input value={current.floorDesc ?? ""} onChange={(e) => replace({ ...current, floorDesc: e.target.value })} /></label>
          {current.items.map((it, i) => (
            <fieldset key={i} data-item={i}>
              <label>{translate("البند")}<input value={it.name} onChange={(e) => setItem(i, { name: e.target.value })} /></label>
              <select value={it.basis} aria-label={translate("طريقة القياس")} onChange={(e) => setItem(i, { basis: e.target.value as Basis, itemId: undefined })}>
                {(Object.keys(BASIS_LABEL) as Basis[]).map((b) => <option key={b} value={b}>{translate(BASIS_LABEL[b])}</option>)}
              </select>
              {it.basis === "walls" ? numberField(translate("من ارتفاع"), it.from, (v) => setItem(i, { from: v })) : null}
              {it.basis === "walls" ? numberField(translate("إلى ارتفاع"), it.to, (v) => setItem(i, { to: v })) : null}
              <label>{translate("المادة (تُكتب في كل غرفة)")}<input value={it.desc ?? ""} onChange={(e) => setItem(i, { desc: e.target.value })} /></label>
              <ItemPicker basis={it.basis} library={props.library} itemId={it.itemId} placeholder={props.placeholder} onPick={(id) => setItem(i, { itemId: id })} />
              <p>{translate(BASIS_HELP[it.basis])}</p>
              <button type="button" onClick={() => replace({ ...current, items: current.items.filter((_, k) => k !== i) })}>{translate("حذف البند")}</button>
            </fieldset>
          ))}
          <button type="button" onClick={() => replace({ ...current, items: [...current.items, { name: "", basis: "area" }] })}>{translate("إضافة بند")}</button>
        </div>
      ) : null}
    </div>
  );
}
