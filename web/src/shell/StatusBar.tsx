// The background-job bar at the bottom of the frame, with the page's responsiveness note and the
// service indicator.
import { useEffect, useState, useSyncExternalStore } from "react";
import { translate } from "../i18n";
import { LATE_NOTE_MS, TICK_MS, jobs, lateness, newestJob, offline, runningTime } from "./status";

export function StatusBar() {
  const list = useSyncExternalStore(jobs.subscribe, jobs.get, jobs.get);
  const isOffline = useSyncExternalStore(offline.subscribe, offline.get, offline.get);
  // The tick only re-renders; times are read at render, so a job registered between ticks shows right.
  const [, setTick] = useState(0);
  const [late, setLate] = useState<{ s: string; until: number } | null>(null);

  useEffect(() => {
    let expected = Date.now() + TICK_MS;
    const timer = setInterval(() => {
      const t = Date.now();
      const s = lateness(expected, t);
      if (s !== null) setLate({ s, until: t + LATE_NOTE_MS });
      expected = t + TICK_MS;
      setTick(t);
    }, TICK_MS);
    return () => clearInterval(timer);
  }, []);

  const now = Date.now();
  const job = newestJob(list);
  const time = job ? runningTime(now - job.start) : null;
  return (
    <footer className="statusbar" role="status">
      {job && time ? (
        <span className="job">
          <span className="spinner" aria-hidden="true" />
          <span className="job-label">{job.label}</span>
          <span className="num">{translate(time.text, time.values)}</span>
          {list.length > 1 && <span className="num more">+{list.length - 1}</span>}
        </span>
      ) : (
        <span className="job idle"><span className="idle-dot" aria-hidden="true" />{translate("لا أعمال جارية")}</span>
      )}
      {late && late.until > now && (
        <span className="late-note">{translate("تأخرت الواجهة {s} ث عن الاستجابة", { s: late.s })}</span>
      )}
      <span className={"net" + (isOffline ? " off" : "")} data-tip={isOffline ? translate("الخدمة غير متاحة الآن") : translate("متصل بالخدمة")}>
        {isOffline ? translate("غير متصل") : translate("متصل")}
      </span>
    </footer>
  );
}
