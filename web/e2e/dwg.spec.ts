// DWG drawings picked on the take-off and analyze screens go through the converter (here the stand-in of
// LibreDWG's dwg2dxf that the test host is pointed at) and open as their DXF; a drawing the converter
// cannot read gives its Arabic message and the screen stays usable.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { python } from "../src/plans/cad/testFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage } from "./helpers";
import { DXF_SCRIPT } from "./dxfPlans";
import { openAnalyze } from "./analyzeSteps";

const UNCONVERTIBLE = "تعذّر تحويل هذا الملف. ربما هو تالف أو من إصدار غير مدعوم. احفظه DXF من AutoCAD.";

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-dwg-"));
  await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// A "DWG" the stand-in converts: its version mark, then the DXF it stands for.
function dwgFiles(): { good: string; damaged: string } {
  const dxf = join(folder, "source.dxf");
  execFileSync(python, ["-c", DXF_SCRIPT, dxf]);
  const good = join(folder, "مسقط الفيلا.DWG");
  writeFileSync(good, Buffer.concat([Buffer.from("AC1032\n"), readFileSync(dxf)]));
  const damaged = join(folder, "تالف.dwg");
  writeFileSync(damaged, "not a drawing");
  return { good, damaged };
}

test("a DWG picked on the take-off page is converted and opens with its sheets; a damaged one is refused", async ({ page, baseURL }) => {
  const { good, damaged } = dwgFiles();
  await newProject(page, `مخطط DWG ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await expect(page.getByText("تحصر لمشروع:")).toBeVisible();
  await expect(page.getByTestId("tk-dwg-converter")).toHaveText("ملفات DWG تُحوَّل على جهازك بأداة LibreDWG.");

  // damaged, a converter killed by a signal, a converter that exits without writing: the same advice each time
  const killed = join(folder, "مقتول.dwg"), silent = join(folder, "صامت.dwg");
  writeFileSync(killed, "AC1032 kill\n");
  writeFileSync(silent, "AC1032 silent\n");
  for (const [file, name] of [[damaged, "تالف.dwg"], [killed, "مقتول.dwg"], [silent, "صامت.dwg"]]) {
    await testEndpoint(baseURL, "dialogs", [[file]]);
    await page.getByTestId("tk-pick").click();
    await expect(page.getByTestId("tk-error")).toHaveText(`تعذّر فتح «${name}»: ${UNCONVERTIBLE}`, { timeout: 30_000 });
  }

  await testEndpoint(baseURL, "dialogs", [[good]]);
  await page.getByTestId("tk-pick").click();
  const ws = page.getByTestId("tk-workspace");
  await expect(ws.getByTestId("tk-drawing-name")).toContainText("مسقط الفيلا", { timeout: 30_000 });
  await expect(ws.getByTestId("tk-sheets").getByRole("button")).not.toHaveCount(0);
});

test("a DWG picked on the analyze screen is read as its DXF: rooms, doors and windows", async ({ page, baseURL }) => {
  const { good, damaged } = dwgFiles();
  await openAnalyze(page, "تحليل DWG");
  await expect(page.getByTestId("an-page")).toBeVisible();

  await testEndpoint(baseURL, "dialogs", [[damaged]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-page")).toContainText(UNCONVERTIBLE, { timeout: 30_000 });

  await testEndpoint(baseURL, "dialogs", [[good]]);
  await page.getByTestId("an-pick").click();
  const panel = page.getByTestId("an-plan");
  await expect(panel).toBeVisible({ timeout: 30_000 });
  await expect(panel.getByRole("heading", { level: 2 })).toHaveText("حقائق المخطط: مسقط الفيلا.dxf");
  const fact = (label: string) => page.getByTestId("an-facts").locator("tr", { has: page.locator("th", { hasText: new RegExp(`^${label}$`) }) }).locator("td");
  await expect(fact("الغرف")).toHaveText("4");
  await expect(fact("الأبواب")).toHaveText("3");
  await expect(fact("النوافذ")).toHaveText("2");
});
