// The list of commands and shortcuts, with the tools' single-key letters that the user may change.
import { useState } from "react";
import { textKey, translate } from "../../i18n";
import { COMMANDS } from "./commands";
import { assignKey, bindings, BUILT_IN_KEYS, loadOverrides, saveOverrides } from "./keys";

const store = (): Storage | null => (typeof localStorage !== "undefined" ? localStorage : null);

const BINDING_LABELS: Record<keyof typeof BUILT_IN_KEYS, string> = {
  select: textKey("تحديد"), pan: textKey("تحريك اللوحة"), arect: textKey("مساحة بمستطيل"), poly: textKey("مساحة بمضلع"),
  acircle: textKey("مساحة بدائرة من مركزها"), line: textKey("طول"), sameStyle: textKey("خطوط النمط نفسه"), erase: textKey("مربع استبعاد"),
};

// The single-key letters of the tools; a letter given to one tool leaves any other.
function KeyBindings() {
  const [overrides, setOverrides] = useState(() => loadOverrides(store()));
  const map = bindings(overrides);
  const save = (next: Map<string, string>) => {
    setOverrides(next);
    saveOverrides(store(), next);
  };
  return (
    <div className="tk-keys">
      <h4>{translate("مفاتيح الأدوات")}</h4>
      {(Object.keys(BUILT_IN_KEYS) as (keyof typeof BUILT_IN_KEYS)[]).map((a) => (
        <label key={a}>
          {translate(BINDING_LABELS[a])}{" "}
          <input className="tk-key" maxLength={1} value={map.get(a) ?? ""} aria-label={translate(BINDING_LABELS[a])}
            onChange={(e) => { const l = e.target.value.slice(-1); if (/^[a-z]$/i.test(l)) save(assignKey(overrides, a, l)); }} />
        </label>
      ))}
      <button type="button" onClick={() => save(new Map())}>{translate("أعد المفاتيح الأصلية")}</button>
    </div>
  );
}

export function HelpList({ onClose }: { onClose: () => void }) {
  return (
    // Inside the canvas: a press here is the dialog's, not the sheet's.
    <div className="tk-help" role="dialog" aria-label={translate("قائمة الأوامر والاختصارات")} onPointerDown={(e) => e.stopPropagation()}>
      <h3>{translate("قائمة الأوامر والاختصارات")}</h3>
      <table>
        <tbody>
          {COMMANDS.map((c) => <tr key={c.action}><td><bdi>{c.aliases.join("، ")}</bdi></td><td>{translate(c.label)}</td></tr>)}
        </tbody>
      </table>
      <KeyBindings />
      <p>{translate("Enter يُنهي الشكل، Backspace يحذف آخر نقطة، Escape يلغي، F3 الالتقاط، F8 الرسم المتعامد، Ctrl+Z تراجع، Ctrl+Y إعادة، Ctrl+L قفل البند.")}</p>
      <button type="button" onClick={() => window.print()}>{translate("اطبع")}</button>
      <button type="button" onClick={onClose}>{translate("أغلق")}</button>
    </div>
  );
}
