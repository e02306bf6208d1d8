// The assistant tab: a chat with the service's assistant, with the offer to hand the conversation to
// support.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { translate } from "../i18n";
import { api as defaultApi, type Api } from "../shell/api";
import { askAssistant, conversation, handOver, INPUT_LIMIT, showOffer, type Context } from "./assistant";

const SUGGESTIONS = () => [
  translate("كيف أصدّر عرض السعر PDF؟"),
  translate("كيف أحلل مخططاً بالذكاء الاصطناعي؟"),
  translate("كيف أضيف بنداً إلى مكتبة الأسعار؟"),
  translate("كيف أغيّر نسبة الربح في المشروع؟"),
];

export function AssistantTab({ ctx, api = defaultApi, onContact }: {
  ctx: Context; api?: Pick<Api, "assistant" | "feedback">; onContact: () => void;
}) {
  const c = useSyncExternalStore(conversation.subscribe, conversation.get, conversation.get);
  const [input, setInput] = useState("");
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => { end.current?.scrollIntoView?.({ block: "end" }); }, [c.messages, c.pending, c.ticket]);

  const send = () => {
    const text = input;
    if (text.trim() === "" || c.pending) return;
    setInput("");
    void askAssistant(api, text, ctx);
  };

  return (
    <div className="help-chat">
      {c.messages.length === 0 ? (
        <div className="help-intro">
          <p>{translate("اسأل عن أي شيء في البرنامج: الحصر والتسعير وعرض السعر.")}</p>
          <div className="help-suggest">
            {SUGGESTIONS().map((s) => (
              <button key={s} type="button" className="btn small" onClick={() => setInput(s)}>{s}</button>
            ))}
          </div>
        </div>
      ) : (
        <div className="help-msgs">
          {c.messages.map((m, i) => (
            <div key={i} className={"help-msg " + m.role}>{m.content}</div>
          ))}
          {c.pending && <p role="status"><span className="spinner" /> {translate("يكتب المساعد…")}</p>}
          {c.ticket && <p className="note">{translate("أُرسلت المحادثة للدعم برقم {n}. نرد عليك بالبريد.", { n: c.ticket })}</p>}
          <div ref={end} />
        </div>
      )}
      {c.error && <p className="error" role="alert">{c.error}</p>}
      {showOffer(c) && (
        <div className="help-offer">
          <span>{c.offered && c.offerText ? c.offerText : c.offered ? translate("يبدو أن فريق الدعم أقدر على مساعدتك هنا.") : translate("لم تجد الجواب؟")}</span>
          <button type="button" className="btn" onClick={() => void handOver(api, ctx)}>{translate("أرسل المحادثة للدعم")}</button>
          <button type="button" className="btn" onClick={onContact}>{translate("راسل الدعم")}</button>
        </div>
      )}
      {c.handoverError && <p className="error" role="alert">{c.handoverError}</p>}
      <div className="help-input">
        <textarea rows={2} maxLength={INPUT_LIMIT} value={input} placeholder={translate("اكتب سؤالك…")}
          aria-label={translate("سؤالك")}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              send();
            }
          }} />
        <button type="button" className="btn primary" disabled={c.pending || input.trim() === ""} onClick={send}>{translate("إرسال")}</button>
        {c.messages.length > 0 && (
          <button type="button" className="btn" onClick={() => conversation.reset()}>{translate("محادثة جديدة")}</button>
        )}
      </div>
    </div>
  );
}
