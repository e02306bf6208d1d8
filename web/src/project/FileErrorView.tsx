// The file-error guidance inside a screen: the title in bold, the cause, the steps, the raw detail.
import { translate } from "../i18n";
import type { FileGuidance } from "./fileErrors";

export function FileErrorView({ guidance }: { guidance: FileGuidance }) {
  return (
    <div className="file-error" role="alert">
      <strong>{guidance.title}</strong>
      <p>{guidance.cause}</p>
      <ul>
        {guidance.steps.map((s, i) => <li key={i}>{s}</li>)}
      </ul>
      {guidance.detail && (
        <p className="file-error-detail">
          <small>{translate("التفاصيل")}</small> <span dir="auto">{guidance.detail}</span>
        </p>
      )}
    </div>
  );
}
