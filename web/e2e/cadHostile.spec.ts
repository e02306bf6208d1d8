// Hostile DXF drawings picked on the take-off page: refused with their Arabic message, or opened bounded, and
// the page stays usable afterwards.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { TOO_MANY_INSERTS } from "../src/plans/dxfpdf/geometry";
import { FAR_AWAY } from "../src/plans/dxfpdf/pages";
import { hostileDxf } from "../src/plans/testing/hostileDrawings";
import { expect, test, testEndpoint } from "./fixtures";
import { newProject, openPage } from "./helpers";

let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-cad-hostile-"));
  await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

test("nested inserts and a far-away drawing are refused in Arabic; self-inserting blocks open", async ({ page, baseURL }) => {
  const files = { nested: hostileDxf.nested(), far: hostileDxf.onlyFar(), self: hostileDxf.cycle() };
  for (const [name, text] of Object.entries(files)) writeFileSync(join(folder, `${name}.dxf`), text);
  await newProject(page, `رسوم معادية ${Date.now()}`);
  await page.keyboard.press("Control+4");
  await expect(page.getByText("تحصر لمشروع:")).toBeVisible();

  const pick = async (name: string) => {
    await testEndpoint(baseURL, "dialogs", [[join(folder, `${name}.dxf`)]]);
    await page.getByTestId("tk-pick").click();
  };
  await pick("nested");
  await expect(page.getByTestId("tk-error")).toContainText(TOO_MANY_INSERTS, { timeout: 30_000 });
  await pick("far");
  await expect(page.getByTestId("tk-error")).toContainText(FAR_AWAY, { timeout: 30_000 });
  // A inserting B inserting A: each block drawn once, the drawing opens
  await pick("self");
  await expect(page.getByTestId("tk-workspace").getByTestId("tk-drawing-name")).toHaveText("self (DXF)", { timeout: 30_000 });
  await expect(page.getByTestId("tk-workspace").getByTestId("tk-sheets").getByRole("button")).not.toHaveCount(0);
});
