// Fast cost entry on the pricing view of a project opened from its file: Enter through twenty lines with
// waste, labour, analyses and calculators changes nothing; typed costs change only their own lines, by the
// whole-cost rule. The material calculator of a line opens on the built-in template its description names.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { openPage, openProjectFile as openFile, storedDb } from "./helpers";
import type { Line, Project } from "../src/pricing/model";

let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-fastentry-"));
  await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const rates = (materials = 0, labor = 0, equipment = 0, subcontract = 0) => ({ materials, labor, equipment, subcontract });

// Each description names one built-in material template; the calculator must open on its first material.
const TEMPLATES: [string, string][] = [
  ["وزرة للغرف", "وزرة"],
  ["تكسية رخام للدرج", "رخام"],
  ["بلاط سيراميك للممرات", "بلاط"],
  ["دهان خارجي للواجهات", "دهان خارجي"],
  ["دهان داخلي بلاستيك", "دهان"],
  ["قواطع جبس بورد", "لوح جبس بورد"],
  ["مباني بلوك 20 سم", "بلوك"],
  ["خرسانة مسلحة للسقف", "خرسانة جاهزة"],
  ["نقطة كهرباء إنارة", "سلك كهربائي"],
  ["نقطة سباكة مياه", "مواسير"],
];

function lines(): Line[] {
  const out: Line[] = [];
  const add = (description: string, more: Partial<Line>) =>
    out.push({ id: `L${out.length + 1}`, division: "finishes", code: `C-${out.length + 1}`, description, unit: "م²", qty: 10, rates: rates(), ...more } as Line);
  const shapes: Partial<Line>[] = [
    { rates: rates(100), wastePct: 10, rateSources: { materials: "p-m" } },
    { rates: rates(100, 50), wastePct: 10, rateSources: { materials: "p-m", labor: "p-l" } },
    { rates: rates(0, 37.5), laborCalc: { wage: 300, crew: 1, output: 8 } },
    { rates: rates(88.88, 12), wastePct: 7, rateSources: { materials: "an:item-1:materials:8888" } },
    { rates: rates(1000.5), wastePct: 5, materialCalc: [{ name: "رخام", unit: "م²", per: 1, price: 1000.5 }] },
    { rates: rates(40, 10, 5, 20), wastePct: 8 },
    { rates: rates(0, 0, 0, 250) },
    { rates: rates() },
    { rates: rates(12.345), wastePct: 3 },
    { rates: rates(0, 1234.56), division: "design" },
  ];
  for (const [i, [desc]] of TEMPLATES.entries()) add(desc, shapes[i]);
  for (const [i, shape] of shapes.entries()) add(`بند رقم ${i + 11}`, shape);
  return out;
}

const openProjectFile = (page: Page, baseURL: string | undefined, project: Partial<Project>) =>
  openFile(page, baseURL, folder, { name: "تسعير سريع", ...project });

const storedLines = async (page: Page, id: string) => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)?.lines ?? [];
const cost = (page: Page, i: number) => page.locator(`.price-table input[data-cost-row="${i}"]`);

test("Enter through twenty lines changes none; typed costs change only their lines", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  const original = lines();
  await openProjectFile(page, baseURL, { id, lines: original });
  await expect.poll(async () => (await storedLines(page, id)).length).toBe(20);
  const before = await storedLines(page, id);
  const pricing = page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).first();
  if (await pricing.isVisible()) await pricing.click();
  await expect(page.locator(".price-table tr[data-line]")).toHaveCount(20);

  // Twice through every row with Enter, nothing typed: focusing and leaving a cost field writes nothing.
  for (let round = 0; round < 2; round++) {
    await cost(page, 0).click();
    for (let i = 0; i < 20; i++) {
      await expect(cost(page, i)).toBeFocused();
      await page.keyboard.press("Enter");
    }
  }

  // Typed costs, with and without a change: only the rows typed with a different figure change (the
  // rounds above are checked with them: every line not typed must still be as it was).
  const typed = new Map<string, string>([["L1", "150"], ["L7", "٣٠٠"], ["L9", "12.72"], ["L14", "1,000"], ["L20", "1,234.56"]]);
  const rows = page.locator(".price-table tr[data-line]");
  await cost(page, 0).click();
  for (let i = 0; i < 20; i++) {
    const text = typed.get((await rows.nth(i).getAttribute("data-line"))!);
    if (text !== undefined) await cost(page, i).fill(text);
    await page.keyboard.press("Enter");
  }
  await expect.poll(async () => (await storedLines(page, id)).find((l) => l.id === "L14")?.rates.subcontract).toBe(1000);
  const after = await storedLines(page, id);
  for (const l of after) {
    const was = before.find((x) => x.id === l.id)!;
    if (l.id === "L1") expect([l.rates, l.rateSources, l.wastePct]).toEqual([rates(150), {}, 10]);
    else if (l.id === "L7") expect(l.rates).toEqual(rates(0, 0, 0, 300));
    // Materials and labour from an analysis take a complete price of 1,000: the sources go.
    else if (l.id === "L14") expect([l.rates, l.rateSources]).toEqual([rates(0, 0, 0, 1000), {}]);
    // 12.72 is what L9 showed (12.345 with 3 % waste) and 1,234.56 what L20 showed: no change.
    else expect(l, l.id).toEqual(was);
  }
});

