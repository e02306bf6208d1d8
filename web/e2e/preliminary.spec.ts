// A project made by a quick m² estimate: its preliminary PDF with the range of the estimate; once priced, the
// preliminary panel compares the priced total with the estimate and stores the priced rate per m² for the next
// quick estimate of that type and level.
import { expect, test, testEndpoint } from "./fixtures";
import { openPage, storedDb } from "./helpers";

let errors: string[] = [];
test.beforeEach(async ({ page }) => {
  errors = await openPage(page);
});

const number = (text: string) => Number(text.replace(/,/g, ""));

test("a quick estimate's preliminary PDF, and its priced rate per m² stored for the next quick estimate", async ({ page, baseURL }) => {
  await page.getByRole("button", { name: /تقدير سريع بالمتر المربع/ }).click();
  const quick = page.getByRole("dialog");
  const type = await quick.getByLabel("النوع").inputValue();
  const level = await quick.getByLabel("المستوى").inputValue();
  await quick.getByLabel("المساحة (م²)").fill("200");
  await quick.getByLabel("السعر للمتر المربع").fill("1000");
  await quick.getByRole("button", { name: "أنشئ المشروع من التقدير" }).click();
  const panel = page.getByRole("region", { name: "تقدير مبدئي" });
  await expect(panel).toContainText("200 م² × 1,000.00 = 200,000.00");

  // The preliminary PDF: portrait, named after the project, with the range ±10 % and its VAT.
  const sent: { html: string; landscape: boolean }[] = [];
  await page.route("**/ipc/save_pdf_html", async (route) => {
    sent.push(JSON.parse(route.request().postData() ?? "{}") as { html: string; landscape: boolean });
    await route.fulfill({ status: 200, contentType: "application/json", body: "null" });
  });
  const name = (await page.getByRole("tab", { selected: true }).innerText()).split("\n")[0].trim();
  expect(name).toContain("200 م²");
  await testEndpoint(baseURL, "dialogs", [`/tmp/عرض سعر مبدئي - ${name}.pdf`]);
  await panel.getByRole("button", { name: "عرض سعر مبدئي PDF" }).click();
  await expect.poll(() => sent.length).toBe(1);
  expect(sent[0].landscape).toBe(false);
  for (const text of ["نوع المبنى", "900.00", "1,100.00", "180,000.00", "220,000.00", "ضريبة القيمة المضافة"]) expect(sent[0].html).toContain(text);
  const asked = ((await testEndpoint(baseURL, "state")) as { dialogs: unknown[] }).dialogs;
  expect(asked.at(-1)).toMatchObject({ kind: "save", defaultName: `عرض سعر مبدئي - ${name}.pdf` });
  await page.unroute("**/ipc/save_pdf_html");

  // Its single line is priced on the pricing step: the panel compares the priced total with the estimate.
  const steps = page.locator(".stage-steps");
  if (await steps.getByRole("button", { name: /^التسعير/ }).isEnabled()) await steps.getByRole("button", { name: /^التسعير/ }).click();
  const cost = page.locator(".price-table tr[data-line]").first().getByRole("textbox", { name: "التكلفة المباشرة للوحدة" });
  const compare = panel.locator('[data-part="compare"]');
  // Priced as estimated: the rate stored when it was typed is the priced one, so nothing is offered.
  await expect(compare).toContainText("الإجمالي المسعّر 200,000.00 (1,000.00 للمتر)، والفرق عن التقدير +0.0٪");
  await expect(compare.getByRole("button")).toHaveCount(0);
  // The line's cost is lowered: the priced total falls below the estimate.
  await cost.fill("700");
  await cost.press("Enter");
  await expect(compare).toContainText("والفرق عن التقدير −");
  await expect(compare).toHaveClass("warn");
  const [, total, perM2] = /الإجمالي المسعّر ([\d,.]+) \(([\d,.]+) للمتر\)/.exec((await compare.textContent())!)!;
  expect(number(perM2)).toBeCloseTo(number(total) / 200, 2);

  // Stored, rounded to cents; the offer goes once the stored rate is the priced one.
  await compare.getByRole("button", { name: "حدّث سعر المتر للتقدير السريع" }).click();
  const told = page.getByRole("dialog");
  await expect(told).toContainText(`إلى ${perM2}. يُستخدم في التقدير السريع القادم.`);
  await told.getByRole("button").last().click();
  await expect.poll(async () => ((await storedDb<{ settings: { m2Rates?: Record<string, number> } }>(page)).settings.m2Rates ?? {})[`${type}|${level}`]).toBe(number(perM2));
  await expect(compare.getByRole("button", { name: "حدّث سعر المتر للتقدير السريع" })).toHaveCount(0);

  // The next quick estimate of that type and level starts from it.
  await page.getByRole("tab", { name: "الرئيسية" }).click();
  await page.getByRole("button", { name: /تقدير سريع بالمتر المربع/ }).click();
  await expect(page.getByRole("dialog").getByLabel("السعر للمتر المربع")).toHaveValue(String(number(perM2)));
  expect(errors).toEqual([]);
});
