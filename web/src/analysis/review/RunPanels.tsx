// The live progress of a run (stage, elapsed time, a bar of stage cells) and its summary by stage.
import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import type { StageStat } from "../requests/takeoffJob";
import { liveView, summarise, trustHasCounts, TWO_READINGS, type Extra, type LiveProgress } from "./progress";
import { durationText } from "./rows";

export function LivePanel({ progress, status, started }: { progress: LiveProgress; status: string; started: number }) {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(t);
  }, []);
  const v = liveView(progress, status, started, now);
  return (
    <div className="an-live" data-testid="an-live">
      <span>{v.line}</span> <span className="num">{v.elapsed}</span>
      {v.cells.length > 0 && (
        <div className="an-cells" aria-hidden="true">{v.cells.map((c, i) => <span key={i} className={`an-cell ${c}`} />)}</div>
      )}
    </div>
  );
}

export function RunSummary({ stats, extras = [], ok, totalMs, items }: { stats: readonly StageStat[]; extras?: readonly Extra[]; ok: boolean; totalMs: number; items: number }) {
  const s = summarise(stats, ok, totalMs, items);
  return (
    <section className="an-summary" data-testid="an-summary">
      <p>
        {ok ? translate("اكتملت كل المراحل") : translate("لم تكتمل كل المراحل")} · {translate("{n} مراحل", { n: s.stages })} · {durationText(totalMs)} · {translate("{n} بنداً", { n: items })}
      </p>
      <table>
        <thead>
          <tr>
            <th>{translate("المرحلة")}</th><th>{translate("المدة")}</th><th>{translate("الصور")}</th><th>{translate("البنود")}</th>
            <th>{translate("تطابق")}</th><th>{translate("اختلف")}</th><th>{translate("أُرسلت")}</th>
          </tr>
        </thead>
        <tbody>
          {stats.map((st, i) => (
            <tr key={i}>
              <td>{st.label}</td><td className="num">{durationText(st.ms)}</td><td className="num">{st.images}</td><td className="num">{st.items}</td>
              <td className="num">{st.matched}</td><td className="num">{st.differed}</td><td>{st.sheet ? "✓" : "—"}</td>
            </tr>
          ))}
          {extras.map((e, i) => (
            <tr key={`x${i}`}><td>{e.label}</td><td className="num">{durationText(e.ms)}</td><td /><td className="num">{e.items}</td><td /><td /><td /></tr>
          ))}
        </tbody>
      </table>
      {s.vote && <p>{translate(TWO_READINGS, { a: s.vote.agreed, b: s.vote.close, c: s.vote.differed, d: s.vote.single })}</p>}
      {trustHasCounts(s.trust) && (
        <p title={s.trust!.inferred_names.join("، ")}>
          {translate("حُذف {a} بنداً مستنتجاً، ودُمج {b} مكرراً، وحُذف {c} من المجاميع، وصُحّح {d} رمزاً.", {
            a: s.trust!.inferred_dropped, b: s.trust!.duplicates_merged, c: s.trust!.totals_dropped, d: s.trust!.codes_fixed,
          })}
        </p>
      )}
    </section>
  );
}
