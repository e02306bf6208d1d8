// The account screens and the help panel against the fake online service, through the real test host.
import { expect, test } from "./fixtures";
import { completeBrowserSignIn, fake, openedCount } from "./service";

type Logged = { requests: Array<{ method: string; path: string; body: string | null }> };

async function requestsTo(path: string): Promise<Logged["requests"]> {
  const log = (await fake("requests")) as Logged;
  return log.requests.filter((r) => r.path.split("?")[0] === path);
}

test.beforeEach(async ({ page }) => {
  await fake("uninject");
  await fake("clear-requests");
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
});

test("signing out shows the sign-in card; signing in on the service page brings the workspace back", async ({ page, baseURL }) => {
  await expect(page.getByTestId("version")).toBeVisible();
  await page.evaluate(async () => {
    await window.__BRS_IPC__!.invoke("auth_logout", {});
  });
  await page.reload();
  const card = page.locator(".gate-card");
  await expect(card).toBeVisible();
  await expect(page.getByTestId("version")).toHaveCount(0);

  const seen = await openedCount(baseURL!);
  await card.getByRole("button", { name: "الدخول عبر موقع بريسوتان" }).click();
  await expect(page.getByText("ينتظر المتصفح…")).toBeVisible();
  await completeBrowserSignIn(baseURL!, seen);
  await expect(page.getByTestId("version")).toBeVisible();
  await expect(card).toHaveCount(0);
  expect(await requestsTo("/api/desktop/v1/me")).not.toHaveLength(0);
});

test("the account page shows the account and this device; signing out there and in again keeps the data", async ({ page, baseURL }) => {
  await expect(page.getByTestId("version")).toBeVisible();
  // A take-off of a project that is no longer in the data goes to the trash at the next sign-in.
  const orphan = "d".repeat(64);
  await page.evaluate((k) => window.__BRS_IPC__!.invoke("takeoff_save", { key: k, json: '{"v":1,"meas":[]}' }), orphan);
  await page.getByText("ملف ▾").click();
  await page.getByRole("menuitem", { name: "الحساب وتسجيل الخروج" }).click();
  const facts = page.locator(".account-facts");
  await expect(facts).toContainText("estimator@example.com");
  await expect(facts.locator(".row", { hasText: "هذا الجهاز" }).locator("dd")).not.toHaveText("");
  const projectsNow = async () => JSON.stringify((JSON.parse((await page.evaluate(() => window.__BRS_IPC__!.invoke("db_load", {}))) as string) as { projects: unknown[] }).projects);
  const before = await projectsNow();

  await page.getByRole("button", { name: "تسجيل الخروج" }).click();
  const ask = page.getByRole("dialog");
  await ask.getByRole("button", { name: "اخرج من الحساب" }).click();
  const card = page.locator(".gate-card");
  await expect(card).toBeVisible();
  expect(await requestsTo("/api/desktop/v1/logout")).toHaveLength(1);
  expect(await page.evaluate(() => window.__BRS_IPC__!.invoke("auth_status", {}))).toMatchObject({ logged_in: false });

  const seen = await openedCount(baseURL!);
  await card.getByRole("button", { name: "الدخول عبر موقع بريسوتان" }).click();
  await completeBrowserSignIn(baseURL!, seen);
  await expect(page.getByTestId("version")).toBeVisible();
  expect(await projectsNow()).toBe(before);
  await expect.poll(async () => page.evaluate(() => window.__BRS_IPC__!.invoke("takeoff_list", {}))).not.toContain(orphan);
});

test("cancelling the browser sign-in returns to the card without an error", async ({ page }) => {
  await page.evaluate(async () => {
    await window.__BRS_IPC__!.invoke("auth_logout", {});
  });
  await page.reload();
  const card = page.locator(".gate-card");
  await card.getByRole("button", { name: "الدخول عبر موقع بريسوتان" }).click();
  await page.getByRole("button", { name: "إلغاء" }).click();
  await expect(card.getByRole("button", { name: "الدخول عبر موقع بريسوتان" })).toBeVisible();
  await expect(card.getByRole("alert")).toHaveCount(0);
});

test("at the device limit a device is removed in the dialog and the sign-in goes through", async ({ page, baseURL }) => {
  await fake("reset");
  try {
    await fake("config", { maxDevices: 1 });
    await fake("add-device", { public_key: "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", name: "حاسوب المكتب" });
    await page.reload();
    const card = page.locator(".gate-card");
    const seen = await openedCount(baseURL!);
    await card.getByRole("button", { name: "الدخول عبر موقع بريسوتان" }).click();
    await completeBrowserSignIn(baseURL!, seen);
    await expect(card.getByRole("alert")).toHaveText("بلغ حسابك الحد الأقصى للأجهزة.");
    await card.getByRole("button", { name: "أدر الأجهزة" }).click();
    const dialog = page.getByRole("dialog", { name: "الأجهزة المرتبطة بحسابك" });
    await expect(dialog.locator(".device-row")).toHaveCount(1);
    await expect(dialog.locator(".device-row")).toContainText("حاسوب المكتب");
    await dialog.getByRole("button", { name: "إزالة" }).click();
    await page.getByRole("button", { name: "أزل الجهاز" }).click();
    await expect(page.getByTestId("version")).toBeVisible();
    const { devices } = (await fake("devices")) as { devices: Array<{ name: string }> };
    expect(devices).toHaveLength(1);
    expect(devices.map((d) => d.name)).not.toContain("حاسوب المكتب");
  } finally {
    await fake("config", { maxDevices: 2 });
  }
});

