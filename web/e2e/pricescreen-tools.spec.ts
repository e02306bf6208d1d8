// The pricing table's own tools: its columns (the columns dialog, the header menu, the sort kept for the
// project), the pictures read from a client's table reviewed under their rows, a quantity question sent to
// the take-off engineer and answered on the quantities step, matching again against the library, and a market
// estimate for another city estimated again.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { addSavedPrice, eachTestWithFolder, openFromPalette, openProjectFile, storedDb } from "./helpers";
import type { Project } from "../src/pricing/model";
import { fake } from "./service";

const state = eachTestWithFolder("brs-e2e-ptools-");

const zero = { materials: 0, labor: 0, equipment: 0, subcontract: 0 };
const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

async function openPricing(page: Page, baseURL: string | undefined, name: string, lines: Record<string, unknown>[]): Promise<string> {
  const id = crypto.randomUUID();
  await openProjectFile(page, baseURL, state.folder, { id, name, city: "الرياض", lines });
  await expect.poll(async () => (await storedDb<{ projects: Project[] }>(page)).projects.some((p) => p.id === id)).toBe(true);
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await expect(page.locator(".price-table tr[data-line]")).toHaveCount(lines.length);
  return id;
}

const projectOf = async (page: Page, id: string) => (await storedDb<{ projects: Project[] }>(page)).projects.find((p) => p.id === id)!;
const headers = (page: Page) => page.locator(".price-table thead th[data-col]").evaluateAll((ths) => ths.map((th) => (th as HTMLElement).dataset.col));

test("the pricing table's columns are shown, moved, renamed and hidden, and its sort is kept for the project", async ({ page, baseURL }) => {
  const lines = [
    { id: "a", division: "finishes", code: "B-2", description: "دهان داخلي", unit: "م²", qty: 10, zone: "الدور الأرضي", rates: { ...zero, materials: 30 } },
    { id: "b", division: "finishes", code: "A-1", description: "بلاط أرضيات", unit: "م²", qty: 5, zone: "الدور الأول", rates: { ...zero, materials: 80, labor: 20 } },
  ];
  const id = await openPricing(page, baseURL, `أعمدة التسعير ${Date.now()}`, lines);
  expect(await headers(page)).toEqual(["desc", "code", "unit", "qty", "price", "total", "direct"]);

  // The columns dialog shows the zone and the materials rate, and moves the zone before the code.
  await page.locator(".price-actions").getByRole("button", { name: "الأعمدة", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "أعمدة جدول التسعير" });
  await dialog.getByRole("checkbox", { name: "أظهر عمود المنطقة" }).check();
  await dialog.getByRole("checkbox", { name: "أظهر عمود المواد للوحدة" }).check();
  await dialog.locator('[data-col-item="zone"]').getByRole("button", { name: /^انقله قبل/ }).click();
  await dialog.locator('[data-col-item="zone"]').getByRole("button", { name: /^انقله قبل/ }).click();
  await page.keyboard.press("Escape");
  await expect(dialog).toHaveCount(0);
  expect(await headers(page)).toEqual(["desc", "zone", "code", "r:materials", "unit", "qty", "price", "total", "direct"]);
  await expect(page.locator('.price-table tr[data-line="b"] td[data-col="r:materials"]')).toHaveText("80.00");

  // The header's menu renames the zone and hides the code; the layout is the project's.
  const head = page.locator(".price-table thead");
  await head.getByRole("button", { name: "قائمة «المنطقة»" }).click();
  await head.getByRole("menuitem", { name: "أعد تسمية العمود…" }).click();
  await head.getByRole("textbox", { name: "اسم العمود" }).fill("الدور");
  await head.getByRole("textbox", { name: "اسم العمود" }).press("Enter");
  await expect(head.locator('th[data-col="zone"] .sort')).toHaveText("الدور");
  await head.getByRole("button", { name: "قائمة «الرمز»" }).click();
  await head.getByRole("menuitem", { name: "أخفِ العمود" }).click();
  expect(await headers(page)).toEqual(["desc", "zone", "r:materials", "unit", "qty", "price", "total", "direct"]);
  await expect.poll(async () => (await projectOf(page, id)).priceCols?.find((c) => c.id === "zone")?.name).toBe("الدور");

  // A value filter on the materials column lists the rates as the table shows them.
  await head.getByRole("button", { name: "قائمة «المواد للوحدة»" }).click();
  await head.getByRole("menuitem", { name: "صفِّ القيم…" }).click();
  const popup = page.locator(".value-filter");
  await expect(popup).toContainText("80.00");
  await expect(popup).toContainText("30.00");
  await page.keyboard.press("Escape");

  // Sorting by the total, then opening the project again: the sort is still there.
  await head.locator('th[data-col="total"] .sort').click();
  await head.locator('th[data-col="total"] .sort').click();
  await expect(head.locator('th[data-col="total"]')).toHaveAttribute("aria-sort", "descending");
  const order = () => page.locator(".price-table tr[data-line]").evaluateAll((rows) => rows.map((r) => (r as HTMLElement).dataset.line));
  await expect.poll(order).toEqual(["b", "a"]);
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  await page.getByRole("button", { name: "بحث…" }).click();
  await page.getByRole("textbox", { name: "ابحث عن صفحة أو مشروع أو جهة أو بند" }).fill((await projectOf(page, id)).name);
  await page.getByRole("option").getByRole("button", { name: new RegExp(`^${(await projectOf(page, id)).name}`) }).first().click();
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await expect(page.locator('.price-table thead th[data-col="total"]')).toHaveAttribute("aria-sort", "descending");
  await expect.poll(order).toEqual(["b", "a"]);
  expect(state.problems).toEqual([]);
});

