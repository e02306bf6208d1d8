// Ways of adding lines to a project's bill through the real page and the test host: a BOQ template's
// items appended after the lines typed by hand, and hand-made lines placed in the division their words name.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { expect, test, testEndpoint } from "./fixtures";
import { boqRows, newProject, openFromPalette, openPage, storedDb, typeLine } from "./helpers";

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

test("a template's items are appended to the bill with their quantities to come", async ({ page }) => {
  await newProject(page, `قالب ${Date.now()}`);
  await typeLine(page, "لياسة حوائط داخلية", "م²", "120");
  await page.getByRole("button", { name: "أضف بنوداً" }).click();
  await page.getByRole("menuitem", { name: "أضف بنود قالب" }).click();
  const dialog = page.getByRole("dialog", { name: "أضف بنود قالب" });
  const bath = dialog.getByRole("listitem").filter({ hasText: "تجديد حمام" });
  const count = Number((await bath.locator(".muted").textContent())!.match(/\d+/)![0]);
  expect(count).toBeGreaterThan(1);
  await bath.getByRole("button", { name: "تجديد حمام" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(boqRows(page)).toHaveCount(1 + count);
});

test("lines typed by hand go to the division their words name", async ({ page }) => {
  await newProject(page, `أقسام ${Date.now()}`);
  await typeLine(page, "لياسة حوائط داخلية", "م²", "120");
  await typeLine(page, "باب خشب داخلي", "عدد", "6");
  await typeLine(page, "خرسانة مسلحة للأعمدة", "م³", "14");
  // A door whose material is not said yet is still an architectural line.
  await typeLine(page, "باب", "عدد", "4");
  const head = (name: string) => page.locator(".boq-editor tr.group-head", { hasText: name });
  await expect(head("التشطيبات الداخلية والخارجية")).toHaveCount(1);
  await expect(head("الأعمال المعمارية")).toHaveCount(1);
  await expect(head("الأعمال الإنشائية")).toHaveCount(1);
  const division = async (desc: string) =>
    page.locator(".boq-editor tbody tr").evaluateAll((rows, d) => {
      let current = "";
      for (const r of rows) {
        if (r.classList.contains("group-head")) current = r.textContent ?? "";
        else if (r.querySelector("textarea")?.value === d) return current;
      }
      return "";
    }, desc);
  expect(await division("لياسة حوائط داخلية")).toContain("التشطيبات");
  expect(await division("باب خشب داخلي")).toContain("المعمارية");
  expect(await division("باب")).toContain("المعمارية");
  expect(await division("خرسانة مسلحة للأعمدة")).toContain("الإنشائية");
});

test("a quick estimate's project takes a quantity template in place of its estimate line", async ({ page }) => {
  await page.getByRole("button", { name: /تقدير سريع بالمتر المربع/ }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByLabel("المساحة (م²)").fill("120");
  await dialog.getByLabel("السعر للمتر المربع").fill("1800");
  await dialog.getByRole("button", { name: "أنشئ المشروع من التقدير" }).click();
  const panel = page.getByRole("region", { name: "تقدير مبدئي" });
  await expect(panel).toBeVisible();
  const choice = panel.getByRole("combobox", { name: "اختر قالب كميات" });
  const label = (await choice.locator("option", { hasText: "تشطيب شقة" }).textContent())!;
  const count = Number(label.match(/\((\d+)/)![1]);
  await choice.selectOption({ label });
  // The quantity view opens with the template's lines and without the estimate line.
  await expect(page.locator(".boq-editor")).toBeVisible();
  const project = async () => (await storedDb<{ projects: { name: string; lines: { description: string }[] }[] }>(page)).projects.find((p) => p.name.includes("120 م²"));
  await expect.poll(async () => (await project())?.lines.length).toBe(count);
  expect((await project())!.lines.some((l) => l.description.includes("120 م²"))).toBe(false);
  await expect(page.locator('.stage-steps button[aria-current="step"]')).toHaveText(/^الكميات/);
});

test("a line is taken from the price library with its code, name and unit, linked to the item", async ({ page }) => {
  await openFromPalette(page, "مكتبة الأسعار");
  await page.getByRole("button", { name: "إضافة بند" }).click();
  const itemDialog = page.getByRole("dialog").first();
  const itemName = `عزل مائي بالرولات ${Date.now()}`;
  await itemDialog.locator(".field", { hasText: "اسم البند" }).locator("input").fill(itemName);
  await itemDialog.getByRole("button", { name: "حفظ", exact: true }).click();
  const name = `من المكتبة ${Date.now()}`;
  await newProject(page, name);
  await page.locator(".start-panel").getByRole("button", { name: "بند يدوي أو من المكتبة" }).click();
  const dialog = page.getByRole("dialog", { name: "بند يدوي أو من المكتبة" });
  await dialog.getByRole("searchbox", { name: "ابحث في مكتبة الأسعار" }).fill("عزل مائي بالرولات");
  await dialog.getByRole("button", { name: itemName }).click();
  await expect(dialog).toHaveCount(0);
  await expect(boqRows(page)).toHaveCount(1);
  await expect(boqRows(page).first().getByRole("textbox", { name: "الوصف" })).toHaveValue(itemName);
  await expect.poll(async () => {
    const db = await storedDb<{ items: { id: string; name: string }[]; projects: { name: string; lines: { itemId?: string }[] }[] }>(page);
    const item = db.items.find((i) => i.name === itemName);
    return !!item && db.projects.find((p) => p.name === name)?.lines[0]?.itemId === item.id;
  }).toBe(true);
});

test("taking off on the drawing asks for a file the first time, then opens the last drawing", async ({ page, baseURL }) => {
  const folder = mkdtempSync(join(tmpdir(), "brs-e2e-boqadd-"));
  try {
    const plan = join(folder, "الأرضي.pdf");
    writeFileSync(plan, await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("GROUND FLOOR PLAN SCALE 1:100", 600, 40, 10) }]));
    await newProject(page, `حصر ${Date.now()}`);
    await typeLine(page, "لياسة حوائط داخلية", "م²", "120");
    const takeOff = async () => {
      await page.getByRole("button", { name: "أضف بنوداً" }).click();
      await page.getByRole("menuitem", { name: "حصر على المخطط" }).click();
    };
    await testEndpoint(baseURL, "dialogs", [[plan]]);
    await takeOff();
    const ws = page.getByTestId("tk-workspace");
    await expect(ws.getByTestId("tk-drawing-name")).toHaveText("الأرضي");
    await expect(ws.getByTestId("tk-scale")).toHaveText("المقياس 1:100");
    // Back on the bill, the same way opens that drawing with no file dialog left to answer.
    await page.keyboard.press("Control+1");
    await expect(boqRows(page)).toHaveCount(1);
    await takeOff();
    await expect(page.getByTestId("tk-workspace").getByTestId("tk-drawing-name")).toHaveText("الأرضي");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
