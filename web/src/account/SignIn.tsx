// The screens shown before the workspace: sign-in (in the "gate-card"), waiting for the browser, and
// blocked by a failure the service reported for this account.
import { getLanguage, setLanguage, translate, useLanguage } from "../i18n";
import { ContactLine } from "./ContactLine";

export type Method = "google" | "site";

function Brand() {
  return (
    <div className="gate-brand">
      <svg className="gate-logo" width="48" height="48" viewBox="0 0 48 48" aria-hidden="true">
        <rect x="4" y="4" width="40" height="40" rx="10" fill="var(--accent, #1f6f5c)" />
        <path d="M15 34V14h10a6 6 0 0 1 0 12h-10m10 0a4 4 0 0 1 0 8H15" fill="none" stroke="#fff" strokeWidth="3" strokeLinejoin="round" />
      </svg>
      <span className="gate-name">{translate("بريسوتان للشركات")}</span>
    </div>
  );
}

function LanguageSwitch() {
  const ar = getLanguage() === "ar";
  return (
    <button type="button" className="btn gate-lang" onClick={() => setLanguage(ar ? "en" : "ar")}>
      {ar ? "English" : "العربية"}
    </button>
  );
}

function GoogleLogo() {
  return (
    <svg width="18" height="18" viewBox="0 0 48 48" aria-hidden="true">
      <path fill="#FFC107" d="M43.6 20.1H42V20H24v8h11.3C33.7 32.7 29.2 36 24 36c-6.6 0-12-5.4-12-12s5.4-12 12-12c3.1 0 5.8 1.2 7.9 3.1l5.7-5.7C34 6.1 29.3 4 24 4 12.9 4 4 12.9 4 24s8.9 20 20 20 20-8.9 20-20c0-1.3-.1-2.6-.4-3.9z" />
      <path fill="#FF3D00" d="M6.3 14.7l6.6 4.8C14.7 15.1 19 12 24 12c3.1 0 5.8 1.2 7.9 3.1l5.7-5.7C34 6.1 29.3 4 24 4 16.3 4 9.7 8.3 6.3 14.7z" />
      <path fill="#4CAF50" d="M24 44c5.2 0 9.9-2 13.4-5.2l-6.2-5.2C29.2 35.1 26.7 36 24 36c-5.2 0-9.6-3.3-11.3-8l-6.5 5C9.5 39.6 16.2 44 24 44z" />
      <path fill="#1976D2" d="M43.6 20.1H42V20H24v8h11.3c-.8 2.2-2.2 4.2-4.1 5.6l6.2 5.2C37 39.2 44 34 44 24c0-1.3-.1-2.6-.4-3.9z" />
    </svg>
  );
}

export interface SignInProps {
  checking: boolean;
  google: boolean;
  error: string;
  deviceOffer: boolean;
  onSignIn: (how: Method) => void;
  onManageDevices: () => void;
}

export function SignInScreen({ checking, google, error, deviceOffer, onSignIn, onManageDevices }: SignInProps) {
  useLanguage();
  return (
    <div className="gate">
      <div className="gate-card">
        <Brand />
        <LanguageSwitch />
        <p className="gate-tagline">{translate("احصر الكميات من المخطط، وسعّرها من مكتبة أسعارك، وأصدر عرض السعر للعميل.")}</p>
        {checking ? (
          <p className="muted" role="status"><span className="spinner" /> {translate("يتحقق من تسجيل الدخول…")}</p>
        ) : (
          <>
            <h2>{translate("سجّل الدخول")}</h2>
            {google ? (
              <>
                <p>{translate("ادخل بحساب Google باختيار حسابك فقط، أو عبر موقع بريسوتان ببريدك وكلمة المرور.")}</p>
                <button type="button" className="btn primary gate-google" onClick={() => onSignIn("google")}>
                  <GoogleLogo /> {translate("الدخول بحساب Google")}
                </button>
              </>
            ) : (
              <p>{translate("يفتح البرنامج صفحة الدخول في موقع بريسوتان في متصفحك، ثم يعود إليك هنا.")}</p>
            )}
            <button type="button" className={"btn" + (google ? "" : " primary")} onClick={() => onSignIn("site")}>
              {translate("الدخول عبر موقع بريسوتان")}
            </button>
            <p className="small muted">
              {translate("ليس لديك حساب؟")}{" "}
              <button type="button" className="link" onClick={() => onSignIn(google ? "google" : "site")}>
                {translate("أنشئ حساباً مجانياً")}
              </button>
            </p>
            {error && <p className="error" role="alert">{error}</p>}
            {deviceOffer && (
              <button type="button" className="btn" onClick={onManageDevices}>{translate("أدر الأجهزة")}</button>
            )}
          </>
        )}
        <ContactLine />
      </div>
    </div>
  );
}

export function WaitingScreen({ method, onCancel }: { method: Method; onCancel: () => void }) {
  useLanguage();
  return (
    <div className="gate">
      <div className="gate-card">
        <Brand />
        <h2>{translate("أكمل الدخول في المتصفح")}</h2>
        <p>
          {method === "google"
            ? translate("اختر حسابك في صفحة Google التي فُتحت في متصفحك.")
            : translate("سجّل الدخول في صفحة موقع بريسوتان التي فُتحت في متصفحك.")}
        </p>
        <p className="muted" role="status"><span className="spinner" /> {translate("ينتظر المتصفح…")}</p>
        <button type="button" className="btn" onClick={onCancel}>{translate("إلغاء")}</button>
      </div>
    </div>
  );
}

export function BlockedScreen({ failure, onRetry }: { failure: { message?: unknown } | null; onRetry: () => void }) {
  useLanguage();
  const message = failure && typeof failure.message === "string" && failure.message !== "" ? failure.message : null;
  return (
    <div className="gate">
      <div className="gate-card">
        <Brand />
        <h2>{translate("تعذّر فتح حسابك")}</h2>
        <p className="error" role="alert">{message ?? translate("رفض الموقع الدخول بهذا الحساب الآن.")}</p>
        <button type="button" className="btn primary" onClick={onRetry}>{translate("أعد المحاولة")}</button>
      </div>
    </div>
  );
}
