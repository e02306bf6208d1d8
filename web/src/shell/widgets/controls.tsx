// The two-step delete button and the drop-down menu.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { translate } from "../../i18n";

export function TwoStepDelete({ onConfirm, label }: { onConfirm: () => void; label?: string }) {
  const [asking, setAsking] = useState(false);
  if (!asking) {
    return <button type="button" className="btn danger" onClick={() => setAsking(true)}>{label ?? translate("حذف")}</button>;
  }
  return (
    <span className="two-step">
      <span className="two-step-q">{translate("متأكد؟")}</span>
      <button type="button" className="btn danger" onClick={() => { setAsking(false); onConfirm(); }}>
        {translate("نعم، احذف")}
      </button>
      <button type="button" className="btn" onClick={() => setAsking(false)}>{translate("تراجع")}</button>
    </span>
  );
}

export function DropMenu({ label, children, disabled, compact, title }: {
  label: ReactNode;
  children?: ReactNode;
  disabled?: boolean;
  compact?: boolean;
  title?: string;
}) {
  const ref = useRef<HTMLDetailsElement>(null);
  const [openNow, setOpenNow] = useState(false);
  useEffect(() => {
    if (!openNow) return;
    const onDown = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) ref.current.open = false;
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [openNow]);
  if (disabled) return <button type="button" className={"btn" + (compact ? " compact" : "")} disabled>{label}</button>;
  return (
    <details ref={ref} className={"dropmenu" + (compact ? " compact" : "")} onToggle={(e) => setOpenNow(e.currentTarget.open)}>
      <summary className="btn" title={title} aria-label={title}>
        {label}
        {!compact && " ▾"}
      </summary>
      <div className="dropmenu-panel" role="menu" onClick={() => { if (ref.current) ref.current.open = false; }}>
        {children}
      </div>
    </details>
  );
}
