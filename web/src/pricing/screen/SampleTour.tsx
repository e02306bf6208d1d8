// The tour panel of the sample project: what the pricing table and the summary show.

import { useEffect, useState } from "react";
import type { Translate } from "../external";

const TOUR_KEY = "brs-sample-tour";

function markOpened(): void {
  try {
    localStorage.setItem(TOUR_KEY, "1");
  } catch {
    // without local storage the tour simply opens again next time
  }
}

export function SampleTour({ onStart, t }: { onStart?: () => void; t: Translate }) {
  const [open, setOpen] = useState(true);
  useEffect(() => {
    if (open) markOpened();
  }, [open]);
  if (!open)
    return (
      <button type="button" className="tour-open" onClick={() => setOpen(true)}>
        {t("افتح الجولة")}
      </button>
    );
  return (
    <aside className="sample-tour" aria-label={t("جولة في مشروع المثال")}>
      <h3>{t("جولة في مشروع المثال")}</h3>
      <p>{t("«جدول الكميات والتسعير» أدناه: كل بند بكميته وسعره. انقر أي بند لترى سعره مفصّلاً (مواد، عمالة، معدات، مقاول باطن) ومن أين جاء.")}</p>
      <p>{t("«ملخص التسعير» بجانبه: التكلفة المباشرة + المصاريف غير المباشرة + الطوارئ + الربح = الإجمالي، ثم الضريبة. ومنه «ربحية المشروع».")}</p>
      {onStart && (
        <button type="button" onClick={onStart}>
          {t("ابدأ مشروعك الآن")}
        </button>
      )}
      <button type="button" onClick={() => setOpen(false)}>
        {t("إخفاء")}
      </button>
    </aside>
  );
}
