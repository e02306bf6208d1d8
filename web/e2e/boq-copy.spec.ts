// The bill editor's selection and its "new project from this": chosen lines move to another division, and
// a priced project is copied for a new site (prices kept, quantities to come) and for re-pricing
// (quantities kept, prices dropped), with or without its client.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { openPage, openProjectFile, storedDb } from "./helpers";
import type { Line, Project } from "../src/pricing/model";

let errors: string[] = [];
let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-boqcopy-"));
  errors = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const rates = (materials = 0, labor = 0) => ({ materials, labor, equipment: 0, subcontract: 0 });
const LINES = [
  { id: "c1", division: "structural", code: "S-1", description: "خرسانة مسلحة للقواعد", unit: "م³", qty: 10, rates: rates(300, 80), rateSources: { materials: "p-1" } },
  { id: "c2", division: "structural", code: "A-1", description: "بلوك أسمنتي 20 سم", unit: "م²", qty: 200, rates: rates(30, 15) },
  { id: "c3", division: "structural", code: "A-2", description: "لياسة داخلية", unit: "م²", qty: 400, rates: rates(8, 12) },
] as unknown as Line[];

const projects = async (page: Page) => (await storedDb<{ projects: Project[] }>(page)).projects;

test("chosen lines move to another division, and the project is copied by its three ways", async ({ page, baseURL }) => {
  const id = crypto.randomUUID();
  const name = `نسخ المشروع ${Date.now()}`;
  const client = (await storedDb<{ parties: { id: string; name: string; kind: string }[] }>(page)).parties.find((p) => p.kind === "client");
  await openProjectFile(page, baseURL, folder, { id, name, city: "جدة", builtUpArea: 250, clientId: client?.id, lines: LINES });
  await expect.poll(async () => (await projects(page)).find((p) => p.id === id)?.lines.length).toBe(3);

  await page.locator(".stage-steps").getByRole("button", { name: /^الكميات/ }).click();
  // The block and the plaster belong to the architectural works.
  const rows = page.locator(".boq-editor tr[data-line]");
  for (const line of ["c2", "c3"]) await page.locator(`.boq-editor tr[data-line="${line}"]`).getByRole("checkbox", { name: "اختر البند" }).check();
  await page.getByRole("combobox", { name: "انقل إلى قسم…" }).selectOption({ label: "الأعمال المعمارية" });
  await expect.poll(async () => (await projects(page)).find((p) => p.id === id)!.lines.map((l) => l.division)).toEqual(["structural", "architectural", "architectural"]);
  await expect(page.locator(".boq-editor tr.group-head th")).toHaveCount(2);
  await expect(rows).toHaveCount(3);

  const copy = async (way: string, copyName: string, keepClient: boolean) => {
    await page.getByRole("tab").filter({ hasText: name }).filter({ hasNotText: " - " }).click();
    await page.locator(".stage-steps").getByRole("button", { name: /^الكميات/ }).click();
    await page.getByRole("button", { name: "مشروع جديد من هذا" }).click();
    const dialog = page.getByRole("dialog", { name: `مشروع جديد من «${name}»` });
    await dialog.getByRole("radio", { name: new RegExp(`^${way}`) }).check();
    if (client) {
      const keep = dialog.getByRole("checkbox", { name: `نفس العميل (${client.name})` });
      if (keepClient) await keep.check();
      else await keep.uncheck();
    }
    await dialog.getByLabel("اسم المشروع").fill(copyName);
    await dialog.getByRole("button", { name: "أنشئ المشروع" }).click();
    await expect(dialog).toHaveCount(0);
    let made: Project | undefined;
    await expect.poll(async () => (made = (await projects(page)).find((p) => p.name === copyName))?.lines.length).toBe(3);
    // The copy opens on its own tab.
    await expect(page.getByRole("tab").filter({ hasText: copyName })).toHaveAttribute("aria-selected", "true");
    return made!;
  };

  // For a new site: the same prices, quantities to come, the built-up area emptied.
  const site = await copy("البنود بأسعارها دون كميات", `${name} - موقع جديد`, true);
  expect(site.lines.map((l) => [l.description, l.qty, l.qtyPending === true, l.rates.materials])).toEqual([
    ["خرسانة مسلحة للقواعد", 0, true, 300], ["بلوك أسمنتي 20 سم", 0, true, 30], ["لياسة داخلية", 0, true, 8],
  ]);
  expect(site.builtUpArea).toBe(0);
  expect(site.clientId).toBe(client?.id);
  expect(site.lines.every((l) => !LINES.some((o) => o.id === l.id))).toBe(true);

  // For re-pricing: the quantities, no prices or their sources; the client left out.
  const again = await copy("البنود بكمياتها دون أسعار", `${name} - إعادة تسعير`, false);
  expect(again.lines.map((l) => [l.qty, Object.values(l.rates).every((v) => v === 0), l.rateSources ?? {}])).toEqual([
    [10, true, {}], [200, true, {}], [400, true, {}],
  ]);
  expect(again.lines.map((l) => l.division)).toEqual(["structural", "architectural", "architectural"]);
  expect(again.clientId ?? null).toBe(null);
  expect(errors).toEqual([]);
});