test.afterEach(async ({ page, baseURL }) => {
  // The other tests expect a signed-in host.
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  const card = page.locator(".gate-card");
  if (await card.isVisible()) {
    const seen = await openedCount(baseURL!);
    await card.getByRole("button", { name: "الدخول عبر موقع بريسوتان" }).click();
    await completeBrowserSignIn(baseURL!, seen);
  }
  await expect(page.getByTestId("version")).toBeVisible();
});

test("a contact message reaches the service; a ticket's reply is read and answered from My messages", async ({ page }) => {
  await fake("inject", { path: "/api/desktop/v1/feedback", method: "POST", status: 200, body: { ticket: "BRS-42" } });
  await page.getByRole("button", { name: "المساعدة" }).click();
  const panel = page.getByRole("dialog", { name: "المساعدة والدعم" });
  await panel.getByRole("tab", { name: "راسلنا" }).click();
  await panel.getByRole("radio", { name: "شكوى" }).check();
  await panel.getByRole("textbox", { name: "رسالتك" }).fill("التصدير يتوقف عند الصفحة الثانية");
  await panel.getByRole("button", { name: "أرسل", exact: true }).click();
  await expect(panel.getByText("وصلتنا رسالتك.")).toBeVisible();
  await expect(panel.getByText("رقم المتابعة: BRS-42")).toBeVisible();
  const sent = await requestsTo("/api/desktop/v1/feedback");
  expect(sent).toHaveLength(1);
  expect(JSON.parse(Buffer.from(sent[0].body!, "latin1").toString("utf8"))).toMatchObject({
    message: "التصدير يتوقف عند الصفحة الثانية", type: "complaint", lang: "ar", screen: "dashboard",
  });
  await page.keyboard.press("Escape");

  const listing = { tickets: [{ id: "BRS-1", type: "help", status: "answered", unread: true, message: "كيف أصدّر؟",
    created_at: "2026-01-02T10:00:00Z", updated_at: "2026-01-02T12:00:00Z",
    replies: [{ by: "support", at: "2026-01-02T12:00:00Z", text: "من شاشة عرض السعر." }] }], unread_total: 1 };
  await fake("inject", { path: "/api/desktop/v1/tickets", method: "GET", status: 200, body: listing, times: 20 });
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  const help = page.getByRole("button", { name: /المساعدة/ });
  await expect(help.locator(".tkt-badge.num")).toHaveText("1");
  await help.click();
  await expect(panel.getByRole("tab", { name: /رسائلي/ })).toHaveClass(/on/);
  await panel.locator(".tkt-row.unread").click();
  await expect(panel.getByText("من شاشة عرض السعر.")).toBeVisible();
  await expect.poll(async () => (await requestsTo("/api/desktop/v1/tickets/BRS-1/read")).length).toBe(1);
  await panel.getByRole("textbox", { name: "ردك" }).fill("شكراً، نجح");
  await panel.getByRole("button", { name: "أرسل الرد" }).click();
  await expect.poll(async () => (await requestsTo("/api/desktop/v1/tickets/BRS-1/reply")).length).toBe(1);
  const reply = (await requestsTo("/api/desktop/v1/tickets/BRS-1/reply"))[0];
  expect(JSON.parse(Buffer.from(reply.body!, "latin1").toString("utf8"))).toEqual({ message: "شكراً، نجح", lang: "ar" });
});

test("a call refused until the terms are accepted opens them; accepting sends their version and closes them", async ({ page }) => {
  await fake("inject", { path: "/api/desktop/v1/feedback", method: "POST", status: 403, body: { error: { code: "terms_required", message: "وافق على الاتفاقية أولاً." } } });
  await fake("inject", { path: "/api/desktop/v1/terms", method: "GET", status: 200, body: {
    title: "اتفاقية استخدام بريسوتان", version: "7", date: "2026-12-01", summary: ["بياناتك لك"],
    sections: [{ title: "البيانات", text: "أولاً\n\nثانياً\n\n\nثالثاً" }],
  } });
  await page.getByRole("button", { name: "المساعدة" }).click();
  const panel = page.getByRole("dialog", { name: "المساعدة والدعم" });
  await panel.getByRole("tab", { name: "راسلنا" }).click();
  await panel.getByRole("textbox", { name: "رسالتك" }).fill("سؤال عن التصدير");
  await panel.getByRole("button", { name: "أرسل", exact: true }).click();

  const terms = page.getByRole("dialog", { name: "اتفاقية استخدام بريسوتان" });
  await expect(terms.locator(".terms-body p")).toHaveText(["أولاً", "ثانياً", "ثالثاً"]);
  await expect(terms).toContainText("الإصدار 7 · 2026-12-01");
  const accept = terms.getByRole("button", { name: "أوافق" });
  await expect(accept).toBeDisabled();
  await terms.getByRole("checkbox", { name: "قرأت الاتفاقية وأوافق عليها" }).check();
  await accept.click();
  await expect(terms).toHaveCount(0);
  const sent = await requestsTo("/api/desktop/v1/terms/accept");
  expect(sent).toHaveLength(1);
  expect(JSON.parse(sent[0].body!)).toEqual({ version: "7" });
});