test("the material calculator opens on the built-in template each description names", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  const plain = TEMPLATES.map(([description], i) => ({ id: `T${i}`, division: "finishes", code: "", description, unit: i === 7 ? "م³" : "م²", qty: 1, rates: rates() }) as Line);
  await openProjectFile(page, baseURL, { id, lines: plain });
  await expect.poll(async () => (await storedLines(page, id)).length).toBe(TEMPLATES.length);
  const pricing = page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).first();
  if (await pricing.isVisible()) await pricing.click();
  for (const [description, first] of TEMPLATES) {
    await page.locator(".price-table tr[data-line]").filter({ hasText: description }).getByRole("button", { name: description }).click();
    const calc = page.getByRole("group", { name: "حاسبة المواد" });
    await expect(calc.getByRole("textbox", { name: "المادة" }).first()).toHaveValue(first);
    await page.getByRole("dialog").getByRole("button", { name: /إغلاق|أغلق/ }).first().click();
    await expect(page.getByRole("dialog")).toHaveCount(0);
  }
});

test("the pricing view's save button saves the project as the menu does: the tab is no longer marked", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, { id, lines: lines().slice(0, 3) });
  await expect.poll(async () => (await storedLines(page, id)).length).toBe(3);
  const pricing = page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).first();
  if (await pricing.isVisible()) await pricing.click();
  await cost(page, 0).fill("77");
  await page.keyboard.press("Enter");
  await expect(page.locator(".tab.on .dirty")).toBeVisible();
  await page.getByRole("button", { name: "احفظ المشروع", exact: true }).click();
  await expect(page.locator(".tab.on .dirty")).toHaveCount(0);
});

test("ticking lines and the notices that follow leave the rows where they were", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, { id, lines: lines().slice(0, 4) });
  await expect.poll(async () => (await storedLines(page, id)).length).toBe(4);
  const box = async (sel: string, i: number) => (await page.locator(sel).nth(i).boundingBox())!;
  // The bill editor: ticking a line brings the selection bar, deleting brings the undo bar.
  const qty = page.locator(".stage-steps").getByRole("button", { name: /^الكميات/ });
  await qty.click();
  const boqRow = ".boq-editor tr[data-line]";
  const before = await box(boqRow, 2);
  const head = await box(".boq-editor thead tr", 0);
  await page.locator(boqRow).nth(0).getByRole("checkbox").check();
  await expect(page.locator(".selection-bar")).toBeVisible();
  expect(await box(boqRow, 2)).toEqual(before);
  await page.locator(".selection-bar").getByRole("button", { name: "احذف" }).click();
  await expect(page.locator(".undo-bar")).toBeVisible();
  expect(await box(".boq-editor thead tr", 0)).toEqual(head);
  await page.locator(".undo-bar").getByRole("button", { name: "تراجع" }).click();
  // The pricing view: the selection bar of a typed bulk cost.
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).first().click();
  const priceRow = ".price-table tr[data-line]";
  const p0 = await box(priceRow, 2);
  await page.locator(priceRow).nth(0).getByRole("checkbox").check();
  await expect(page.locator(".price-screen .selection-bar")).toBeVisible();
  expect(await box(priceRow, 2)).toEqual(p0);
});