test("pictures read from a client's table are kept or removed under their rows", async ({ page, baseURL }) => {
  const lines = [
    { id: "p1", division: "finishes", description: "مغسلة رخام", unit: "عدد", qty: 2, img: PNG, imgGuess: true, rates: zero },
    { id: "p2", division: "finishes", description: "مرآة حمام", unit: "عدد", qty: 2, img: PNG, imgGuess: true, rates: zero },
  ];
  const id = await openPricing(page, baseURL, `صور جدول العميل ${Date.now()}`, lines);
  const pictures = page.locator(".price-table .picture-row");
  await expect(pictures).toHaveCount(2);
  await expect(pictures.first().getByRole("img", { name: "صورة البند من جدول العميل" })).toBeVisible();
  await page.locator('.picture-row[data-for="p1"]').getByRole("button", { name: "الصورة صحيحة: تدخل عرض السعر" }).click();
  await page.locator('.picture-row[data-for="p2"]').getByRole("button", { name: "أزل الصورة" }).click();
  await expect(pictures).toHaveCount(0);
  const picture = async (lid: string) => {
    const l = (await projectOf(page, id)).lines.find((x) => x.id === lid)!;
    return { img: l.img ?? null, guess: l.imgGuess ?? null };
  };
  await expect.poll(() => picture("p1")).toEqual({ img: PNG, guess: null });
  await expect.poll(() => picture("p2")).toEqual({ img: null, guess: null });
  expect(state.problems).toEqual([]);
});

test("a quantity question goes to the take-off engineer and is answered on the quantities step", async ({ page, baseURL }) => {
  const lines = [
    { id: "q1", division: "finishes", description: "بلاط غرف النوم", unit: "م²", qty: 40, rates: { ...zero, materials: 50 } },
    { id: "q2", division: "finishes", description: "دهان الممرات", unit: "م²", qty: 25, rates: { ...zero, materials: 12 } },
  ];
  const id = await openPricing(page, baseURL, `استفسار الكمية ${Date.now()}`, lines);
  await expect(page.locator(".price-screen .queries")).toHaveCount(0);
  await page.locator('.price-table tr[data-line="q1"]').getByRole("button", { name: "بلاط غرف النوم" }).click();
  const editor = page.getByRole("dialog");
  const question = editor.getByRole("textbox", { name: "استفسار عن الكمية للحاصر" });
  await expect(question).toHaveAttribute("placeholder", "مثال: الكمية تبدو أقل من المخطط، راجع غرفة النوم ٢");
  await expect(editor.getByRole("button", { name: "أرسل للحاصر" })).toBeDisabled();
  await question.fill("الكمية تبدو أقل من المخطط، راجع غرفة النوم ٢");
  await editor.getByRole("button", { name: "أرسل للحاصر" }).click();
  await expect(page.locator(".price-screen .queries")).toHaveText("(استفسار واحد بانتظار الحاصر)");
  await expect.poll(async () => (await projectOf(page, id)).lines.find((l) => l.id === "q1")!.qtyQuery).toMatchObject({ text: "الكمية تبدو أقل من المخطط، راجع غرفة النوم ٢" });
  await page.keyboard.press("Escape");

  // The take-off engineer sees the question on the line and answers it.
  await page.locator(".stage-steps").getByRole("button", { name: /^الكميات/ }).click();
  const row = page.locator('.boq-editor tr[data-line="q1"]');
  await expect(row.locator(".badge.query")).toContainText("الكمية تبدو أقل من المخطط، راجع غرفة النوم ٢");
  await row.getByRole("button", { name: "تمّت الإجابة" }).click();
  await expect(row.locator(".badge.query")).toHaveCount(0);
  await page.locator(".stage-steps").getByRole("button", { name: /^التسعير/ }).click();
  await expect(page.locator(".price-table tr[data-line]")).toHaveCount(2);
  await expect(page.locator(".price-screen .queries")).toHaveCount(0);
  await expect.poll(async () => (await projectOf(page, id)).lines.find((l) => l.id === "q1")!.qtyQuery ?? null).toBeNull();
  expect(state.problems).toEqual([]);
});

