// A contractor's filled request workbook through the real page and the test host: the client's bill
// read as the project's tender, the reply picked from the project page's distribution menu, read back
// row by row onto the bill's references, saved as the contractor's offers, compared, and the cheapest
// applied as priced lines that the company store keeps.
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, storedDb } from "./helpers";
import { fixturesDir } from "../src/boq/fixtures/generated";
import { projectPart, takeoffKey } from "../src/takeoff/keys";

const TENDER_KEY_PART = "brisotane-tender";

// The reply as a contractor's spreadsheet program leaves it, written by openpyxl.
const REPLY = String.raw`
import sys, json, openpyxl
rows = json.loads(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "طلب عرض سعر"
ws.append(["شركتنا: طلب عرض سعر"])
ws.append(["إلى", "مؤسسة الخرسانة الحديثة"])
ws.append(["الحرفة", "الخرسانة"])
ws.append([])
ws.append(["م", "الرمز", "البند", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي", "ملاحظات", "المرجع"])
for i, r in enumerate(rows, start=1):
  ws.append([i, r["code"], r["text"], r["unit"], r["qty"], r["price"], None, r.get("note"), r["ref"]])
wb.save(sys.argv[1])
`;

let problems: string[] = [];
let folder = "";

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-replies-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

interface StoredRow { id: string; ref: string; code: string; text: string; unit: string; qty: unknown; kind: string }
interface Db { projects: { id: string; name: string; lines: { description: string; qty: number; srcKey?: string; rates: Record<string, number>; fileRate?: { file: string; party: string; row: string } }[] }[]; parties?: { name: string; kind: string }[] }

const loadDb = (page: Page) => storedDb<Db>(page);
// The client's bill read as the project's tender from the start panel; answers the stored rows.
async function tenderFromBill(page: Page, baseURL: string, id: string): Promise<StoredRow[]> {
  const bill = join(folder, "جدول العميل.xlsx");
  copyFileSync(join(fixturesDir(), "bill.xlsx"), bill);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await page.getByTestId("tender-import").getByRole("button", { name: "اختر ملفات" }).click();
  await expect(page.getByTestId("tender-notice")).toContainText("قُرئ الجدول");
  let rows: StoredRow[] = [];
  await expect.poll(async () => {
    const json = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), takeoffKey(id, TENDER_KEY_PART));
    rows = json ? ((JSON.parse(json as string) as { rows: StoredRow[] }).rows ?? []) : [];
    return rows.length;
  }).toBeGreaterThan(0);
  return rows;
}

// A reply file picked from the distribution menu of the project page's pricing view.
async function pickReplies(page: Page, baseURL: string, name: string, reply: string): Promise<void> {
  await page.locator(".tabs").getByRole("button", { name: new RegExp(`^${name}`) }).click();
  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  const menu = page.getByTestId("distribution-menu");
  await menu.locator("summary").click();
  await testEndpoint(baseURL, "dialogs", [[reply]]);
  await menu.getByRole("button", { name: "استورد ردود المقاولين…" }).click();
}

// The window's close button, as the program's window asks the page before it closes.
const closeWindow = (page: Page) =>
  page.evaluate(() => (window.__BRS_IPC__ as unknown as { __closeRequested(): Promise<boolean> }).__closeRequested());

