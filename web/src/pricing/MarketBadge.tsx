// The market price beside a line: a compact badge in tables, a full form in the line dialog.

import type { Accuracy, MarketView } from "./market";
import { currencyLabel } from "./currency";
import { formatMoney } from "./money";
import { tr, type Translate } from "./external";

export function Money({ value, currency, t = tr }: { value: number; currency?: string; t?: Translate }) {
  const c = currencyLabel(currency, false, t);
  return (
    <span className="money">
      <span className="num">{formatMoney(value)}</span> <span className={c.sign ? "riyal" : undefined}>{c.text}</span>
    </span>
  );
}

export function AccuracyBadge({ acc, t = tr }: { acc: Accuracy; t?: Translate }) {
  return (
    <span className={`badge acc-${acc.level}`} title={acc.reasons.join(t("، "))}>
      {acc.label}
    </span>
  );
}

function lead(view: MarketView, t: Translate): string {
  if (view.estimated) return t("تقدير السوق بالذكاء الاصطناعي:");
  if (view.ref) return t("سعر السوق المرجعي:");
  return t("سعر السوق الاسترشادي:");
}

function reviewNeeded(view: MarketView): boolean {
  return view.estimated && !!view.models && view.models.n >= 2 && !view.models.agree;
}

export interface BadgeProps {
  view: MarketView;
  acc: Accuracy;
  /** The mid price to show (net of VAT where the entry includes it). */
  mid?: number;
  suspicious?: boolean;
  t?: Translate;
}

export function MarketBadge({ view, acc, mid, t = tr }: BadgeProps) {
  return (
    <span className="market-badge">
      {lead(view, t)} <Money value={mid ?? view.mid} currency={view.currency} t={t} /> <AccuracyBadge acc={acc} t={t} />
      {reviewNeeded(view) && <span className="badge review">{t("يحتاج مراجعة")}</span>}
    </span>
  );
}

export function MarketBadgeFull({ view, acc, mid, suspicious, t = tr }: BadgeProps) {
  const disagree = view.check && !view.check.agree;
  return (
    <div className="market-full">
      <div>
        <Money value={mid ?? view.mid} currency={view.currency} t={t} /> <AccuracyBadge acc={acc} t={t} />
        {view.estimated && <span className="badge">{t("تقدير ذكاء اصطناعي")}</span>}
        {view.ref && <span className="badge">{t("سعر سوق مرجعي")}</span>}
        {suspicious && (
          <span className="badge warn" role="note">
            {t("انتبه: المصدر يصف شيئاً قد يختلف عن هذا البند")}
          </span>
        )}
        {disagree && <span className="badge warn">{t("يخالفه تقدير السوق")}</span>}
        {reviewNeeded(view) && <span className="badge review">{t("يحتاج مراجعة")}</span>}
      </div>
      <p className="help">
        {acc.reasons.join(t("، "))}
        {view.sources > 0 && <> · {view.sources === 1 ? t("مصدر واحد") : t("{n} مصادر", { n: view.sources })}</>}
        {view.note && <> · {view.note}</>}
      </p>
      <p className="range">
        {t("النطاق:")} <span className="num">{formatMoney(view.low)}</span> – <span className="num">{formatMoney(view.high)}</span>
      </p>
    </div>
  );
}
