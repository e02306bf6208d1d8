// The IFC export settings dialog: pick a preset, save its settings file, then follow the Revit steps.
import { useState } from "react";
import { tr } from "../../data/language";
import { saveBytes } from "../../shell/save";
import { IFC_PRESETS, saveIfcSettings, type SaveText } from "./ifcSettings";

// Through the page's save service: the save dialog, the file written, the saved notice.
const saveThroughService: SaveText = (name, text, filter) => saveBytes(name, new TextEncoder().encode(text), filter);

export function IfcSettingsDialog({ save = saveThroughService }: { save?: SaveText }) {
  const [preset, setPreset] = useState(0);
  const [saved, setSaved] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const onSave = async () => {
    setBusy(true);
    const name = await saveIfcSettings(preset, save);
    setBusy(false);
    if (name) setSaved(name);
  };
  return (
    <div className="brs-ifc-settings">
      <label>
        {tr("صيغة IFC")}
        <select value={preset} onChange={(e) => setPreset(Number(e.target.value))}>
          {IFC_PRESETS.map((p, i) => (
            <option key={p.file} value={i}>
              {i === 0 ? `${p.label} (${tr("موصى به")})` : p.label}
            </option>
          ))}
        </select>
      </label>
      <button type="button" disabled={busy} onClick={onSave}>
        {tr("حفظ ملف الإعدادات")}
      </button>
      {saved && <p role="status">{tr("حُفظ «{f}». تابع من الخطوة 2.", { f: saved })}</p>}
      <ol>
        <li>{tr("احفظ ملف الإعدادات ثم استورده في نافذة تصدير IFC في Revit (Modify setup ثم Import).")}</li>
        <li>{tr("في Revit افتح النموذج، ثم اضغط File، ثم Export، ثم IFC.")}</li>
      </ol>
      <p className="brs-note">
        {tr("IFC2x3 Coordination View 2.0 لمن يطلبها برنامجه أو جهة الاعتماد. ووحدة الطول تتبع وحدات مشروع Revit (مليمتر أو متر)، والبرنامج يقرأ الاثنين.")}
      </p>
    </div>
  );
}
