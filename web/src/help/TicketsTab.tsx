// The "My messages" tab: the user's tickets, one opened with its thread and a reply box.
import { useEffect, useState, useSyncExternalStore } from "react";
import { getLanguage, translate } from "../i18n";
import { errorMessage } from "../shell/api";
import { tickets as defaultStore, type Ticket, type TicketStore } from "./tickets";

export const REPLY_MIN = 2;
export const REPLY_MAX = 4000;
// The `by` of the support side's replies.
export const SUPPORT_SIDE = "support";

const TYPE_LABELS: Record<string, () => string> = {
  suggestion: () => translate("اقتراح"),
  complaint: () => translate("شكوى"),
  help: () => translate("طلب مساعدة"),
};
const STATUS_LABELS: Record<string, () => string> = {
  new: () => translate("جديدة"),
  open: () => translate("قيد المتابعة"),
  answered: () => translate("تم الرد"),
  closed: () => translate("مغلقة"),
};
const label = (labels: Record<string, () => string>, key: string) =>
  Object.prototype.hasOwnProperty.call(labels, key) ? labels[key]() : key;

export function timeText(value: string): string {
  const at = Date.parse(value);
  if (!Number.isFinite(at)) return "";
  return new Date(at).toLocaleString(getLanguage() === "ar" ? "ar" : "en", {
    day: "numeric", month: "short", hour: "2-digit", minute: "2-digit",
  });
}

function StatusBadge({ status }: { status: string }) {
  return <span className={"badge status tkt-" + status}>{label(STATUS_LABELS, status)}</span>;
}

export function TicketsTab({ store = defaultStore }: { store?: TicketStore }) {
  const state = useSyncExternalStore(store.subscribe, store.get, store.get);
  const [openId, setOpenId] = useState<string | null>(null);
  useEffect(() => { void store.refresh(); }, [store]);

  const opened = openId === null ? null : state.list.find((t) => t.id === openId) ?? null;
  if (opened) return <TicketView ticket={opened} store={store} onBack={() => setOpenId(null)} />;
  if (state.list.length === 0) return <p className="muted">{translate("لا رسائل لك بعد. ما ترسله من تبويب «راسلنا» يظهر هنا مع الرد.")}</p>;
  return (
    <div className="tkt-list">
      {state.list.map((t) => (
        <button key={t.id} type="button" className={"tkt-row" + (t.unread ? " unread" : "")}
          onClick={() => { store.markRead(t.id); setOpenId(t.id); }}>
          <span className="num">{t.id}</span>
          <span>{label(TYPE_LABELS, t.type)}</span>
          {t.unread && <span className="tkt-badge num">{translate("جديد")}</span>}
          <StatusBadge status={t.status} />
          <span className="tkt-first">{t.message}</span>
          <span className="small muted">{timeText(t.updated_at || t.created_at)}</span>
        </button>
      ))}
    </div>
  );
}

function TicketView({ ticket, store, onBack }: { ticket: Ticket; store: TicketStore; onBack: () => void }) {
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);
  const [error, setError] = useState("");
  const answered = ticket.replies.some((r) => r.by === SUPPORT_SIDE);

  const send = async () => {
    setSending(true);
    setError("");
    try {
      await store.reply(ticket.id, text);
      setText("");
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="tkt-view">
      <div className="row">
        <button type="button" className="btn small" onClick={onBack}>{translate("رجوع")}</button>
        <strong className="num">{ticket.id}</strong>
        <StatusBadge status={ticket.status} />
      </div>
      <div className="tkt-thread">
        <div className="tkt-msg mine">
          <div className="small muted">{translate("رسالتك")} · {timeText(ticket.created_at)}</div>
          <p>{ticket.message}</p>
        </div>
        {ticket.replies.map((r, i) => (
          <div key={i} className={"tkt-msg" + (r.by === SUPPORT_SIDE ? " support" : " mine")}>
            <div className="small muted">{r.by === SUPPORT_SIDE ? translate("فريق الدعم") : translate("أنت")} · {timeText(r.at)}</div>
            <p>{r.text}</p>
          </div>
        ))}
        {!answered && <p className="muted">{translate("لم يرد فريق الدعم بعد. نرد عادة خلال يوم عمل.")}</p>}
      </div>
      {ticket.status !== "closed" && (
        <div className="tkt-reply">
          <textarea rows={3} maxLength={REPLY_MAX} value={text} aria-label={translate("ردك")}
            placeholder={translate("اكتب ردك…")} onChange={(e) => setText(e.target.value)} />
          <button type="button" className="btn primary" disabled={sending || text.trim().length < REPLY_MIN} onClick={() => void send()}>
            {sending ? translate("جارٍ الإرسال…") : translate("أرسل الرد")}
          </button>
          {error && <p className="error" role="alert">{error}</p>}
        </div>
      )}
    </div>
  );
}
