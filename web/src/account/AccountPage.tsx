// The account page: who is signed in, on which device and plan, and signing out.
import { useState } from "react";
import { translate } from "../i18n";
import { ask } from "../shell/dialogs";
import { errorMessage } from "../shell/api";
import { useAccount } from "./AccountProvider";
import { emailOf, type Account } from "./model";

function text(account: Account | null, ...path: string[]): string {
  let v: unknown = account;
  for (const k of path) v = v && typeof v === "object" ? (v as Record<string, unknown>)[k] : undefined;
  return typeof v === "string" || typeof v === "number" ? String(v) : "";
}

export function AccountPage() {
  const { account, offline, info, logout } = useAccount();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const rows: [string, string][] = [
    [translate("الاسم"), text(account, "name") || text(account, "user", "name")],
    [translate("البريد"), text(account, "email") || (emailOf(account) ?? "")],
    [translate("الشركة"), text(account, "company", "name")],
    [translate("الخطة"), text(account, "plan")],
    [translate("هذا الجهاز"), text(account, "device_id")],
    [translate("عدد الأجهزة المسموح"), text(account, "devices_max")],
    [translate("إصدار البرنامج"), info?.version ?? ""],
  ];
  const signOut = async () => {
    const yes = await ask(translate("تخرج من حسابك على هذا الجهاز؟ تُحفظ بياناتك أولاً، وتدخل من جديد متى شئت."), {
      title: translate("تسجيل الخروج"), ok: translate("اخرج من الحساب"), cancel: translate("إلغاء"),
    });
    if (!yes) return;
    setBusy(true);
    setError("");
    try {
      await logout();
    } catch (failure) {
      setError(errorMessage(failure));
      setBusy(false);
    }
  };
  return (
    <section className="account-page">
      <h1>{translate("الحساب")}</h1>
      {offline && <p className="note muted">{translate("تعمل الآن دون اتصال: المعروض آخر ما عرفه البرنامج عن حسابك.")}</p>}
      <dl className="account-facts">
        {rows.filter(([, v]) => v !== "").map(([label, value]) => (
          <div key={label} className="row">
            <dt>{label}</dt>
            <dd className={/^[\w.@-]+$/.test(value) ? "num" : undefined}>{value}</dd>
          </div>
        ))}
      </dl>
      {error && <p className="error" role="alert">{error}</p>}
      <button type="button" className="btn danger" disabled={busy} onClick={() => void signOut()}>
        {translate("تسجيل الخروج")}
      </button>
    </section>
  );
}
