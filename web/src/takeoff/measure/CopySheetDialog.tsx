// The copy of the selection to another sheet of this drawing or to another drawing of the project, and
// the floor of the copies.
import { useState } from "react";
import { translate } from "../../i18n";

export interface CopySheetDialogProps {
  sheets: readonly { index: number; title: string }[];
  /** The project's other drawings, by their keys. */
  drawings?: readonly { key: string; name: string }[];
  /** `to` is "p:" and a page number, or "d:" and a drawing key. */
  onCopy: (to: string, floor: string) => void;
  onCancel: () => void;
}

export function CopySheetDialog({ sheets, drawings = [], onCopy, onCancel }: CopySheetDialogProps) {
  const [to, setTo] = useState(sheets[0] ? `p:${sheets[0].index}` : drawings[0] ? `d:${drawings[0].key}` : "");
  const [floor, setFloor] = useState("");
  return (
    <div className="tk-help" role="dialog" aria-label={translate("انسخ المحدد إلى لوحة أو مخطط آخر…")}>
      <h3>{translate("انسخ المحدد إلى لوحة أو مخطط آخر…")}</h3>
      <label>
        {translate("إلى")}{" "}
        <select value={to} onChange={(e) => setTo(e.target.value)} data-testid="tk-copy-to">
          {sheets.map((s) => <option key={s.index} value={`p:${s.index}`}>{s.index}. {s.title}</option>)}
          {drawings.length > 0 && (
            <optgroup label={translate("مخطط آخر في المشروع (بمقياسه، وسط الشاشة)")}>
              {drawings.map((d) => <option key={d.key} value={`d:${d.key}`}>{d.name}</option>)}
            </optgroup>
          )}
        </select>
      </label>
      <label>{translate("الدور للنسخ")} <input value={floor} onChange={(e) => setFloor(e.target.value)} /></label>
      <p>{to.startsWith("d:")
        ? translate("يُفتح المخطط الآخر وتُلصق فيه النسخ بمقياسه، بنوداً جديدة محددة وسط الشاشة: اسحبها إلى مكانها على الرسم.")
        : translate("تصير النسخ بنوداً جديدة بالأسماء والإعدادات نفسها، وتبقى محددة لتحرّكها إن لم تقع على الرسم.")}</p>
      <button type="button" disabled={!to} onClick={() => onCopy(to, floor.trim())}>{translate("انسخ")}</button>
      <button type="button" onClick={onCancel}>{translate("إلغاء")}</button>
    </div>
  );
}
