// The account provider: the whole page sits inside it. It checks the sign-in at start, shows the
// sign-in, waiting and blocked screens until the device is signed in, switches the company data to
// the account's profile, and offers the account context to the rest of the page.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { translate, useLanguage } from "../i18n";
import { api as defaultApi, errorCode, errorMessage, onServiceUnreachable, type Api, type AppInfo } from "../shell/api";
import { inform } from "../shell/dialogs";
import { offline as serviceOffline } from "../shell/status";
import { DevicesDialog } from "./DevicesDialog";
import { accountOf, profileKeyOf, statusOf, type Account, type Status } from "./model";
import { companyStoreSeam, switchProfile, type CompanyStoreSeam } from "./profile";
import { BlockedScreen, SignInScreen, WaitingScreen, type Method } from "./SignIn";
import { TermsDialog } from "./TermsDialog";
import "./account.css";

export type Screen = "checking" | "login" | "waiting" | "blocked" | "ready";

export interface AccountContext {
  account: Account | null;
  offline: boolean;
  info: AppInfo | null;
  refresh: () => Promise<Account | null>;
  logout: () => Promise<void>;
}

const Context = createContext<AccountContext | null>(null);

export function useAccount(): AccountContext {
  const ctx = useContext(Context);
  if (!ctx) throw new Error("useAccount outside the account provider");
  return ctx;
}

// For tests of other screens: the context without the sign-in flow.
export const AccountContextProvider = Context.Provider;

export interface AccountProviderProps {
  children: ReactNode;
  api?: Api;
  company?: CompanyStoreSeam;
  // Told when a screen before the workspace is up (the page is then ready for input).
  onShown?: () => void;
}

export function AccountProvider({ children, api = defaultApi, company = companyStoreSeam, onShown }: AccountProviderProps) {
  useLanguage();
  const [screen, setScreen] = useState<Screen>("checking");
  const [status, setStatus] = useState<Status | null>(null);
  const [error, setError] = useState("");
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [deviceOffer, setDeviceOffer] = useState(false);
  const [devicesOpen, setDevicesOpen] = useState(false);
  const [method, setMethod] = useState<Method>("site");
  const [profile, setProfile] = useState<string | null>(null);
  const [profileError, setProfileError] = useState("");
  const switching = useRef<string | null>(null);

  const apply = useCallback((answer: Status) => {
    setStatus(answer);
    if (answer.logged_in) {
      setScreen(answer.blocked ? "blocked" : "ready");
    } else {
      setScreen("login");
      if (answer.message) setError(answer.message);
    }
  }, []);

  // The banner's retry keeps the workspace up (its open tabs would be lost); it changes only when the
  // answer does.
  const check = useCallback(async (quiet = false) => {
    if (!quiet) setScreen("checking");
    setError("");
    try {
      apply(statusOf(await api.status()));
    } catch (failure) {
      setError(errorMessage(failure));
      setScreen("login");
    }
  }, [api, apply]);

  useEffect(() => {
    let live = true;
    api.info().then((answer) => { if (live) setInfo(answer); }, () => undefined);
    void check();
    return () => { live = false; };
  }, [api, check]);

  useEffect(() => {
    if (screen === "login" || screen === "blocked") onShown?.();
  }, [screen, onShown]);

  const signIn = useCallback(async (how: Method) => {
    setError("");
    setDeviceOffer(false);
    setMethod(how);
    setScreen("waiting");
    try {
      const account = await (how === "google" ? api.loginGoogle() : api.login());
      apply({ logged_in: true, account: accountOf(account) });
    } catch (failure) {
      const code = errorCode(failure);
      if (code !== "cancelled") setError(errorMessage(failure));
      if (code === "device_limit_manage") setDeviceOffer(true);
      setScreen("login");
    }
  }, [api, apply]);

  const account = status?.account ?? null;
  const wantedProfile = screen === "ready" ? profileKeyOf(account) : null;

  useEffect(() => {
    if (wantedProfile === null || wantedProfile === profile || switching.current === wantedProfile) return;
    switching.current = wantedProfile;
    setProfileError("");
    switchProfile(api, profile, wantedProfile, account, company).then(
      (adopted) => {
        setProfile(wantedProfile);
        if (adopted) void inform(translate("نُقل عملك الذي أنجزته قبل الدخول إلى هذا الحساب."));
      },
      (failure) => setProfileError(errorMessage(failure)),
    ).finally(() => { switching.current = null; });
  }, [api, company, wantedProfile, profile, account]);

  const refresh = useCallback(async () => {
    try {
      const next = accountOf(await api.me());
      if (!next) return null;
      setStatus((s) => ({ ...(s ?? { logged_in: true }), account: next, offline: false }));
      return next;
    } catch {
      return null;
    }
  }, [api]);

  const logout = useCallback(async () => {
    await company.unload();
    setProfile(null);
    await api.logout();
    setStatus(null);
    setScreen("login");
  }, [api, company]);

  // The status bar's service indicator follows the signed-in status.
  useEffect(() => serviceOffline.set(status?.offline === true), [status?.offline]);
  // Any other call that could not reach the service puts the signed-in workspace offline too (with the
  // banner's retry), until a check reaches the service again.
  useEffect(() => onServiceUnreachable(() => {
    setStatus((s) => (s && s.logged_in && !s.offline ? { ...s, offline: true } : s));
  }), []);

  const ctx = useMemo<AccountContext>(() => ({
    account, offline: status?.offline === true, info, refresh, logout,
  }), [account, status?.offline, info, refresh, logout]);

  const resumed = useCallback((next: Account | null) => {
    setDevicesOpen(false);
    setDeviceOffer(false);
    apply({ logged_in: true, account: next });
  }, [apply]);

  const manageExpired = useCallback((message: string) => {
    setDevicesOpen(false);
    setDeviceOffer(false);
    setError(message);
  }, []);

  let body: ReactNode;
  if (screen === "ready") {
    body = profile !== wantedProfile || profileError ? (
      <div className="profile-loading" role="status">
        {profileError ? <p className="error">{profileError}</p> : <><span className="spinner" /> {translate("يجهّز بيانات حسابك…")}</>}
      </div>
    ) : (
      <>
        {ctx.offline && (
          <div className="status-banner offline" role="status">
            <span>{translate("تعذّر الوصول إلى الموقع. تعمل الآن دون اتصال.")}</span>
            <button type="button" className="btn" onClick={() => void check(true)}>{translate("أعد المحاولة")}</button>
          </div>
        )}
        {children}
        <TermsDialog api={api} />
      </>
    );
  } else if (screen === "waiting") {
    body = <WaitingScreen method={method} onCancel={() => void api.cancelLogin().catch(() => undefined)} />;
  } else if (screen === "blocked") {
    body = <BlockedScreen failure={status?.blocked ?? null} onRetry={() => void check()} />;
  } else {
    body = (
      <>
        <SignInScreen checking={screen === "checking"} google={info?.google_login === true} error={error}
          deviceOffer={deviceOffer} onSignIn={(how) => void signIn(how)} onManageDevices={() => setDevicesOpen(true)} />
        {devicesOpen && deviceOffer && (
          <DevicesDialog api={api} onClose={() => setDevicesOpen(false)} onResumed={resumed} onExpired={manageExpired} />
        )}
      </>
    );
  }
  return <Context.Provider value={ctx}>{body}</Context.Provider>;
}
