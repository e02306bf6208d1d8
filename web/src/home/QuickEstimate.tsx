// The quick estimate by square metres: type, level and area, a typed rate or the average of earlier
// projects, the range and the total with tax, and the project it creates.
import { useMemo, useState } from "react";
import { saveSettings } from "../data/actions/library";
import { saveProject } from "../data/actions/lines";
import { current } from "../data/store";
import type { Project } from "../data/model";
import { translate } from "../i18n";
import { formatMoney } from "../pricing/money";
import { Field, Modal, NumberInput } from "../shell/widgets";
import {
  estimate, estimateProject, LEVEL_LABELS, LEVELS, pastProjects, rememberedRate, TYPE_LABELS, TYPES, withRate,
  type EstimateType, type Level,
} from "./estimate";

export function QuickEstimate({ totalOf, onCreated, onClose }: {
  totalOf: (p: Project) => number;
  onCreated: (p: Project) => void;
  onClose: () => void;
}) {
  const db = current();
  const [type, setType] = useState<EstimateType>("villa");
  const [level, setLevel] = useState<Level>("mid");
  const [area, setArea] = useState(0);
  const [rate, setRate] = useState(() => rememberedRate(db.settings, "villa", "mid"));
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const past = useMemo(() => pastProjects(db, totalOf), [db, totalOf]);
  const picked = past.filter((p) => chosen.has(p.id));
  const est = estimate(rate, area, db.settings.vatPct, picked);

  const pick = (t: EstimateType, l: Level) => {
    setType(t);
    setLevel(l);
    setRate(rememberedRate(current().settings, t, l));
  };
  const typeRate = (n: number) => {
    setRate(n);
    saveSettings(withRate(current().settings, type, level, n));
  };
  const create = () => {
    const t = translate(TYPE_LABELS[type]);
    const l = translate(LEVEL_LABELS[level]);
    const p = estimateProject(current().settings, type, level, area, est, {
      t, l,
      name: translate("{t} {l} - {a} م²", { t, l, a: area }),
      notes: translate("تنفيذ {t} - مستوى {l} (تقدير بالمتر المربع)", { t, l }),
    });
    saveProject(p);
    onCreated(p);
  };

  return (
    <Modal title={translate("تقدير سريع بالمتر المربع")} onClose={onClose} wide
      footer={<>
        <button type="button" className="btn primary" disabled={!(area > 0 && est.rate > 0)} onClick={create}>{translate("أنشئ المشروع من التقدير")}</button>
        <button type="button" className="btn" onClick={onClose}>{translate("إغلاق")}</button>
      </>}>
      <div className="quick-estimate">
        <Field label={translate("النوع")} htmlFor="qe-type">
          <select id="qe-type" className="input" value={type} onChange={(e) => pick(e.target.value as EstimateType, level)}>
            {TYPES.map((t) => <option key={t} value={t}>{translate(TYPE_LABELS[t])}</option>)}
          </select>
        </Field>
        <Field label={translate("المستوى")} htmlFor="qe-level">
          <select id="qe-level" className="input" value={level} onChange={(e) => pick(type, e.target.value as Level)}>
            {LEVELS.map((l) => <option key={l} value={l}>{translate(LEVEL_LABELS[l])}</option>)}
          </select>
        </Field>
        <Field label={translate("المساحة (م²)")} htmlFor="qe-area">
          <NumberInput id="qe-area" className="input num" value={area} onChange={setArea} blankZero />
        </Field>
        <Field label={translate("السعر للمتر المربع")} htmlFor="qe-rate">
          <NumberInput id="qe-rate" className="input num" value={rate} onChange={typeRate} blankZero disabled={picked.length > 0} />
        </Field>
        {past.length ? (
          <fieldset className="past-projects">
            <legend>{translate("مشاريعك السابقة")}</legend>
            {past.map((p) => (
              <label key={p.id}>
                <input type="checkbox" checked={chosen.has(p.id)} onChange={() => {
                  const next = new Set(chosen);
                  if (next.has(p.id)) next.delete(p.id);
                  else next.add(p.id);
                  setChosen(next);
                }} />
                {p.name} <span className="num">{formatMoney(p.perM2)}</span> <span className="muted">{translate("للمتر")}</span>
              </label>
            ))}
            {picked.length > 0 && <p className="muted">{translate("يُستخدم متوسط المشاريع المختارة. ألغِ اختيارها لتستخدم سعرك.")}</p>}
          </fieldset>
        ) : (
          <p className="muted">{translate("ستظهر هنا مشاريعك السابقة بسعر المتر بعد تسعيرها مع مساحاتها.")}</p>
        )}
        <div className="estimate-result" data-testid="estimate">
          <div>{translate("التقدير قبل الضريبة")}: <strong className="num" data-testid="estimate-before">{formatMoney(est.before)}</strong></div>
          <div>{translate("مدى معقول (±10٪)")}: <span className="num" data-testid="estimate-range">{formatMoney(est.low)} – {formatMoney(est.high)}</span></div>
          <div>{translate("الإجمالي مع الضريبة")}: <span className="num">{formatMoney(est.withTax)}</span></div>
        </div>
      </div>
    </Modal>
  );
}
