// The value filter of one column: tick the values to keep. Past the listing limit the
// filter stores what was unticked, so values the list could not show still pass.

import { useLayoutEffect, useRef, useState } from "react";
import { excludedOf, listedValues, makeFilter, placePopup, type ValueCount, type ValueFilter } from "./tableView";
import { tr, type Translate } from "./external";
import { useDismiss } from "./dismiss";

export function ValueFilterPopup({ values, filter, anchor, onApply, onClose, t = tr }: {
  values: readonly ValueCount[];
  filter: ValueFilter | undefined;
  anchor: DOMRect;
  onApply: (f: ValueFilter | null) => void;
  onClose: () => void;
  t?: Translate;
}) {
  const [search, setSearch] = useState("");
  const [excluded, setExcluded] = useState<Set<string>>(() => excludedOf(filter, values));
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, onClose);
  const [pos, setPos] = useState({ left: anchor.left, top: anchor.bottom });
  useLayoutEffect(() => {
    const r = box.current?.getBoundingClientRect();
    if (r) setPos(placePopup(anchor, { width: r.width, height: r.height }, { width: window.innerWidth, height: window.innerHeight }));
  }, [anchor]);
  const { listed, total } = listedValues(values, search);
  const toggle = (v: string, on: boolean) => {
    const next = new Set(excluded);
    if (on) next.delete(v);
    else next.add(v);
    setExcluded(next);
  };
  return (
    <div ref={box} role="dialog" aria-label={t("تصفية العمود")} className="value-filter" style={{ position: "fixed", left: pos.left, top: pos.top }}>
      <input type="search" aria-label={t("ابحث في القيم")} value={search} onChange={(e) => setSearch(e.currentTarget.value)} />
      <div className="values">
        {listed.map((v) => (
          <label key={v.text}>
            <input type="checkbox" checked={!excluded.has(v.text)} onChange={(e) => toggle(v.text, e.currentTarget.checked)} />
            {v.text || t("(فارغ)")} <span className="num">({v.count})</span>
          </label>
        ))}
      </div>
      {total > listed.length && <p className="note">{t("يُعرض {n} من {m} قيمة؛ ابحث لتصل إلى غيرها.", { n: listed.length, m: total })}</p>}
      <button type="button" onClick={() => setExcluded(new Set())}>
        {t("الكل")}
      </button>
      <button type="button" className="primary" onClick={() => (onApply(makeFilter(values, excluded)), onClose())}>
        {t("طبّق")}
      </button>
      <button type="button" onClick={() => (onApply(null), onClose())}>
        {t("امسح التصفية")}
      </button>
    </div>
  );
}