test("a contractor's filled reply picked from the distribution menu is read onto the bill's rows, compared and applied as priced lines", async ({ page, baseURL }) => {
  const name = `ردود الاختبار ${Date.now()}`;
  const id = await newProjectId(page, name);

  // The client's bill becomes the project's tender.
  const rows = await tenderFromBill(page, baseURL!, id);
  const byText = (t: string) => rows.find((r) => r.text === t)!;
  const footing = byText("خرسانة مسلحة للقواعد");
  const blinding = byText("خرسانة عادية تحت القواعد");
  const tiles = byText("بلاط بورسلين للأرضيات");

  // The contractor priced two concrete rows, wrote "included" on none, and one tile line of another trade.
  const reply = join(folder, "رد مؤسسة الخرسانة.xlsx");
  const lines = [
    { ...footing, price: 420 },
    { ...blinding, price: "310 ر.س", note: "شامل الشدة" },
    { ...tiles, price: 95 },
  ].map((r) => ({ code: r.code, text: r.text, unit: r.unit, qty: Number(r.qty), price: r.price, note: (r as { note?: string }).note ?? null, ref: r.ref }));
  const made = spawnSync("/usr/bin/python3", ["-c", REPLY, reply, JSON.stringify(lines)], { encoding: "utf8" });
  expect(made.status, made.stderr).toBe(0);

  // The project page's pricing view carries the distribution menu.
  // The tab is marked changed: the import put the bill's rows into the project.
  await pickReplies(page, baseURL!, name, reply);

  // The split screen opens at its replies step with the picked file.
  await expect(page.getByTestId("tender-split").getByRole("tab", { name: "الردود والمقارنة" })).toHaveAttribute("aria-selected", "true");
  const screen = page.getByTestId("tender-replies");
  const report = screen.getByTestId("reply-report");
  await expect(report).toContainText("رد مؤسسة الخرسانة.xlsx");
  await expect(report).toContainText("0 سطر لم يُعرف");
  // The tile line is another trade's: saved only when accepted.
  await expect(report).toContainText("في الرد سطر واحد لبنود ليست من حرفة هذا الرد");
  await expect(report.getByRole("listitem").filter({ hasText: "من حزمة أخرى" })).toHaveText("سطر واحد من حزمة أخرى");
  await report.getByRole("button", { name: "احفظ العروض" }).click();
  await expect(screen.getByTestId("replies-notice")).toContainText("حُفظ 2 عرضاً.");

  // The offers in the comparison: the contractor's column with both rates.
  const compare = screen.getByTestId("offer-compare");
  await expect(compare.getByRole("columnheader", { name: /مؤسسة الخرسانة الحديثة/ })).toBeVisible();
  await compare.getByRole("button", { name: "اختر الأرخص في كل الحرف" }).click();
  const applyButton = compare.getByRole("button", { name: "طبّق الاختيار (2)" });
  await expect(applyButton).toBeEnabled();
  await applyButton.click();
  const confirm = page.getByRole("dialog");
  // The bill's rows are already the project's lines: the two priced ones are updated, none added.
  await expect(confirm).toContainText(/يُضاف (?:0|لا) ?\S* ويُحدَّث 2 في التسعير\./);
  await confirm.getByRole("button", { name: "موافق" }).click();
  await expect(screen.getByTestId("replies-notice")).toContainText(/طُبّق: أُضيف (?:0|لا) ?\S* وحُدِّث 2\./);

  // The company store keeps the priced lines with the reply as their price source, and the new contractor.
  await expect.poll(async () => {
    const p = (await loadDb(page)).projects.find((x) => x.id === id)!;
    return p.lines.filter((l) => l.srcKey?.startsWith("td:") && l.rates.subcontract > 0).map((l) => [l.description, l.qty, l.rates.subcontract, l.fileRate?.file, l.fileRate?.row]).sort();
  }).toEqual([
    ["خرسانة عادية تحت القواعد", Number(blinding.qty), 310, "رد مؤسسة الخرسانة.xlsx", blinding.ref],
    ["خرسانة مسلحة للقواعد", Number(footing.qty), 420, "رد مؤسسة الخرسانة.xlsx", footing.ref],
  ]);
  const db = await loadDb(page);
  expect(db.parties?.filter((p) => p.name === "مؤسسة الخرسانة الحديثة").map((p) => p.kind)).toEqual(["contractor"]);

  // The contractor chosen for the whole trade: his offers picked, his footer counting the rows he left out.
  await compare.getByRole("combobox", { name: "اختر مقاولاً للحرفة كلها…" }).selectOption({ label: "مؤسسة الخرسانة الحديثة" });
  await expect(compare.getByRole("button", { name: "طبّق الاختيار (2)" })).toBeEnabled();
  await expect(compare).toContainText(/لم يسعّر \d+/);
  // Deleting his offers takes his column away and leaves the reply file as it was.
  const before = readFileSync(reply);
  await compare.getByRole("button", { name: "احذف عروضه" }).click();
  const question = page.getByRole("dialog");
  await expect(question).toContainText("تُحذف عروض «مؤسسة الخرسانة الحديثة» المحفوظة في هذه المناقصة. ملف الرد نفسه لا يتغيّر.");
  await question.getByRole("button", { name: "احذف" }).click();
  await expect(screen.getByRole("columnheader", { name: /مؤسسة الخرسانة الحديثة/ })).toHaveCount(0);
  expect(readFileSync(reply).equals(before)).toBe(true);

  // The line editor on the pricing step names the contractor's rate the line was priced from.
  await page.getByRole("tab", { name }).click();
  const toPricing = page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ });
  if (await toPricing.count()) await toPricing.click();
  await page.locator(".price-table tr[data-line]").getByRole("button", { name: "خرسانة مسلحة للقواعد" }).click();
  await expect(page.getByRole("dialog")).toContainText(`سعر المقاول «مؤسسة الخرسانة الحديثة» في ردّه: 420.00 (ملف «رد مؤسسة الخرسانة.xlsx»، صف ${footing.ref}).`);
  expect(problems).toEqual([]);
});

