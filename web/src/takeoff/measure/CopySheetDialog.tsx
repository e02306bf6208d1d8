// The copy of the selection to another sheet: the sheet and the floor of the copies.
import { useState } from "react";
import { translate } from "../../i18n";

export interface CopySheetDialogProps {
  sheets: readonly { index: number; title: string }[];
  onCopy: (page: number, floor: string) => void;
  onCancel: () => void;
}

export function CopySheetDialog({ sheets, onCopy, onCancel }: CopySheetDialogProps) {
  const [to, setTo] = useState(sheets[0] ? `p:${sheets[0].index}` : "");
  const [floor, setFloor] = useState("");
  return (
    <div className="tk-help" role="dialog" aria-label={translate("انسخ المحدد إلى لوحة أو مخطط آخر…")}>
      <h3>{translate("انسخ المحدد إلى لوحة أو مخطط آخر…")}</h3>
      <label>
        {translate("إلى")}{" "}
        <select value={to} onChange={(e) => setTo(e.target.value)} data-testid="tk-copy-to">
          {sheets.map((s) => <option key={s.index} value={`p:${s.index}`}>{s.index}. {s.title}</option>)}
        </select>
      </label>
      <label>{translate("الدور للنسخ")} <input value={floor} onChange={(e) => setFloor(e.target.value)} /></label>
      <p>{translate("تصير النسخ بنوداً جديدة بالأسماء والإعدادات نفسها، وتبقى محددة لتحرّكها إن لم تقع على الرسم.")}</p>
      <button type="button" disabled={!to} onClick={() => onCopy(Number(to.slice(2)), floor.trim())}>{translate("انسخ")}</button>
      <button type="button" onClick={onCancel}>{translate("إلغاء")}</button>
    </div>
  );
}
