// The options of the room tool (which rows a new room gets, its height, its type) and of the wall
// mode (thickness, height, blockwork, plaster and paint faces), kept in local storage.
import { useState } from "react";
import { useCompany } from "../../data";
import { translate } from "../../i18n";
import { RoomTypesEditor, roomTypesOf, saveRoomTypes } from "../../plans/rooms";
import { readNumber } from "../measure/scale";
import { types } from "./roomTool";
import { loadRoomOptions, ROOM_KEY, saveOptions, type RoomOptions, type WallOptions } from "./rooms";

const store = (): Storage | null => (typeof localStorage !== "undefined" ? localStorage : null);

function NumberField({ label, value, onChange }: { label: string; value: number; onChange: (v: number) => void }) {
  const [text, setText] = useState(String(value));
  return (
    <label>
      {label}{" "}
      <input className="tk-radius" value={text} onChange={(e) => {
        setText(e.target.value);
        const v = readNumber(e.target.value);
        if (v !== null && v >= 0) onChange(v);
      }} />
    </label>
  );
}

function Faces({ label, value, onChange }: { label: string; value: number; onChange: (v: number) => void }) {
  return (
    <label>
      {label}{" "}
      <select value={value} onChange={(e) => onChange(Number(e.target.value))}>
        {[0, 1, 2].map((n) => <option key={n} value={n}>{n}</option>)}
      </select>
    </label>
  );
}

export function RoomOptionsBar({ typeId, onType }: { typeId: string; onType: (id: string) => void }) {
  const [opts, setOpts] = useState<RoomOptions>(() => loadRoomOptions(store()));
  const set = (next: RoomOptions) => {
    setOpts(next);
    saveOptions(store(), ROOM_KEY, next);
  };
  const list = types();
  const [editing, setEditing] = useState(false);
  return (
    <span className="tk-options" data-testid="tk-room-options">
      <button type="button" aria-pressed={editing} onClick={() => setEditing((v) => !v)}>{translate("أنواع الغرف…")}</button>
      {editing && <RoomTypesDialog onClose={() => setEditing(false)} />}
      <label>
        {translate("نوع الغرفة")}{" "}
        <select value={typeId} onChange={(e) => onType(e.target.value)}>
          <option value="">{translate("بلا نوع (حسب الخيارات)")}</option>
          {list.map((t) => <option key={t.id} value={t.id}>{t.name}</option>)}
        </select>
      </label>
      {!typeId && (
        <>
          <label><input type="checkbox" checked={opts.ceil} onChange={() => set({ ...opts, ceil: !opts.ceil })} /> {translate("السقف")}</label>
          <label><input type="checkbox" checked={opts.skirt} onChange={() => set({ ...opts, skirt: !opts.skirt })} /> {translate("الوزرة")}</label>
          <label><input type="checkbox" checked={opts.walls} onChange={() => set({ ...opts, walls: !opts.walls })} /> {translate("الجدران")}</label>
          <NumberField label={translate("الارتفاع م")} value={opts.h} onChange={(h) => h > 0 && set({ ...opts, h })} />
        </>
      )}
    </span>
  );
}

// The company's room types, each change saved with the settings.
function RoomTypesDialog({ onClose }: { onClose: () => void }) {
  const db = useCompany();
  return (
    // the editor's clicks and keys are its own, not the sheet's under it
    <div className="tk-room-types" role="dialog" aria-label={translate("أنواع الغرف")} data-testid="tk-room-types"
      onPointerDown={(e) => e.stopPropagation()} onMouseDown={(e) => e.stopPropagation()} onClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Escape") onClose();
      }}>
      <RoomTypesEditor types={roomTypesOf(db)} library={db.items} onChange={saveRoomTypes} />
      <button type="button" onClick={onClose}>{translate("إغلاق")}</button>
    </div>
  );
}

export function WallOptionsBar({ value, onChange }: { value: WallOptions; onChange: (v: WallOptions) => void }) {
  return (
    <span className="tk-options" data-testid="tk-wall-options" key={value.t}>
      <NumberField label={translate("السمك سم")} value={value.t} onChange={(t) => t > 0 && onChange({ ...value, t })} />
      <NumberField label={translate("الارتفاع م")} value={value.h} onChange={(h) => h > 0 && onChange({ ...value, h })} />
      <label><input type="checkbox" checked={value.block} onChange={() => onChange({ ...value, block: !value.block })} /> {translate("بلوك")}</label>
      <Faces label={translate("وجوه اللياسة")} value={value.plaster} onChange={(plaster) => onChange({ ...value, plaster })} />
      <Faces label={translate("وجوه الدهان")} value={value.paint} onChange={(paint) => onChange({ ...value, paint })} />
    </span>
  );
}
