// The update notice: a pill in the top bar for an ordinary update, a banner for an important one.
import { useEffect, useState, useSyncExternalStore } from "react";

import { translate, useLanguage } from "../i18n";
import { notice as sharedNotice, type Notice, type NoticeState } from "./notice";
import { noticeKind, notesPreview, progressOf, versionDistance, IMPORTANT_DISTANCE } from "./rules";

function useNotice(n: Notice): NoticeState {
  const state = useSyncExternalStore(n.subscribe, n.get, n.get);
  useEffect(() => n.mount(), [n]);
  return state;
}

function notesOf(state: NoticeState, lang: string): string {
  const s = state.status;
  if (!s) return "";
  return lang === "en" && s.notes_en ? s.notes_en : s.notes_ar;
}

function Actions({ n, state }: { n: Notice; state: NoticeState }) {
  const s = state.status!;
  switch (state.phase) {
    case "idle":
      return s.download_ready ? (
        <button type="button" className="btn primary" onClick={() => n.confirm()}>
          {state.lastFailed ? translate("أعد محاولة التحديث") : translate("نزّل التحديث وثبّته")}
        </button>
      ) : null;
    case "confirm":
      return (
        <div className="update-confirm">
          <p>{translate("سيُنزَّل الإصدار {v} ويُفحص ثم يُغلق البرنامج ليُثبَّت.", { v: s.latest ?? "" })}</p>
          <button type="button" className="btn primary" onClick={() => void n.download()}>{translate("ابدأ التنزيل")}</button>
          <button type="button" className="btn" onClick={() => n.back()}>{translate("رجوع")}</button>
        </div>
      );
    case "download": {
      const p = progressOf(state.done, state.total);
      return (
        <div className="update-progress" role="status">
          <div>
            {p.percent === null ? translate("جارٍ التنزيل…") : <span className="num">{p.percent}%</span>}
            {p.sizes && <span className="num"> ({p.sizes} MB)</span>}
          </div>
          <progress max={100} value={p.percent ?? undefined} />
          <p className="muted">{translate("يُفحص الملف بعد التنزيل قبل تثبيته.")}</p>
          <button type="button" className="btn" onClick={() => n.cancel()}>{translate("إلغاء")}</button>
        </div>
      );
    }
    case "ready":
      return (
        <div>
          <p>{translate("نُزِّل التحديث وفُحص وهو جاهز للتثبيت.")}</p>
          <button type="button" className="btn primary" onClick={() => void n.install()}>{translate("ثبّت الآن")}</button>
        </div>
      );
    case "installing":
      return (
        <div role="status">
          <p><b>{translate("جارٍ تجهيز التثبيت…")}</b></p>
          <p>{translate("سيُغلق البرنامج ويعود بعد التثبيت.")}</p>
        </div>
      );
  }
}

function Remarks({ state }: { state: NoticeState }) {
  return (
    <>
      {state.lastFailed && <p className="update-failed" role="alert">{translate("لم يكتمل تثبيت التحديث الأخير.")}</p>}
      {state.status && !state.status.download_ready && (
        <p className="muted">{translate("رابط التحديث غير جاهز في الموقع بعد.")}</p>
      )}
      {state.error && <p className="update-error" role="alert">{state.error}</p>}
    </>
  );
}

export function UpdatePill({ n = sharedNotice(), now = Date.now }: { n?: Notice; now?: () => number }) {
  const state = useNotice(n);
  const lang = useLanguage();
  const [full, setFull] = useState(false);
  if (noticeKind(state, now()) !== "pill") return null;
  const s = state.status!;
  const downloading = state.phase === "download";
  const p = progressOf(state.done, state.total);
  const preview = notesPreview(notesOf(state, lang));
  return (
    <span className="update-pill">
      <button type="button" className="btn pill" aria-expanded={state.panelOpen} onClick={() => n.setPanel(!state.panelOpen)}>
        <span className="dot" aria-hidden="true">●</span>
        {downloading
          ? translate("جارٍ التنزيل {p}", { p: p.percent === null ? "" : `${p.percent}%` })
          : translate("تحديث متاح {v}", { v: s.latest ?? "" })}
      </button>
      {state.panelOpen && (
        <div className="update-panel" role="dialog" aria-label={translate("تحديث البرنامج")}>
          <Remarks state={state} />
          {!downloading && state.phase !== "installing" && preview.text && (
            <p className="notes">
              {full ? notesOf(state, lang) : preview.text}
              {preview.shortened && !full && (
                <button type="button" className="btn link" onClick={() => setFull(true)}>{translate("المزيد")}</button>
              )}
            </p>
          )}
          <Actions n={n} state={state} />
          {state.phase === "idle" && (
            <button type="button" className="btn" onClick={() => n.later()}>{translate("ذكّرني لاحقاً")}</button>
          )}
          {state.phase === "ready" && <button type="button" className="btn" onClick={() => n.setPanel(false)}>{translate("لاحقاً")}</button>}
        </div>
      )}
    </span>
  );
}

export function UpdateBanner({ n = sharedNotice(), now = Date.now }: { n?: Notice; now?: () => number }) {
  const state = useNotice(n);
  const lang = useLanguage();
  if (noticeKind(state, now()) !== "banner") return null;
  const s = state.status!;
  const far = s.latest !== null && versionDistance(s.current, s.latest) >= IMPORTANT_DISTANCE;
  const title = s.unsupported
    ? translate("هذا الإصدار لم يعد مدعوماً")
    : far
      ? translate("تحديث مهم متاح")
      : translate("تحديث متاح");
  return (
    <div className={"update-banner" + (s.unsupported ? " unsupported" : "")} role="region" aria-label={title}>
      <strong>{title}</strong>
      <p>
        {translate("الإصدار {latest} متاح، وأنت على {current}", { latest: s.latest ?? "", current: s.current })}
        {s.unsupported && translate(". ثبّت التحديث لمتابعة التحليل والاتصال بالموقع.")}
      </p>
      {notesOf(state, lang) && <p className="notes">{notesOf(state, lang)}</p>}
      <Remarks state={state} />
      <Actions n={n} state={state} />
      {!s.unsupported && state.phase === "idle" && (
        <button type="button" className="btn" onClick={() => n.later()}>{translate("ذكّرني لاحقاً")}</button>
      )}
    </div>
  );
}
