// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Api } from "../shell/api";
import { DialogHost } from "../shell/DialogHost";
import { AccountProvider, useAccount } from "./AccountProvider";
import type { CompanyStoreSeam } from "./profile";

afterEach(cleanup);

const fail = (code: string, message: string) => ({ code, message, status: 0 });
const ACCOUNT = { owner: { id: "own 1" }, user: { email: "a@b.c" }, company: { currency: "AED" }, terms: { accepted: true } };

function fakeApi(over: Partial<Record<keyof Api, unknown>> = {}): Api {
  const base = {
    mock: false,
    info: vi.fn(async () => ({ version: "1.0.0", api_base: "", mock_server: false, google_login: true })),
    status: vi.fn(async () => ({ logged_in: false })),
    login: vi.fn(async () => ACCOUNT),
    loginGoogle: vi.fn(async () => ACCOUNT),
    cancelLogin: vi.fn(async () => null),
    loginResume: vi.fn(async () => ACCOUNT),
    logout: vi.fn(async () => null),
    devicesList: vi.fn(async () => ({ limit: 2, devices: [
      { id: "d1", name: "مكتب", current: false, mine: true, platform: "windows", app_version: "1.0" },
      { id: "d2", name: "<b>هنا</b>", current: true, mine: false, platform: "windows", app_version: "1.0" },
    ] })),
    deviceRemove: vi.fn(async () => undefined),
    me: vi.fn(async () => ACCOUNT),
    termsText: vi.fn(async () => ({})),
    termsAccept: vi.fn(async () => ({ ok: true })),
    openTerms: vi.fn(async () => null),
    setProfile: vi.fn(async () => ({ migrated: false, has_data: false })),
    adoptGuest: vi.fn(async () => false),
    droppedCleanup: vi.fn(async () => [0, 0]),
    ...over,
  };
  return base as unknown as Api;
}

function fakeCompany(): CompanyStoreSeam & { calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    unload: async () => { calls.push("unload"); },
    load: async () => { calls.push("load"); },
    text: () => '{"file":"dropped/00000000000000aa/x.pdf"}',
    adoptCurrency: (c) => { calls.push("currency " + c); },
    migrateTakeoffs: async () => { calls.push("migrate"); throw new Error("a follow-up failure is ignored"); },
  };
}

function Workspace() {
  const { account, logout } = useAccount();
  return (
    <div>
      <p>workspace {String((account?.user as { email?: string } | undefined)?.email)}</p>
      <button type="button" onClick={() => void logout()}>logout</button>
    </div>
  );
}

function show(api: Api, company = fakeCompany()) {
  render(<><AccountProvider api={api} company={company}><Workspace /></AccountProvider><DialogHost /></>);
  return company;
}

