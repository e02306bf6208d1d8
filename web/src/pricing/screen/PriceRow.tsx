// One row of the pricing table: the cells, the fast cost entry, and under it the client picture to
// review and the proposal of an unpriced line.

import { useRef, useState, type ReactNode } from "react";
import type { Line } from "../model";
import { lineStatus } from "../line";
import type { Translate } from "../external";
import { isPictureUrl } from "../../quote/model";
import type { ReviewReason } from "../review/review";
import { suggestionNote, type Proposal } from "./propose";
import { priceCellText, type CellContext } from "./table";

interface RowProps {
  line: Line;
  index: number;
  cols: string[];
  ctx: CellContext;
  proposal?: Proposal;
  newer: boolean;
  /** Where the line's price came from, in short. */
  sourceBadge: string;
  selected: boolean;
  highlight: boolean;
  review: ReviewReason | null;
  onReestimate: () => void;
  marketNote: ReactNode;
  onSelect: (on: boolean) => void;
  onOpen: () => void;
  onCost: (text: string) => void;
  onNext: () => void;
  onPicture: (keep: boolean) => void;
  t: Translate;
}

export function PriceRow(r: RowProps) {
  const { line, ctx, t } = r;
  const [draft, setDraft] = useState<string | null>(null);
  const taken = useRef(false);
  const shown = useRef("");
  const status = lineStatus(line);
  const cost = priceCellText(line, "direct", ctx);
  const note = r.proposal?.kind === "suggestion" ? suggestionNote(r.proposal.s, t) : null;
  const colCount = r.cols.length + 6;
  // Enter commits and moves on; the blur that follows must not commit the same text again. A field
  // passed through without typing commits nothing.
  const commit = () => {
    if (draft !== null && !taken.current && draft.trim() !== shown.current) r.onCost(draft);
    taken.current = true;
    setDraft(null);
  };
  return (
    <>
      <tr data-line={line.id} data-status={status} className={r.highlight ? "highlight" : undefined}>
        <td className="sel">
          <input type="checkbox" aria-label={t("حدّد البند")} checked={r.selected} onChange={(e) => r.onSelect(e.currentTarget.checked)} />
        </td>
        <td data-col="desc">
          <button type="button" className="link" onClick={r.onOpen}>
            {line.description || t("بند بلا وصف")}
          </button>
          {r.newer && <span className="badge newer">{t("سعر أحدث")}</span>}
          {r.sourceBadge && <span className="rate-badge">{r.sourceBadge}</span>}
        </td>
        {r.cols.map((c) => (
          <td key={c} data-col={c} className={c.startsWith("r:") ? "num" : undefined}>
            {priceCellText(line, c, ctx)}
          </td>
        ))}
        <td data-col="unit">{t(String(line.unit ?? ""))}</td>
        <td data-col="qty" className="num">
          {priceCellText(line, "qty", ctx)}
        </td>
        <td data-col="price" className="num">
          {priceCellText(line, "price", ctx)}
        </td>
        <td data-col="total" className="num">
          {priceCellText(line, "total", ctx)}
        </td>
        <td data-col="direct">
          <input
            className="num"
            aria-label={t("التكلفة المباشرة للوحدة")}
            title={t("اكتب التكلفة المباشرة للوحدة، ثم Enter للبند التالي. ولتفصيل المواد والعمالة انقر البند.")}
            inputMode="decimal"
            data-cost-row={r.index}
            value={draft ?? cost}
            onFocus={(e) => {
              taken.current = false;
              shown.current = cost.replace(/,/g, "");
              setDraft(shown.current);
              const el = e.currentTarget;
              requestAnimationFrame(() => el.select());
            }}
            onChange={(e) => setDraft(e.currentTarget.value)}
            onBlur={commit}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                commit();
                r.onNext();
              } else if (e.key === "Escape") setDraft(null);
            }}
          />
        </td>
      </tr>
      {line.imgGuess === true && isPictureUrl(line.img) && (
        <tr className="picture-row" data-for={line.id}>
          <td />
          <td colSpan={colCount - 1}>
            <img src={line.img} alt={t("صورة البند من جدول العميل")} className="line-picture" />
            <button type="button" title={t("الصورة صحيحة: تدخل عرض السعر")} aria-label={t("الصورة صحيحة: تدخل عرض السعر")} onClick={() => r.onPicture(true)}>
              ✓
            </button>
            <button type="button" title={t("أزل الصورة")} aria-label={t("أزل الصورة")} onClick={() => r.onPicture(false)}>
              ✕
            </button>
          </td>
        </tr>
      )}
      {status === "unpriced" && (note || r.marketNote) && (
        <tr className="proposal-row" data-for={line.id}>
          <td />
          <td colSpan={colCount - 1} className="proposal">
            {note ?? r.marketNote}
            {r.review && (
              <span className="badge review" title={r.review.text}>
                {t("راجعه")}: {r.review.text}
              </span>
            )}
            {r.review?.reestimate && (
              <button type="button" className="link" onClick={r.onReestimate}>
                {t("أعد التقدير")}
              </button>
            )}
          </td>
        </tr>
      )}
    </>
  );
}
