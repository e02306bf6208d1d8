// The support contact with a copy button, at the bottom of the sign-in card and of the help panel.
import { useEffect, useState } from "react";
import { translate } from "../i18n";

export const SUPPORT_CONTACT = "support@brisotane.com";
const COPIED_MS = 2000;

export function ContactLine({ compact, text = SUPPORT_CONTACT }: { compact?: boolean; text?: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(t);
  }, [copied]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
    } catch {
      // nothing to tell: the text stays on screen to copy by hand
    }
  };
  return (
    <p className={"contact-line" + (compact ? " compact" : "")}>
      {!compact && <span className="muted">{translate("للتواصل مع الدعم:")} </span>}
      <span className="contact-text" dir="ltr">{text}</span>{" "}
      <button type="button" className={"btn small" + (copied ? " copied" : "")} onClick={() => void copy()}>
        {copied ? translate("نُسخ") : translate("انسخ")}
      </button>
    </p>
  );
}
