// PDF plans on the screens: what the sheets' own lines tell the analysis service, the layer and colour
// panel, and the scale checks, on plans drawn with pdf-lib.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { openPage } from "./helpers";
import { namedRooms, PH } from "./plans/roomSheets";
import { fake } from "./service";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-pdfplans-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface Logged { method: string; path: string; outline: unknown; body: string | null }

test("pages sent as images carry the rooms measured on them from their lines", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط بغرف.pdf");
  writeFileSync(pdf, await makePdf([{ content: namedRooms() + text("GROUND FLOOR PLAN", 420, 40, 12), size: [600, PH] }]));
  await fake("uninject");
  await fake("clear-requests");
  await page.getByRole("button", { name: "مشروع جديد", exact: true }).first().click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("اسم المشروع").fill(`غرف إلى التحليل ${Date.now()}`);
  await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
  await page.getByRole("button", { name: "أضف بنوداً" }).click();
  await page.getByRole("menuitem", { name: "حصر بالذكاء الاصطناعي من المخططات" }).click();
  await page.getByTestId("ai-start-page").getByRole("button", { name: "اختر ملف الرسم مباشرة" }).click();
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-pages").locator("tbody tr")).toHaveCount(1, { timeout: 30_000 });
  await page.getByRole("checkbox", { name: "أرسل الصفحات صوراً من هذا الجهاز" }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 60_000 });

  const log = (await fake("requests")) as { requests: Logged[] };
  const sent = log.requests.filter((r) => r.method === "POST" && r.path === "/api/desktop/v1/analyze/pdf");
  expect(sent.length).toBeGreaterThan(0);
  const body = (sent[0]!.outline ?? JSON.parse(sent[0]!.body!)) as {
    vector?: { source: string; scale: number; scale_confirmed: boolean; rooms: { id: string; page: number; area_m2: number; labels: string[] }[] };
  };
  expect(body.vector).toMatchObject({ source: "pdf-vector", scale: 100 });
  const rooms = body.vector!.rooms;
  expect(rooms.map((r) => r.labels.join(" ")).sort()).toEqual(["BEDROOM", "KITCHEN", "MAJLIS"]);
  for (const r of rooms) {
    expect(r.id).toMatch(/^1-R\d+$/);
    expect(r.page).toBe(1);
  }
  const area = (label: string) => rooms.find((r) => r.labels.includes(label))!.area_m2;
  expect(area("BEDROOM")).toBeGreaterThan(11);
  expect(area("BEDROOM")).toBeLessThan(12.5);
  expect(area("KITCHEN")).toBeGreaterThan(14);
  expect(area("KITCHEN")).toBeLessThan(15.5);
  expect(problems).toEqual([]);
});
