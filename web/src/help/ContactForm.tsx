// The contact tab: a suggestion, complaint or help request with an optional screenshot.
import { useState, useSyncExternalStore } from "react";
import { translate } from "../i18n";
import { ContactLine } from "../account/ContactLine";
import { emailOf, type Account } from "../account/model";
import { api as defaultApi, errorMessage, type Api } from "../shell/api";
import {
  CONTACT_TYPES, MESSAGE_MAX, MESSAGE_MIN, SHOT_TYPES, prepareScreenshot, sendContact, type ContactType, type SendResult, type Sent,
} from "./contact";
import { tickets } from "./tickets";

const TYPE_LABELS: Record<ContactType, () => string> = {
  suggestion: () => translate("اقتراح"),
  complaint: () => translate("شكوى"),
  help: () => translate("طلب مساعدة"),
};

export function ContactForm({ ctx, account, api = defaultApi, prepare = prepareScreenshot }: {
  ctx: Sent; account: Account | null; api?: Pick<Api, "feedback">; prepare?: (file: Blob) => Promise<string>;
}) {
  const store = useSyncExternalStore(tickets.subscribe, tickets.get, tickets.get);
  const [type, setType] = useState<ContactType>("suggestion");
  const [text, setText] = useState("");
  const [shot, setShot] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState("");
  const [result, setResult] = useState<SendResult | null>(null);

  const pick = async (file: File | undefined) => {
    setError("");
    if (!file) return;
    try {
      setShot(await prepare(file));
    } catch {
      setError(translate("تعذّرت قراءة الصورة."));
    }
  };

  const send = async () => {
    setSending(true);
    setError("");
    try {
      const sent = await sendContact(api, { text, type, ...(shot ? { screenshot: shot } : {}) }, ctx);
      setResult(sent);
      if (!sent.repeat) {
        void tickets.refresh();
        setText("");
        setShot(null);
        setType("suggestion");
      }
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSending(false);
    }
  };

  if (result) {
    const email = emailOf(account);
    return (
      <div className="help-sent">
        <h4>{result.repeat ? translate("أرسلت هذه الرسالة قبل قليل.") : translate("وصلتنا رسالتك.")}</h4>
        {result.ticket && <p>{translate("رقم المتابعة: {n}", { n: result.ticket })}</p>}
        {email && <p>{translate("نرد عليك على {e}.", { e: email })}</p>}
        {store.available === true && <p className="muted">{translate("تابع الرد في «رسائلي».")}</p>}
        <button type="button" className="btn" onClick={() => setResult(null)}>{translate("أرسل رسالة أخرى")}</button>
        <ContactLine />
      </div>
    );
  }

  return (
    <form className="help-contact" onSubmit={(e) => { e.preventDefault(); void send(); }}>
      <div className="row" role="radiogroup">
        {CONTACT_TYPES.map((t) => (
          <label key={t}>
            <input type="radio" name="contact-type" value={t} checked={type === t} onChange={() => setType(t)} />
            {TYPE_LABELS[t]()}
          </label>
        ))}
      </div>
      <textarea rows={7} maxLength={MESSAGE_MAX} value={text} aria-label={translate("رسالتك")}
        placeholder={type === "complaint" ? translate("ما الذي حدث؟ اكتب الخطوات وما توقعته.") : translate("اكتب رسالتك هنا…")}
        onChange={(e) => setText(e.target.value)} />
      {shot ? (
        <div className="help-shot">
          <img src={shot} alt={translate("لقطة الشاشة")} />
          <button type="button" className="btn small" onClick={() => setShot(null)}>{translate("أزل الصورة")}</button>
        </div>
      ) : (
        <label className="small">
          {translate("أرفق لقطة شاشة (اختياري)")}{" "}
          <input type="file" accept={SHOT_TYPES} onChange={(e) => void pick(e.target.files?.[0])} />
        </label>
      )}
      {error && <p className="error" role="alert">{error}</p>}
      <button type="submit" className="btn primary" disabled={sending || text.trim().length < MESSAGE_MIN}>
        {sending ? translate("جارٍ الإرسال…") : translate("أرسل")}
      </button>
    </form>
  );
}
