// The quantity, pricing and quotation steps in English: every button, label and notice the program shows
// there, and in the dialogs their buttons open, reads in English (the project's own English data aside).
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { openPage, openProjectFile, storedDb } from "./helpers";
import type { Line, Project } from "../src/pricing/model";

let folder = "";
test.beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-english-"));
});
test.afterEach(async ({ page }) => {
  rmSync(folder, { recursive: true, force: true });
  // The language is the device's choice: the next test starts in Arabic again.
  await page.evaluate(() => localStorage.setItem("brs.lang", "ar"));
});

const rates = (materials = 0, labor = 0) => ({ materials, labor, equipment: 0, subcontract: 0 });
const LINES = [
  { id: "e1", division: "structural", code: "S-1", description: "Reinforced concrete footings", unit: "م³", qty: 10, rates: rates(300, 80) },
  { id: "e2", division: "finishes", code: "F-1", description: "Porcelain floor tiles", unit: "م²", qty: 50, rates: rates(60, 0), wastePct: 7 },
  { id: "e3", division: "finishes", code: "F-2", description: "Gypsum board ceiling", unit: "م²", qty: 0, qtyPending: true, rates: rates() },
] as Line[];

/** Arabic text shown on the page, by the element that shows it; the tab names, projects and parties are the user's,
 * the switch back to Arabic is meant to read so, and the Parts write percentages with "٪". */
async function arabicOn(page: Page, where: string): Promise<string[]> {
  const db = await storedDb<{ parties?: { name: string }[]; projects: { name: string }[] }>(page);
  const parties = [...(db.parties ?? []), ...db.projects].map((p) => p.name).filter(Boolean)
    // Longest first: a name that holds another (a copy named after its source) is taken away whole.
    .sort((a, b) => b.length - a.length);
  const found = await page.evaluate((userData) => {
    const out: string[] = [];
    const letters = /[\u0600-\u0669\u066b-\u06ff]/;
    const arabic = { test: (s: string) => letters.test(userData.reduce((t, name) => t.split(name).join(""), s)) };
    const shown = (el: Element) => el.closest("option") !== null || el.getClientRects().length > 0;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const el = n.parentElement;
      if (!el || el.closest("script, style, .tab-name, iframe, [data-testid=lang-switch]") || !shown(el)) continue;
      const text = (n.textContent ?? "").trim();
      if (arabic.test(text)) out.push(text);
    }
    for (const el of document.querySelectorAll("[aria-label], [title], [placeholder]")) {
      if (!shown(el) || el.closest(".tab-name")) continue;
      for (const a of ["aria-label", "title", "placeholder"]) {
        const v = el.getAttribute(a) ?? "";
        if (arabic.test(v)) out.push(`${a}=${v}`);
      }
    }
    return [...new Set(out)];
  }, parties);
  return found.map((t) => `${where}: ${t}`);
}

test("the three steps of a project and their dialogs read in English", async ({ page, baseURL }) => {
  test.setTimeout(90_000);
  const errors = await openPage(page);
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, folder, { id, name: "Office fit-out", city: "Riyadh", lines: LINES });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)?.lines.length).toBe(3);
  await page.getByTestId("lang-switch").click();
  await expect(page.locator("html")).toHaveAttribute("lang", "en");
  const problems: string[] = [];
  const steps = page.locator(".stage-steps");
  const dialog = async (open: string | RegExp, where: string) => {
    await page.getByRole("button", { name: open, exact: typeof open === "string" }).first().click();
    await expect(page.getByRole("dialog")).toHaveCount(1);
    problems.push(...(await arabicOn(page, where)));
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog")).toHaveCount(0);
  };

  await steps.getByRole("button", { name: /^Quantities/ }).click();
  await expect(page.locator(".boq-editor tr[data-line]")).toHaveCount(3);
  problems.push(...(await arabicOn(page, "quantities")));
  for (const d of ["Print setup", "Columns"]) await dialog(d, `quantities › ${d}`);

  await steps.getByRole("button", { name: /^Pricing/ }).click();
  await expect(page.locator(".price-table tr[data-line]")).toHaveCount(3);
  problems.push(...(await arabicOn(page, "pricing")));
  await expect(page.getByRole("button", { name: "Save quotation PDF" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Print", exact: true })).toBeVisible();
  for (const d of ["Compare with market", "Project details and rates", "Project profitability"]) await dialog(d, `pricing › ${d}`);
  await page.getByRole("button", { name: "Porcelain floor tiles" }).click();
  await expect(page.getByRole("dialog")).toHaveCount(1);
  problems.push(...(await arabicOn(page, "pricing › line editor")));
  await page.keyboard.press("Escape");

  await steps.getByRole("button", { name: /^Quotation/ }).click();
  await expect(page.locator(".quote-panel")).toBeVisible();
  await page.locator(".quote-panel summary").first().click();
  await page.locator(".quote-panel summary").last().click();
  problems.push(...(await arabicOn(page, "quotation")));
  await expect(page.getByRole("button", { name: "Save quotation PDF" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Print", exact: true })).toBeVisible();
  for (const d of ["Compare revisions", /^Export( to)? Excel$/, "Materials list", "Cover preview", "Quotation template designer"]) await dialog(d, `quotation › ${d}`);
  expect(problems).toEqual([]);
  expect(errors).toEqual([]);
});