// A reply carrying another tender's tag of the same project: kept back until the user overrides the warning.
const TAGGED = String.raw`
import sys, json, openpyxl
rows = json.loads(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "طلب عرض سعر"
ws.append(["إلى", "مؤسسة الخرسانة الحديثة"])
ws.append(["رمز المناقصة", sys.argv[3]])
ws.append(["الحرفة", "الخرسانة"])
ws.append([])
ws.append(["م", "الرمز", "البند", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي", "ملاحظات", "المرجع"])
for i, r in enumerate(rows, start=1):
  ws.append([i, r["code"], r["text"], r["unit"], r["qty"], r["price"], None, None, r["ref"]])
wb.save(sys.argv[1])
`;

test("a reply tagged for another tender of the project is saved only after the user overrides the warning", async ({ page, baseURL }) => {
  const name = `رد مناقصة أخرى ${Date.now()}`;
  const id = await newProjectId(page, name);
  const rows = await tenderFromBill(page, baseURL!, id);
  const footing = rows.find((r) => r.text === "خرسانة مسلحة للقواعد")!;

  // Same project part of the tag, another creation time: another tender of this project.
  const reply = join(folder, "رد قديم.xlsx");
  const tag = `J${projectPart(id).slice(0, 8)}-19990101000000`;
  const lines = [{ code: footing.code, text: footing.text, unit: footing.unit, qty: Number(footing.qty), price: 415, ref: footing.ref }];
  const made = spawnSync("/usr/bin/python3", ["-c", TAGGED, reply, JSON.stringify(lines), tag], { encoding: "utf8" });
  expect(made.status, made.stderr).toBe(0);

  await pickReplies(page, baseURL!, name, reply);

  const screen = page.getByTestId("tender-replies");
  const report = screen.getByTestId("reply-report");
  await expect(report).toContainText("رد قديم.xlsx");
  const save = report.getByRole("button", { name: "احفظ العروض" });
  const override = report.getByRole("checkbox", { name: "هذا الرد لمناقصة أخرى من المشروع. احفظه رغم ذلك" });
  await expect(override).not.toBeChecked();
  await expect(save).toBeDisabled();

  // Closing the window with the reply not saved asks first; the answer "no" keeps the window and the reply.
  let closing = closeWindow(page);
  await expect(page.getByRole("dialog")).toBeVisible();
  const exit = page.getByRole("dialog").getByRole("button", { name: "احفظ واخرج" });
  if (await exit.count()) await exit.click();
  const question = page.getByRole("dialog");
  await expect(question).toContainText("أغلق وتتركها؟");
  await question.getByRole("button", { name: "إلغاء" }).click();
  expect(await closing).toBe(false);
  await expect(report).toContainText("رد قديم.xlsx");

  // Leaving the replies step for another step, or the screen with «رجوع», asks the same; cancelling keeps the reply.
  const split = page.getByTestId("tender-split");
  const leaveBy = [split.getByRole("tab", { name: "المقاولون والتصدير" }), page.getByRole("button", { name: "رجوع" })];
  for (const leave of leaveBy) {
    await leave.click();
    const asked = page.getByRole("dialog");
    await expect(asked).toContainText("لم تحفظ رد مستورد واحد. أغلق وتتركها؟");
    await asked.getByRole("button", { name: "إلغاء" }).click();
    await expect(asked).toHaveCount(0);
    await expect(split.getByRole("tab", { name: "الردود والمقارنة" })).toHaveAttribute("aria-selected", "true");
    await expect(report).toContainText("رد قديم.xlsx");
  }

  await override.check();
  await expect(save).toBeEnabled();
  await save.click();
  await expect(screen.getByTestId("replies-notice")).toContainText(/حُفظ (?:1 عرضاً|عرض واحد)/);
  // Saved, nothing is left to ask about.
  closing = closeWindow(page);
  expect(await closing).toBe(true);
  await expect(screen.getByTestId("offer-compare").getByRole("columnheader", { name: /مؤسسة الخرسانة الحديثة/ })).toBeVisible();
  // Nothing left unsaved, «رجوع» leaves for the project page without a question.
  await page.getByRole("button", { name: "رجوع" }).click();
  await expect(page.getByTestId("distribution-menu")).toBeVisible();
  await expect(page.getByRole("dialog")).toHaveCount(0);
  expect(problems).toEqual([]);
});

