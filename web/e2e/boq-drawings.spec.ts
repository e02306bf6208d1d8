// The quantities step's drawings dialog (a drawing removed after a question that counts the lines measured
// on it, which stay with their quantities) and the note of a display-only sort with its way back.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { boqRows, eachTestWithFolder, openProjectFile, storedDb } from "./helpers";
import type { Project } from "../src/pricing/model";

const state = eachTestWithFolder("brs-e2e-boqdraw-");

const zero = { materials: 0, labor: 0, equipment: 0, subcontract: 0 };
const KEY1 = "a".repeat(32);
const KEY2 = "b".repeat(32);

async function openQuantities(page: Page, baseURL: string | undefined, project: Record<string, unknown>): Promise<string> {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, state.folder, { id, city: "جدة", ...project });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.some((p) => p.id === id)).toBe(true);
  // Drawings that did not travel in the file are told about: that note is not what is tested here.
  const note = page.getByRole("dialog").filter({ hasText: "غير موجود على هذا الجهاز" });
  if (await note.count()) await note.getByRole("button").first().click();
  await page.locator(".stage-steps").getByRole("button", { name: /^الكميات/ }).click();
  await expect(boqRows(page)).toHaveCount((project.lines as unknown[]).length);
  return id;
}

const projectOf = async (page: Page, id: string) => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)!;

test("a drawing is removed from the project after a question; the lines measured on it keep their quantities", async ({ page, baseURL }) => {
  const drawings = [
    { key: KEY1, name: "الدور الأرضي.pdf", path: "/nowhere/الدور الأرضي.pdf", at: "2026-01-01T00:00:00.000Z" },
    { key: KEY2, name: "الواجهات.dxf", path: "/nowhere/الواجهات.dxf", at: "2026-01-02T00:00:00.000Z" },
  ];
  const lines = [
    { id: "w1", division: "masonry", description: "جدران بلوك 20 سم", unit: "م²", qty: 140, srcKey: `tk:${KEY1}:m1`, rates: zero },
    { id: "w2", division: "finishes", description: "لياسة داخلية", unit: "م²", qty: 280, srcKey: `tk:${KEY1}:m2`, rates: zero },
    { id: "w3", division: "finishes", description: "دهان خارجي", unit: "م²", qty: 90, rates: zero },
  ];
  const id = await openQuantities(page, baseURL, { name: `مخططات المشروع ${Date.now()}`, drawings, lines });
  await page.locator(".boq-tools").getByRole("button", { name: "المخططات", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "مخططات المشروع" });
  const items = dialog.locator("li[data-drawing]");
  await expect(items).toHaveCount(2);
  // Names without their ending, each with its path and its measured lines.
  await expect(items.first().getByRole("textbox", { name: "اسم المخطط" })).toHaveValue("الدور الأرضي");
  await expect(items.first()).toContainText("/nowhere/الدور الأرضي.pdf");
  await expect(items.nth(1).getByRole("textbox", { name: "اسم المخطط" })).toHaveValue("الواجهات");

  // The question counts the measured lines; going back keeps the drawing.
  await items.first().getByRole("button", { name: "أزل", exact: true }).click();
  const ask = dialog.getByRole("alertdialog");
  await expect(ask).toContainText("المحصورة عليه بكمياتها في الجدول. لن تستطيع تعديل قياساتها حتى تضيف الملف نفسه من جديد.");
  await expect(ask).toContainText(/يُزال المخطط من المشروع، وتبقى البنود الـ (2|٢|بندان)/);
  await ask.getByRole("button", { name: "تراجع" }).click();
  await expect(ask).toHaveCount(0);
  await expect(items).toHaveCount(2);

  await items.first().getByRole("button", { name: "أزل", exact: true }).click();
  await ask.getByRole("button", { name: "أزل", exact: true }).click();
  await expect(items).toHaveCount(1);
  // A drawing nothing was measured on is named in its question.
  await items.first().getByRole("button", { name: "أزل", exact: true }).click();
  await expect(ask).toHaveText(/^يُزال المخطط «الواجهات» من المشروع\./);
  await ask.getByRole("button", { name: "أزل", exact: true }).click();
  await expect(dialog).toContainText("لا مخططات في المشروع.");

  await expect.poll(async () => (await projectOf(page, id)).drawings ?? []).toEqual([]);
  const after = await projectOf(page, id);
  expect(after.lines.map((l) => [l.id, l.qty])).toEqual([["w1", 140], ["w2", 280], ["w3", 90]]);
  expect(state.problems).toEqual([]);
});

test("a sort by a column is for display only: its note tells so, moving stops, and the way back restores the order", async ({ page, baseURL }) => {
  const lines = [
    { id: "s1", division: "finishes", description: "بلاط", unit: "م²", qty: 30, rates: zero },
    { id: "s2", division: "finishes", description: "دهان", unit: "م²", qty: 5, rates: zero },
    { id: "s3", division: "finishes", description: "وزرة", unit: "م.ط", qty: 12, rates: zero },
  ];
  const id = await openQuantities(page, baseURL, { name: `فرز الجدول ${Date.now()}`, lines });
  const order = () => boqRows(page).evaluateAll((rows) => rows.map((r) => (r as HTMLElement).dataset.line));
  expect(await order()).toEqual(["s1", "s2", "s3"]);
  const note = page.locator(".sort-note");
  await expect(note).toHaveCount(0);

  const qtyHead = page.locator('.boq-editor thead th[data-col="qty"] .sort');
  await qtyHead.click();
  await expect(note).toContainText("الجدول مرتّب حسب «الكمية» تصاعدياً للعرض فقط؛ ترتيب البنود المحفوظ لا يتغير، والسحب لترتيب البنود متوقف.");
  await expect.poll(order).toEqual(["s2", "s3", "s1"]);
  await qtyHead.click();
  await expect(note).toContainText("«الكمية» تنازلياً");
  await expect.poll(order).toEqual(["s1", "s3", "s2"]);
  // While sorted, a line cannot be moved.
  const row = page.locator('.boq-editor tr[data-line="s3"]');
  await row.getByRole("button", { name: "خيارات البند" }).click();
  await expect(row.getByRole("menuitem", { name: "انقل لأعلى" })).toBeDisabled();
  await expect(row.getByRole("menuitem", { name: "انقل لأسفل" })).toBeDisabled();
  await row.getByRole("button", { name: "خيارات البند" }).click();
  expect(await row.getAttribute("draggable")).toBe("false");

  await note.getByRole("button", { name: "ألغِ الترتيب" }).click();
  await expect(note).toHaveCount(0);
  await expect.poll(order).toEqual(["s1", "s2", "s3"]);
  await row.getByRole("button", { name: "خيارات البند" }).click();
  await expect(row.getByRole("menuitem", { name: "انقل لأعلى" })).toBeEnabled();
  // The saved order never changed.
  expect((await projectOf(page, id)).lines.map((l) => l.id)).toEqual(["s1", "s2", "s3"]);
  expect(state.problems).toEqual([]);
});
