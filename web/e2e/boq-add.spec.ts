// Ways of adding lines to a project's bill through the real page and the test host: a BOQ template's
// items appended after the lines typed by hand, and hand-made lines placed in the division their words name.
import { expect, test } from "./fixtures";
import { boqRows, newProject, openPage, typeLine } from "./helpers";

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
  expect(await division("خرسانة مسلحة للأعمدة")).toContain("الإنشائية");
});