test("the distribution menu opens the split screen and the comparison, and names the picked files that are no replies", async ({ page, baseURL }) => {
  const name = `قائمة التوزيع ${Date.now()}`;
  const id = await newProjectId(page, name);
  const rows = await tenderFromBill(page, baseURL!, id);
  const footing = rows.find((r) => r.text === "خرسانة مسلحة للقواعد")!;
  const split = page.getByTestId("tender-split");
  const menu = page.getByTestId("distribution-menu");
  const openMenu = async () => {
    await page.locator(".tabs").getByRole("button", { name: new RegExp(`^${name}`) }).click();
    await page.getByRole("button", { name: /^التسعير/ }).first().click();
    await menu.locator("summary").click();
  };

  // The split screen from its first step, then the comparison at the replies step.
  await openMenu();
  await menu.getByRole("button", { name: "وزّع على المقاولين" }).click();
  await expect(split.getByRole("tab", { name: "مراجعة الحرف" })).toHaveAttribute("aria-selected", "true");
  await openMenu();
  await menu.getByRole("button", { name: "قارن العروض" }).click();
  await expect(split.getByRole("tab", { name: "الردود والمقارنة" })).toHaveAttribute("aria-selected", "true");
  await expect(page.getByTestId("reply-report")).toHaveCount(0);

  // A reply picked with a file that is none: the other file is named, the reply read at the replies step.
  const reply = join(folder, "رد الخرسانة.xlsx");
  const lines = [{ code: footing.code, text: footing.text, unit: footing.unit, qty: Number(footing.qty), price: 400, note: null, ref: footing.ref }];
  const made = spawnSync("/usr/bin/python3", ["-c", REPLY, reply, JSON.stringify(lines)], { encoding: "utf8" });
  expect(made.status, made.stderr).toBe(0);
  const other = join(folder, "ملاحظات.csv");
  writeFileSync(other, "ملاحظة,نص\nلا شيء,هنا\n");
  await openMenu();
  await testEndpoint(baseURL, "dialogs", [[reply, other]]);
  await menu.getByRole("button", { name: "استورد ردود المقاولين…" }).click();
  const told = page.getByRole("dialog");
  await expect(told).toContainText("ليست ردوداً أو لم تُقرأ: ملاحظات.csv");
  await told.getByRole("button").filter({ hasText: /موافق|حسناً|إغلاق/ }).first().click();
  await expect(page.getByTestId("reply-report")).toContainText("رد الخرسانة.xlsx");
  await expect(split.getByRole("tab", { name: "الردود والمقارنة" })).toHaveAttribute("aria-selected", "true");
  expect(problems).toEqual([]);
});

