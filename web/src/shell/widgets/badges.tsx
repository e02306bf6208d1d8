// Small badges of the price screens: sample data, where a price came from, and an old price.
import { textKey, translate } from "../../i18n";

export function SampleBadge({ show }: { show: boolean }) {
  return show ? <span className="badge sample">{translate("بيانات تجريبية")}</span> : null;
}

const SOURCE_LABELS: Readonly<Record<string, string>> = {
  supplier: textKey("مورد"),
  contractor: textKey("مقاول"),
  catalog: textKey("سعر محفوظ"),
  market: textKey("سعر السوق"),
};

export function SourceBadge({ source }: { source: string }) {
  const label = Object.prototype.hasOwnProperty.call(SOURCE_LABELS, source) ? translate(SOURCE_LABELS[source]) : source;
  return <span className={`badge src-${source}`}>{label}</span>;
}

const DAY_MS = 86_400_000;

// Age in whole days from the local midnight of the entry's date; null for a date that cannot be read.
export function ageInDays(date: string, now: number = Date.now()): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date);
  if (!m) return null;
  const midnight = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])).getTime();
  return Number.isFinite(midnight) ? Math.floor((now - midnight) / DAY_MS) : null;
}

export function StaleBadge({ entry, staleDays, now }: { entry: { date?: string }; staleDays: number; now?: number }) {
  const age = entry.date ? ageInDays(entry.date, now) : null;
  if (age === null || age <= staleDays) return null;
  return (
    <span className="badge stale" data-tip={translate("سعر بتاريخ {d}", { d: entry.date })}>
      {translate("قديم")}
    </span>
  );
}