test("matching again against the library after it grew: a lost connection is told, the next run suggests the item", async ({ page, baseURL }) => {
  const stamp = Date.now();
  const name = `مطابقة من جديد ${stamp}`;
  const described = `عزل مائي للأسطح بالرولات ${stamp}`;
  const id = await openPricing(page, baseURL, name, [{ id: "m1", division: "finishes", description: described, unit: "م²", qty: 120, rates: zero }]);
  const again = page.getByRole("button", { name: "أعد المطابقة (1)" });
  await expect(again).toBeEnabled();

  // A library item the line can be matched to, with a saved price.
  await openFromPalette(page, "مكتبة الأسعار");
  await page.getByRole("button", { name: "إضافة بند" }).click();
  const item = page.getByRole("dialog").first();
  await item.locator(".field", { hasText: "اسم البند" }).locator("input").fill(`عزل مائي رولات للأسطح ${stamp}`);
  await addSavedPrice(page, item, "45");
  await item.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);
  let libraryItem = { id: "" };
  await expect.poll(async () => (libraryItem = (await storedDb<{ items: { id: string; name: string }[] }>(page)).items.find((i) => i.name.includes(String(stamp))) ?? { id: "" }).id).not.toBe("");
  await page.getByRole("tab", { name }).click();

  // The connection drops: the message names the library and how many lines are left.
  await fake("uninject");
  await fake("inject", { path: "/api/desktop/v1/library/match", method: "POST", drop: true });
  await again.click();
  await expect(page.locator(".price-message")).toContainText("انقطع الاتصال قبل أن تكتمل المطابقة مع مكتبتك. البنود الباقية (1) تُطابَق حين يعود الاتصال.");
  expect((await projectOf(page, id)).lines[0].libMatch).toBeUndefined();

  // Back online: the service picks the item among those offered for the line.
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/library/match", method: "POST", status: 200, body: { items: [{ key: "m1", item: libraryItem.id, conf: "high", why: "" }] } });
  await again.click();
  await expect(page.locator(".price-message")).toContainText("طابق بند واحد بثقة عالية و0 بثقة أقل، وبقي 0 دون مطابقة.");
  const asked = (await fake("requests")) as { requests: { path: string; body?: string }[] };
  const body = JSON.parse(asked.requests.find((r) => r.path.endsWith("/library/match"))?.body ?? "{}") as { items: { key: string; candidates: { id: string }[] }[] };
  expect(body.items.map((i) => i.key)).toEqual(["m1"]);
  expect(body.items[0].candidates.map((c) => c.id)).toContain(libraryItem.id);
  await expect.poll(async () => (await projectOf(page, id)).lines[0].libMatch).toMatchObject({ item: libraryItem.id, conf: "high" });
  await expect(page.locator('.proposal-row[data-for="m1"]')).toContainText(`عزل مائي رولات للأسطح ${stamp}`);
  await fake("uninject");
  expect(state.problems).toEqual([]);
});

test("a market estimate made for another city is marked for review and estimated again for the project's city", async ({ page, baseURL }) => {
  const description = `زجاج سيكوريت 10 مم للواجهات ${Date.now()}`;
  const today = new Date().toISOString().slice(0, 10);
  const marketRef = { covers: "materials", low: 70, mid: 80, high: 90, date: today, city: "جدة", sources: 1, estimated: true, forDesc: description, note: "تقدير بالذكاء الاصطناعي · من التسعير" };
  const id = await openPricing(page, baseURL, `تقدير لمدينة أخرى ${Date.now()}`, [{ id: "r1", division: "finishes", description, unit: "م²", qty: 100, rates: zero, marketRef }]);
  const proposal = page.locator('.proposal-row[data-for="r1"]');
  await expect(proposal.locator(".badge.review")).toContainText("جدة");
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/market/estimate", method: "POST", status: 200, body: { items: [{ key: "r1", covers: "materials", low: 88, mid: 95, high: 102 }] } });
  await proposal.getByRole("button", { name: "أعد التقدير" }).click();
  await expect.poll(async () => (await projectOf(page, id)).lines[0].marketRef?.mid).toBe(95);
  const asked = (await fake("requests")) as { requests: { path: string; body?: string }[] };
  const body = JSON.parse(asked.requests.find((r) => r.path.endsWith("/market/estimate"))?.body ?? "{}") as { city: string; items: { key: string }[] };
  expect(body).toMatchObject({ city: "الرياض", items: [{ key: "r1" }] });
  await expect(proposal.locator(".badge.review")).not.toContainText("جدة");
  await fake("uninject");
  expect(state.problems).toEqual([]);
});
