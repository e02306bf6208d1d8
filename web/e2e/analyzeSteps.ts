// The analyze screen's opening steps as a user takes them: a new project, its add menu, the AI start
// screen, and (unless the test stays there) the direct file button; and the analysis requests the fake
// service received.
import type { Page } from "@playwright/test";
import { expect, testEndpoint } from "./fixtures";
import { newProject } from "./helpers";
import { fake } from "./service";

/** A new project named `project` (a time stamp added) opened on the AI start screen, then on the analyze screen unless `start`. */
export async function openAnalyze(page: Page, project: string, start = false) {
  await newProject(page, `${project} ${Date.now()}`);
  await page.getByRole("button", { name: "أضف بنوداً" }).click();
  await page.getByRole("menuitem", { name: "حصر بالذكاء الاصطناعي من المخططات" }).click();
  await expect(page.getByTestId("ai-start-page")).toBeVisible();
  if (start) return;
  await page.getByTestId("ai-start-page").getByRole("button", { name: "اختر ملف الرسم مباشرة" }).click();
  await expect(page.getByTestId("an-page")).toBeVisible();
}

/** The analyze screen of a new project (named `project` and a time stamp) with `file` picked through the file button. */
export async function pickOnAnalyze(page: Page, baseURL: string | undefined, file: string, project: string) {
  await openAnalyze(page, project);
  await testEndpoint(baseURL, "dialogs", [[file]]);
  await page.getByTestId("an-pick").click();
}

type Logged = { method: string; path: string; body: string | null };

/** The JSON bodies posted to the service's `path` (below the desktop API), in arrival order. */
export async function sentBodies(path: string): Promise<Record<string, unknown>[]> {
  return ((await fake("requests")) as { requests: Logged[] }).requests
    .filter((r) => r.method === "POST" && r.path === `/api/desktop/v1${path}`)
    .map((r) => JSON.parse(Buffer.from(r.body!, "latin1").toString("utf8")) as Record<string, unknown>);
}

/** The analyze screen of a new project with the PDF `file` picked, once its `count` pages are listed; the pages table. */
export async function pickPdfPages(page: Page, baseURL: string | undefined, project: string, file: string, count: number) {
  await pickOnAnalyze(page, baseURL, file, project);
  const pages = page.getByTestId("an-pages");
  await expect(pages.locator("tbody tr")).toHaveCount(count, { timeout: 30_000 });
  return pages;
}