test("the replies screen is the project's tab: closing the tab asks about unsaved replies, Ctrl+S saves the project, and the tab reopens without reading the replies again", async ({ page, baseURL }) => {
  const name = `تبويب الردود ${Date.now()}`;
  const id = await newProjectId(page, name);
  const rows = await tenderFromBill(page, baseURL!, id);
  const footing = rows.find((r) => r.text === "خرسانة مسلحة للقواعد")!;
  const reply = join(folder, "رد التبويب.xlsx");
  const lines = [{ code: footing.code, text: footing.text, unit: footing.unit, qty: Number(footing.qty), price: 430, note: null, ref: footing.ref }];
  const made = spawnSync("/usr/bin/python3", ["-c", REPLY, reply, JSON.stringify(lines)], { encoding: "utf8" });
  expect(made.status, made.stderr).toBe(0);
  await pickReplies(page, baseURL!, name, reply);
  const screen = page.getByTestId("tender-replies");
  const report = screen.getByTestId("reply-report");
  await expect(report).toContainText("رد التبويب.xlsx");
  const tab = page.locator(".tabs [role=tab]").filter({ hasText: name });
  await expect(tab).toHaveAttribute("aria-selected", "true");
  await expect(page.locator(".tabs .tab.home")).toHaveAttribute("aria-selected", "false");

  // The tab's ✕ and Ctrl+W ask about the reply not saved; cancelling keeps the tab, the screen and the reply.
  for (const close of [() => tab.getByRole("button", { name: "أغلق المشروع" }).click(), () => page.keyboard.press("Control+w")]) {
    await close();
    const asked = page.getByRole("dialog");
    await expect(asked).toContainText("لم تحفظ رد مستورد واحد. أغلق وتتركها؟");
    await asked.getByRole("button", { name: "إلغاء" }).click();
    await expect(asked).toHaveCount(0);
    await expect(tab).toHaveAttribute("aria-selected", "true");
    await expect(report).toContainText("رد التبويب.xlsx");
  }

  // Saved offers, then Ctrl+S on the replies screen saves the project the bill's rows changed.
  await report.getByRole("button", { name: "احفظ العروض" }).click();
  await expect(screen.getByTestId("replies-notice")).toContainText(/حُفظ (?:1 عرضاً|عرض واحد)/);
  await expect(tab.locator(".dirty")).toBeVisible();
  await page.keyboard.press("Control+s");
  await expect(tab.locator(".saved-mark")).toHaveText("حُفظ");
  await expect(tab.locator(".dirty")).toHaveCount(0);

  // Home and back on the tab: the replies step again, its reply not read a second time, nothing to ask.
  await page.locator(".tabs .tab.home").click();
  await expect(screen).toHaveCount(0);
  await tab.locator(".tab-name").click();
  await expect(page.getByTestId("tender-split").getByRole("tab", { name: "الردود والمقارنة" })).toHaveAttribute("aria-selected", "true");
  await expect(screen.getByTestId("offer-compare").getByRole("columnheader", { name: /مؤسسة الخرسانة الحديثة/ })).toBeVisible();
  await expect(report).toHaveCount(0);

  // Nothing unsaved: Ctrl+W closes the tab at once.
  await page.keyboard.press("Control+w");
  await expect(tab).toHaveCount(0);
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await expect(page.locator(".tabs .tab.home")).toHaveAttribute("aria-selected", "true");
  expect(problems).toEqual([]);
});