describe("sign-in", () => {
  it("a signed-out answer with a message shows the sign-in card with it", async () => {
    show(fakeApi({ status: vi.fn(async () => ({ logged_in: false, message: "انتهت جلستك" })) }));
    expect((await screen.findByRole("alert")).textContent).toBe("انتهت جلستك");
    expect(document.querySelector(".gate-card")).not.toBeNull();
    expect(screen.queryByText(/workspace/)).toBeNull();
  });

  it("cancelling while waiting returns to sign-in without an error line", async () => {
    let reject!: (e: unknown) => void;
    const api = fakeApi({
      loginGoogle: vi.fn(() => new Promise((_, r) => { reject = r; })),
      cancelLogin: vi.fn(async () => { reject(fail("cancelled", "أُلغي تسجيل الدخول.")); return null; }),
    });
    show(api);
    fireEvent.click(await screen.findByRole("button", { name: /الدخول بحساب Google/ }));
    fireEvent.click(await screen.findByRole("button", { name: "إلغاء" }));
    await screen.findByRole("button", { name: /الدخول بحساب Google/ });
    expect(api.cancelLogin).toHaveBeenCalled();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a sign-in switches the company data to the account's profile before the workspace shows", async () => {
    const api = fakeApi();
    const company = show(api);
    fireEvent.click(await screen.findByRole("button", { name: "الدخول عبر موقع بريسوتان" }));
    await screen.findByText("workspace a@b.c");
    expect(api.setProfile).toHaveBeenCalledWith("own_1");
    expect(api.adoptGuest).not.toHaveBeenCalled();
    expect(company.calls).toEqual(["unload", "load", "currency AED", "migrate"]);
    expect(api.droppedCleanup).toHaveBeenCalledWith(["00000000000000aa"]);
  });

  it("a failed profile switch shows its message instead of the workspace", async () => {
    const api = fakeApi({
      status: vi.fn(async () => ({ logged_in: true, account: ACCOUNT })),
      setProfile: vi.fn(async () => { throw fail("io", "تعذّر فتح مجلد الحساب"); }),
    });
    show(api);
    expect((await screen.findByText("تعذّر فتح مجلد الحساب")).className).toBe("error");
    expect(screen.queryByText(/workspace/)).toBeNull();
  });

  it("a blocking failure shows the blocked screen; retry checks again", async () => {
    const status = vi.fn()
      .mockResolvedValueOnce({ logged_in: true, blocked: { code: "account_disabled", message: "الحساب موقوف" } })
      .mockResolvedValueOnce({ logged_in: true, account: ACCOUNT });
    show(fakeApi({ status }));
    expect((await screen.findByRole("alert")).textContent).toBe("الحساب موقوف");
    fireEvent.click(screen.getByRole("button", { name: "أعد المحاولة" }));
    await screen.findByText("workspace a@b.c");
  });

  it("an unreachable service shows the workspace under a banner whose retry checks again", async () => {
    const status = vi.fn()
      .mockResolvedValueOnce({ logged_in: true, offline: true, account: ACCOUNT })
      .mockResolvedValueOnce({ logged_in: true, account: ACCOUNT });
    show(fakeApi({ status }));
    const before = await screen.findByText("workspace a@b.c");
    expect(screen.getByText("تعذّر الوصول إلى الموقع. تعمل الآن دون اتصال.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "أعد المحاولة" }));
    await screen.findByText("workspace a@b.c");
    await waitFor(() => expect(screen.queryByText("تعذّر الوصول إلى الموقع. تعمل الآن دون اتصال.")).toBeNull());
    expect(status).toHaveBeenCalledTimes(2);
    // The same workspace, not a new one after a checking screen.
    expect(screen.getByText("workspace a@b.c")).toBe(before);
  });

  it("logout unloads the company data and returns to sign-in", async () => {
    const api = fakeApi({ status: vi.fn(async () => ({ logged_in: true, account: ACCOUNT })) });
    const company = show(api);
    fireEvent.click(await screen.findByRole("button", { name: "logout" }));
    await screen.findByRole("button", { name: "الدخول عبر موقع بريسوتان" });
    expect(api.logout).toHaveBeenCalled();
    expect(company.calls.filter((c) => c === "unload")).toHaveLength(2);
  });
});

it("the language button shows the other language and switches the card", async () => {
  show(fakeApi());
  fireEvent.click(await screen.findByRole("button", { name: "English" }));
  expect(await screen.findByRole("button", { name: "Sign in on the Brisotane website" })).toBeTruthy();
  fireEvent.click(screen.getByRole("button", { name: "العربية" }));
  expect(await screen.findByRole("button", { name: "الدخول عبر موقع بريسوتان" })).toBeTruthy();
});

describe("device limit", () => {
  const limited = () => fakeApi({ login: vi.fn(async () => { throw fail("device_limit_manage", "بلغ حسابك حد الأجهزة"); }) });

  async function openDevices(api: Api) {
    show(api);
    fireEvent.click(await screen.findByRole("button", { name: "الدخول عبر موقع بريسوتان" }));
    fireEvent.click(await screen.findByRole("button", { name: "أدر الأجهزة" }));
    return screen.findByRole("dialog", { name: "الأجهزة المرتبطة بحسابك" });
  }

  it("lists the devices as text with their badges", async () => {
    const dialog = await openDevices(limited());
    await waitFor(() => expect(dialog.querySelectorAll(".device-row")).toHaveLength(2));
    const current = dialog.querySelector(".device-row.cur")!;
    expect(current.textContent).toContain("<b>هنا</b>");
    expect(current.querySelector("b")).toBeNull();
    expect(current.textContent).toContain("هذا الجهاز");
    expect(current.textContent).toContain("مستخدم آخر في شركتك");
  });

  it("removing a device while the account is still full loads the list again", async () => {
    const api = limited();
    (api.loginResume as ReturnType<typeof vi.fn>).mockRejectedValueOnce(fail("device_limit_manage", "ما زال الحساب ممتلئاً"));
    const dialog = await openDevices(api);
    await waitFor(() => expect(dialog.querySelectorAll(".device-row")).toHaveLength(2));
    fireEvent.click(screen.getAllByRole("button", { name: "إزالة" })[0]);
    fireEvent.click(await screen.findByRole("button", { name: "أزل الجهاز" }));
    await waitFor(() => expect(api.devicesList).toHaveBeenCalledTimes(2));
    expect(api.deviceRemove).toHaveBeenCalledWith("d1");
    expect(screen.queryByText(/workspace/)).toBeNull();
  });

  it("a removal that lets the resume through signs in", async () => {
    const api = limited();
    await openDevices(api);
    fireEvent.click((await screen.findAllByRole("button", { name: "إزالة" }))[0]);
    fireEvent.click(await screen.findByRole("button", { name: "أزل الجهاز" }));
    await screen.findByText("workspace a@b.c");
  });

  it("an expired management permission closes the dialog and shows its message on the card", async () => {
    const api = limited();
    (api.devicesList as ReturnType<typeof vi.fn>).mockRejectedValue(fail("manage_expired", "انتهت مهلة إدارة الأجهزة."));
    await openDevices(api);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByRole("alert").textContent).toBe("انتهت مهلة إدارة الأجهزة.");
    expect(screen.queryByRole("button", { name: "أدر الأجهزة" })).toBeNull();
  });
});

describe("terms", () => {
  const unaccepted = { ...ACCOUNT, terms: { accepted: false } };

  it("shows the sections as paragraphs; an unconfirmed acceptance keeps the dialog open", async () => {
    const api = fakeApi({
      status: vi.fn(async () => ({ logged_in: true, account: unaccepted })),
      termsText: vi.fn(async () => ({ title: "الشروط", version: "7", sections: [{ title: "أولاً", text: "a\n\nb\n\n\nc" }] })),
      me: vi.fn(async () => unaccepted),
    });
    show(api);
    const dialog = await screen.findByRole("dialog", { name: "الشروط" });
    expect(dialog.querySelectorAll(".terms-body p")).toHaveLength(3);
    const accept = screen.getByRole("button", { name: "أوافق" }) as HTMLButtonElement;
    expect(accept.disabled).toBe(true);
    fireEvent.click(dialog.querySelector(".terms-agree input")!);
    fireEvent.click(accept);
    await screen.findByText("سُجّلت الموافقة لكن الموقع لم يؤكدها بعد. حاول مرة أخرى بعد لحظة.");
    expect(api.termsAccept).toHaveBeenCalledWith("7");
    (api.me as ReturnType<typeof vi.fn>).mockResolvedValue(ACCOUNT);
    fireEvent.click(accept);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("falls back to the website when the text cannot be shown; Later dismisses until asked again", async () => {
    const api = fakeApi({ status: vi.fn(async () => ({ logged_in: true, account: unaccepted })), me: vi.fn(async () => unaccepted) });
    show(api);
    await screen.findByText(/تعذّر عرض الاتفاقية هنا/);
    fireEvent.click(screen.getByRole("button", { name: "افتح الاتفاقية في الموقع" }));
    expect(api.openTerms).toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "لاحقاً" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    act(() => { window.dispatchEvent(new CustomEvent("brs-open-terms")); });
    await screen.findByText(/تعذّر عرض الاتفاقية هنا/);
  });
});
