import { expect, test } from "./fixtures";

let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  problems = [];
  // A content-security-policy refusal or a failed asset shows up here.
  page.on("console", (m) => m.type() === "error" && !m.text().startsWith("Failed to load resource") && problems.push(m.text()));
  page.on("pageerror", (e) => problems.push(e.message));
  // A command's failure answer (/ipc/...) is a value the page handles, not a broken asset.
  page.on("response", (r) => r.status() >= 400 && !new URL(r.url()).pathname.startsWith("/ipc/") &&
    problems.push(`${r.status()} ${r.url()}`));
  page.on("requestfailed", (r) => problems.push(`${r.url()}: ${r.failure()?.errorText}`));
  await page.goto("./");
  await page.waitForFunction(() => window.__BRS_READY__ === true);
});

test("the page mounts in Arabic, right to left, and shows the program's version", async ({ page }) => {
  await expect(page).toHaveTitle("بريسوتان للشركات");
  const root = page.locator("html");
  await expect(root).toHaveAttribute("lang", "ar");
  await expect(root).toHaveAttribute("dir", "rtl");
  await expect(root).toHaveAttribute("data-ready", "1");
  await expect(page.getByTestId("version")).toHaveText("0.15.224");
  // The desktop implementation, not the browser preview.
  await expect(page.getByText("وضع المعاينة")).toHaveCount(0);
  expect(await page.evaluate(() => window.__BRS_IPC__?.kind)).toBe("testhost");
  await page.evaluate(() => document.fonts.ready);
  expect(await page.evaluate(() => document.fonts.check('16px "Noto Sans Arabic"', "بريسوتان"))).toBe(true);
  expect(problems).toEqual([]);
});

test("app_info answers the version and an unknown command rejects with a text", async ({ page }) => {
  const info = await page.evaluate(() => window.__BRS_IPC__!.invoke("app_info", {}));
  expect(info).toMatchObject({ version: "0.15.224", google_login: true });
  const refusal = await page.evaluate(() =>
    window.__BRS_IPC__!.invoke("db_loadx", {}).then(() => "answered", (e: unknown) => e));
  expect(typeof refusal).toBe("string");
  expect(refusal).toContain("db_loadx");
});

test("a raw body of a few MB round-trips byte-exact, with an Arabic name in its header", async ({ page }) => {
  const result = await page.evaluate(async () => {
    const size = 3 * 1024 * 1024 + 17;
    const body = new Uint8Array(size);
    for (let i = 0; i < size; i += 65536) crypto.getRandomValues(body.subarray(i, Math.min(size, i + 65536)));
    const ipc = window.__BRS_IPC__!;
    const name = "مخطط الدور الأول #1.pdf";
    const back = new Uint8Array((await ipc.invokeRaw("test_echo", body, {})) as ArrayBuffer);
    let same = back.length === body.length;
    for (let i = 0; same && i < body.length; i++) same = back[i] === body[i];
    const info = (await ipc.invokeRaw("test_echo_info", body, { "x-name": encodeURIComponent(name) })) as
      { size: number; sha256: string; name: string };
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", body));
    const hex = Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
    return { same, info, hex, name, size };
  });
  expect(result.same).toBe(true);
  expect(result.info).toEqual({ size: result.size, sha256: result.hex, name: result.name });
});
