// The window of novelties of this page version.
import { useEffect, useState } from "react";

import { translate } from "../i18n";
import { Modal } from "../shell/widgets";
import { HIGHLIGHTS, markWhatsNewSeen, SECTIONS, WHATSNEW_EVENT, WHATSNEW_VERSION, whatsNewAtStart } from "./whatsnew";

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export function WhatsNew() {
  const [open, setOpen] = useState(() => whatsNewAtStart(storage()));
  useEffect(() => {
    const show = () => setOpen(true);
    window.addEventListener(WHATSNEW_EVENT, show);
    return () => window.removeEventListener(WHATSNEW_EVENT, show);
  }, []);
  if (!open) return null;
  const close = () => {
    markWhatsNewSeen(storage());
    setOpen(false);
  };
  return (
    <Modal wide title={translate("الجديد في الإصدار {v}", { v: WHATSNEW_VERSION })} onClose={close}
      footer={<button type="button" className="btn primary" onClick={close}>{translate("حسناً")}</button>}>
      <ul className="whatsnew-highlights">
        {HIGHLIGHTS.map((h) => <li key={h}>{translate(h)}</li>)}
      </ul>
      <p>{translate("وهذه تفاصيل ما تغيّر:")}</p>
      {SECTIONS.map((s) => (
        <section key={s.title} className="whatsnew-section">
          <h3><span aria-hidden="true">{s.icon}</span> {translate(s.title)} <span className="num muted">({s.items.length})</span></h3>
          <ul>{s.items.map((i) => <li key={i}>{translate(i)}</li>)}</ul>
        </section>
      ))}
    </Modal>
  );
}
