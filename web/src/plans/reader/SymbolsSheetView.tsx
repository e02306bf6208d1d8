// The numbered sheet of symbols whose names say nothing, as it goes with the take-off request: the
// estimator sees what the service will be asked to tell apart.
import { translate } from "../../i18n";

interface Numbered { n: number; name: string; count: number }

export function SymbolsSheetView({ extras }: { extras: Record<string, unknown> }) {
  const image = extras.symbolsSheet;
  const list = Array.isArray(extras.symbolsNumbered) ? (extras.symbolsNumbered as Numbered[]) : [];
  if (typeof image !== "string" || !image.startsWith("data:image/png;base64,") || !list.length) return null;
  return (
    <figure className="an-symbols" data-testid="an-symbols">
      <figcaption>{translate("ورقة الرموز المرسلة مع الطلب: رموز أسماؤها لا تدل على نوعها")}</figcaption>
      <img src={image} alt={translate("ورقة الرموز المرقّمة")} />
      <ol>{list.map((s) => <li key={s.n} value={s.n}><bdi>{s.name}</bdi> ×{s.count}</li>)}</ol>
    </figure>
  );
}
