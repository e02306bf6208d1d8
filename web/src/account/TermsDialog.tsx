// The terms acceptance dialog: shown while the account has not accepted the current terms, or when a
// call was refused until it does ("brs-open-terms"); dismissed for the rest of this run by "Later".
import { useEffect, useRef, useState } from "react";
import { translate } from "../i18n";
import { errorMessage, type Api } from "../shell/api";
import { TERMS_ACCEPTED_EVENT, TERMS_EVENT } from "../shell/api/transport";
import { Modal } from "../shell/widgets";
import { useAccount } from "./AccountProvider";
import { termsAccepted, termsTextOf, type TermsText } from "./model";

export function TermsDialog({ api }: { api: Pick<Api, "mock" | "termsText" | "termsAccept" | "openTerms"> }) {
  const { account, refresh } = useAccount();
  const accepted = termsAccepted(account);
  const [asked, setAsked] = useState(false);
  const [dismissed, setDismissed] = useState(false);

  useEffect(() => {
    const open = () => {
      setDismissed(false);
      setAsked(true);
    };
    window.addEventListener(TERMS_EVENT, open);
    return () => window.removeEventListener(TERMS_EVENT, open);
  }, []);

  const shown = !dismissed && ((accepted === false && !api.mock) || (asked && accepted !== true));
  if (!shown) return null;
  return <TermsBody api={api} refresh={refresh} onClose={() => { setDismissed(true); setAsked(false); }} />;
}

type Load = { state: "loading" } | { state: "fallback" } | { state: "loaded"; terms: TermsText };

function TermsBody({ api, refresh, onClose }: {
  api: Pick<Api, "termsText" | "termsAccept" | "openTerms">;
  refresh: () => Promise<unknown>;
  onClose: () => void;
}) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [agree, setAgree] = useState(false);
  const [sending, setSending] = useState(false);
  const [note, setNote] = useState("");
  const asked = useRef(false);

  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    api.termsText().then(
      (answer) => {
        const terms = termsTextOf(answer);
        setLoad(terms ? { state: "loaded", terms } : { state: "fallback" });
      },
      () => setLoad({ state: "fallback" }),
    );
  }, [api]);

  const confirmed = (next: unknown) =>
    termsAccepted(next as Record<string, unknown> | null) !== false && next !== null;

  const accept = async (version: string) => {
    setSending(true);
    setNote("");
    try {
      await api.termsAccept(version);
      const next = await refresh();
      if (confirmed(next)) {
        onClose();
        window.dispatchEvent(new CustomEvent(TERMS_ACCEPTED_EVENT));
      } else setNote(translate("سُجّلت الموافقة لكن الموقع لم يؤكدها بعد. حاول مرة أخرى بعد لحظة."));
    } catch (failure) {
      setNote(errorMessage(failure));
    } finally {
      setSending(false);
    }
  };

  const acceptedOnSite = async () => {
    setSending(true);
    setNote("");
    const next = await refresh();
    setSending(false);
    if (confirmed(next)) {
      onClose();
      window.dispatchEvent(new CustomEvent(TERMS_ACCEPTED_EVENT));
    }
    else setNote(translate("سُجّلت الموافقة لكن الموقع لم يؤكدها بعد. حاول مرة أخرى بعد لحظة."));
  };

  const later = <button type="button" className="btn" onClick={onClose}>{translate("لاحقاً")}</button>;

  if (load.state === "loading") {
    return (
      <Modal above title={translate("اتفاقية الاستخدام")} onClose={onClose} footer={later}>
        <p role="status"><span className="spinner" /> {translate("يجلب نص الاتفاقية…")}</p>
      </Modal>
    );
  }
  if (load.state === "fallback") {
    return (
      <Modal above title={translate("اتفاقية الاستخدام")} onClose={onClose} footer={<>
        <button type="button" className="btn" onClick={() => void api.openTerms().catch((f) => setNote(errorMessage(f)))}>
          {translate("افتح الاتفاقية في الموقع")}
        </button>
        <button type="button" className="btn primary" disabled={sending} onClick={() => void acceptedOnSite()}>{translate("وافقت")}</button>
        {later}
      </>}>
        <p>{translate("تعذّر عرض الاتفاقية هنا. اقرأها في الموقع ووافق، ثم عد واضغط «وافقت».")}</p>
        {note && <p className="error" role="alert">{note}</p>}
      </Modal>
    );
  }
  const { terms } = load;
  return (
    <Modal above title={terms.title || translate("اتفاقية الاستخدام")} onClose={onClose} wide footer={<>
      <button type="button" className="btn primary" disabled={!agree || sending} onClick={() => void accept(terms.version)}>
        {sending ? translate("جارٍ الإرسال…") : translate("أوافق")}
      </button>
      {later}
    </>}>
      {terms.summary.length > 0 && <ul className="terms-summary">{terms.summary.map((s, i) => <li key={i}>{s}</li>)}</ul>}
      <div className="terms-body">
        {terms.sections.map((s, i) => (
          <section key={i}>
            {s.title && <h4>{s.title}</h4>}
            {s.paragraphs.map((p, j) => <p key={j}>{p}</p>)}
          </section>
        ))}
      </div>
      <p className="small muted">
        {translate("الإصدار {v}", { v: terms.version })}{terms.date && ` · ${terms.date}`}
      </p>
      <label className="row terms-agree">
        <input type="checkbox" checked={agree} onChange={(e) => setAgree(e.target.checked)} />
        {translate("قرأت الاتفاقية وأوافق عليها")}
      </label>
      {note && <p className="error" role="alert">{note}</p>}
    </Modal>
  );
}
