// The devices dialog of the device-limit path: list the account's devices, remove one and resume the
// sign-in without the browser.
import { useCallback, useEffect, useState } from "react";
import { translate } from "../i18n";
import { errorCode, errorMessage, type Api } from "../shell/api";
import { ask } from "../shell/dialogs";
import { Modal } from "../shell/widgets";
import { accountOf, relativeTime, type Account } from "./model";

export interface Device {
  id: string;
  name: string;
  current: boolean;
  mine: boolean;
  platform: string;
  app_version: string;
  last_seen: unknown;
  created: unknown;
}

const text = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");

export function devicesOf(answer: unknown): { limit: number | null; devices: Device[] } {
  const a = (typeof answer === "object" && answer !== null ? answer : {}) as Record<string, unknown>;
  const list = Array.isArray(a.devices) ? a.devices : [];
  const limit = typeof a.limit === "number" ? a.limit : typeof a.max === "number" ? a.max : null;
  return {
    limit,
    devices: list.filter((d): d is Record<string, unknown> => typeof d === "object" && d !== null).map((d) => ({
      id: text(d.id),
      name: text(d.name),
      current: d.current === true,
      mine: d.mine !== false,
      platform: text(d.platform),
      app_version: text(d.app_version),
      last_seen: d.last_seen_at ?? d.last_seen,
      created: d.created ?? d.created_at,
    })),
  };
}

export function deviceLine(d: Device, now?: number): string {
  const seen = relativeTime(d.last_seen, now);
  const when = seen ? translate("آخر ظهور: {w}", { w: seen }) : relativeTime(d.created, now);
  return [d.platform, d.app_version, when].filter((s) => s !== "").join(" · ");
}

export interface DevicesDialogProps {
  api: Pick<Api, "devicesList" | "deviceRemove" | "loginResume">;
  onClose: () => void;
  onResumed: (account: Account | null) => void;
  onExpired: (message: string) => void;
}

export function DevicesDialog({ api, onClose, onResumed, onExpired }: DevicesDialogProps) {
  const [data, setData] = useState<ReturnType<typeof devicesOf> | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState<string | null>(null);

  const failed = useCallback((failure: unknown) => {
    const code = errorCode(failure);
    if (code === "manage_expired") onExpired(errorMessage(failure));
    else if (code === "device_not_found") setError(translate("هذا الجهاز أُزيل من قبل. حدّث القائمة."));
    else setError(errorMessage(failure));
  }, [onExpired]);

  const load = useCallback(async () => {
    setData(null);
    try {
      setData(devicesOf(await api.devicesList()));
    } catch (failure) {
      setData({ limit: null, devices: [] });
      failed(failure);
    }
  }, [api, failed]);

  useEffect(() => { void load(); }, [load]);

  const remove = async (d: Device) => {
    const name = d.name || translate("جهاز بلا اسم");
    const yes = d.current
      ? await ask(translate("هذا الجهاز الذي تستعمله الآن. أزله من الحساب ثم سجّل الدخول به من جديد؟"),
          { title: translate("إزالة هذا الجهاز"), ok: translate("أزل هذا الجهاز"), danger: true })
      : await ask(translate("إزالة «{n}» من حسابك؟ يلزمه تسجيل الدخول من جديد ليعمل.", { n: name }),
          { title: translate("إزالة جهاز"), ok: translate("أزل الجهاز"), danger: true });
    if (!yes) return;
    setError("");
    setBusy(d.id);
    try {
      await api.deviceRemove(d.id);
      try {
        onResumed(accountOf(await api.loginResume()));
      } catch (failure) {
        if (errorCode(failure) === "device_limit_manage") await load();
        else failed(failure);
      }
    } catch (failure) {
      failed(failure);
    } finally {
      setBusy(null);
    }
  };

  return (
    <Modal title={translate("الأجهزة المرتبطة بحسابك")} onClose={onClose}
      footer={<button type="button" className="btn" onClick={onClose}>{translate("إغلاق")}</button>}>
      {data === null ? (
        <p role="status"><span className="spinner" /> {translate("يجلب قائمة الأجهزة…")}</p>
      ) : (
        <>
          {data.limit !== null && (
            <p>{translate("يسمح حسابك بـ {n} أجهزة. أزل جهازاً لتدخل بهذا الجهاز.", { n: data.limit })}</p>
          )}
          <ul className="device-list">
            {data.devices.map((d) => (
              <li key={d.id} className={"device-row" + (d.current ? " cur" : "")}>
                <div>
                  <strong>{d.name || translate("جهاز بلا اسم")}</strong>
                  {d.current && <span className="badge">{translate("هذا الجهاز")}</span>}
                  {!d.mine && <span className="badge">{translate("مستخدم آخر في شركتك")}</span>}
                  <div className="small muted">{deviceLine(d)}</div>
                </div>
                <button type="button" className="btn danger" disabled={busy !== null} onClick={() => void remove(d)}>
                  {busy === d.id ? translate("يزيل…") : d.current ? translate("أزل هذا الجهاز") : translate("إزالة")}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
      {error && <p className="error" role="alert">{error}</p>}
    </Modal>
  );
}
