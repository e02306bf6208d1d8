// "Were the quantities right?": a thumbs up sends at once, a thumbs down asks for reasons or a comment.
import { useState } from "react";
import { language } from "../../data/language";
import { translate } from "../../i18n";
import { api, errorMessage } from "../../shell/api";
import { canSendRating, COMMENT_LIMIT, REASONS, sendRating } from "./rows";

export function RatingBox({ kind, items, report }: { kind: string; items: number; report: string }) {
  const [down, setDown] = useState(false);
  const [reasons, setReasons] = useState<string[]>([]);
  const [comment, setComment] = useState("");
  const [state, setState] = useState<"idle" | "sending" | "sent">("idle");
  const [error, setError] = useState<string | null>(null);

  async function send(value: "up" | "down") {
    setState("sending");
    setError(null);
    try {
      const info = await api.info().catch(() => ({ version: "" }));
      await sendRating((b) => api.feedback(b), {
        value, reasons, kind, items, comment, report, screen: "analyze", version: String((info as { version?: unknown }).version ?? ""), lang: language(),
      });
      setState("sent");
    } catch (e) {
      setError(errorMessage(e));
      setState("idle");
    }
  }

  if (state === "sent") return <p className="an-rating" role="status" data-testid="an-rating">{translate("شكراً، وصل تقييمك.")}</p>;
  return (
    <div className="an-rating" data-testid="an-rating">
      <span>{translate("هل الكميات دقيقة؟")}</span>
      <button type="button" className="btn" aria-label={translate("نعم")} disabled={state === "sending"} onClick={() => void send("up")}>👍</button>
      <button type="button" className="btn" aria-label={translate("لا")} disabled={state === "sending"} onClick={() => setDown(true)}>👎</button>
      {down && (
        <div className="an-rating-down">
          {REASONS.map((r) => (
            <label key={r}>
              <input type="checkbox" checked={reasons.includes(r)} onChange={(e) => setReasons(e.target.checked ? [...reasons, r] : reasons.filter((x) => x !== r))} />
              {translate(r)}
            </label>
          ))}
          <textarea maxLength={COMMENT_LIMIT} value={comment} placeholder={translate("مثال: المغاسل في الدور الأول 4 وظهرت 2")} onChange={(e) => setComment(e.target.value)} />
          <button type="button" className="btn primary" disabled={state === "sending" || !canSendRating("down", reasons, comment)} onClick={() => void send("down")}>
            {translate("أرسل")}
          </button>
        </div>
      )}
      {error && <p className="error" role="alert">{error}</p>}
    </div>
  );
}
