// The trade chooser of a heading, shared by the headings list and the advanced items table.
import { translate } from "../../i18n";
import type { TenderDoc } from "../store";
import { setHeadingTrade, type SplitModel } from "./model";

export function HeadingTradeSelect({ doc, model, headId, label, tradeName, change }: {
  doc: TenderDoc; model: SplitModel; headId: string; label: string; tradeName: (id: string) => string; change: (d: TenderDoc) => void;
}) {
  const set = Object.prototype.hasOwnProperty.call(doc.headTrade, headId) ? doc.headTrade[headId] : undefined;
  return (
    <select aria-label={translate("حرفة العنوان «{v}»", { v: label })} value={set === undefined ? "" : set === null ? "-" : set}
      onChange={(e) => change(setHeadingTrade(doc, headId, e.target.value === "-" ? null : e.target.value))}>
      <option value="" disabled>{translate("حرفة العنوان…")}</option>
      <option value="-">{translate("بلا حرفة")}</option>
      {model.trades.map((t) => <option key={t.id} value={t.id}>{tradeName(t.id)}</option>)}
    </select>
  );
}
