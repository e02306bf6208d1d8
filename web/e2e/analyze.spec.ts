// The analyze screen through the real page and the test host: a DXF plan written by ezdxf and a real
// IFC model picked in the (scripted) file dialog are read on the page and their facts, quantities,
// review notes and facts sentence are shown before anything is sent.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { python, sharedFixtures } from "../src/plans/cad/testFixtures";
import { makePdf, text } from "../src/plans/testing/pdfFixtures";
import { layeredPlan } from "../src/takeoff/aiinputs/testPlans";
import { expect, test, testEndpoint } from "./fixtures";
import { openPage, storedDb } from "./helpers";
import { DXF_SCRIPT } from "./dxfPlans";
import { fake } from "./service";
import { openAnalyze, pickPdfPages, sentBodies } from "./analyzeSteps";



let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-analyze-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const fact = (page: import("@playwright/test").Page, label: string) =>
  page.getByTestId("an-facts").locator("tr", { has: page.locator("th", { hasText: new RegExp(`^${label}$`) }) }).locator("td");

test("a picked DXF plan shows its rooms, doors, windows and the facts sentence", async ({ page, baseURL }) => {
  const dxf = join(folder, "مسقط الشقة.dxf");
  execFileSync(python, ["-c", DXF_SCRIPT, dxf]);
  await openAnalyze(page, "تحليل الاختبار");

  await testEndpoint(baseURL, "dialogs", [[dxf]]);
  await page.getByTestId("an-pick").click();
  const panel = page.getByTestId("an-plan");
  await expect(panel).toBeVisible({ timeout: 30_000 });
  await expect(panel.getByRole("heading", { level: 2 })).toHaveText("حقائق المخطط: مسقط الشقة.dxf");
  await expect(fact(page, "الغرف")).toHaveText("4");
  await expect(fact(page, "مجموع مساحة الغرف")).toHaveText("76 م²");
  await expect(fact(page, "الأبواب")).toHaveText("3");
  await expect(fact(page, "النوافذ")).toHaveText("2");
  const rooms = page.getByTestId("an-rooms");
  for (const [name, area] of [["Bedroom", "20"], ["Kitchen", "12"], ["Living", "40"], ["Bath", "4"]]) {
    await expect(rooms.locator("tr", { hasText: name }).locator("td").nth(1)).toHaveText(area);
  }
  // The sentence names the counts in Arabic.
  const sentence = page.getByTestId("an-sentence");
  await expect(sentence).toContainText("3");
  await expect(sentence).toContainText(/باب|أبواب/);
  await expect(page.getByTestId("an-error")).toHaveCount(0);
  await expect(page.getByTestId("an-send")).toBeVisible();
  expect(problems).toEqual([]);
});

// The same plan with three tag bubbles drawn as door blocks and a legend that shows the door once.
const ASIDE_SCRIPT = DXF_SCRIPT.replace("doc.saveas(sys.argv[1])", `
tag = doc.blocks.new("DOOR-TAG")
tag.add_circle((0, 0), 300)
tag.add_attdef("NO", (0, 0), dxfattribs={"height": 200})
for i in range(3):
    msp.add_blockref("DOOR-TAG", (i * 1500 + 500, 600), dxfattribs={"layer": "A-DOOR"})
msp.add_text("LEGEND", dxfattribs={"layer": "A-TEXT", "height": 250}).set_placement((20000, 0))
msp.add_blockref("DOOR-90", (20500, -1000), dxfattribs={"layer": "A-DOOR"})
doc.saveas(sys.argv[1])
`);

test("door tag bubbles and a legend's door are left out of the door count, and the notes say so", async ({ page, baseURL }) => {
  const dxf = join(folder, "مسقط بعلامات.dxf");
  execFileSync(python, ["-c", ASIDE_SCRIPT, dxf]);
  await openAnalyze(page, "تحليل الاختبار");
  await testEndpoint(baseURL, "dialogs", [[dxf]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  await expect(fact(page, "الأبواب")).toHaveText("3");
  const notes = page.getByTestId("an-notes");
  await expect(notes).toContainText("فقاعات علامات: DOOR-TAG ×3");
  await expect(notes).toContainText("رموز في مفتاح الرموز: DOOR-90 ×1");
  expect(problems).toEqual([]);
});

test("a real IFC2x3 model shows its spaces, the measured element classes and the review notes", async ({ page, baseURL }) => {
  const ifc = join(sharedFixtures, "ifc", "duplex.ifc");
  await openAnalyze(page, "تحليل الاختبار");
  await testEndpoint(baseURL, "dialogs", [[ifc]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 60_000 });
  // The duplex holds 21 spaces with stored areas (the fixtures' README).
  await expect(page.getByTestId("an-rooms").locator("tbody tr")).not.toHaveCount(0);
  await expect(fact(page, "الغرف")).toHaveText(/^\d+$/);
  expect(Number(await fact(page, "الغرف").textContent())).toBeGreaterThan(0);
  const quantities = page.getByTestId("an-quantities");
  await expect(quantities.locator("tr[data-key=walls] td").first()).toHaveText("جدران");
  expect(Number(await quantities.locator("tr[data-key=walls] td").nth(1).textContent())).toBeGreaterThan(0);
  await expect(page.getByTestId("an-notes")).toContainText("فراغاً في الملف");
  // its finish floors lie on the slabs: a class of their own, and the notes say they are no slab concrete
  await expect(quantities.locator("tr[data-key=slab_finish] td").first()).toHaveText("طبقة رقيقة مطابقة لبلاطة (تشطيب أو نظافة)");
  await expect(quantities.locator("tr[data-key=slab_finish] td").nth(1)).toHaveText("14");
  await expect(quantities.locator("tr[data-key=slabs] td").nth(1)).toHaveText("7");
  await expect(page.getByTestId("an-notes")).toContainText("14 طبقة رقيقة على بلاطات أثخن منها");
  await expect(page.getByTestId("an-sentence")).not.toBeEmpty();
  expect(problems).toEqual([]);
});

test("an unsupported drawing type is refused with its guidance before anything is read", async ({ page, baseURL }) => {
  await openAnalyze(page, "تحليل الاختبار");
  const rvt = join(folder, "house.rvt");
  writeFileSync(rvt, "not a drawing");
  await testEndpoint(baseURL, "dialogs", [[rvt]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-error")).toHaveText("ملف Revit يُحوَّل أولاً إلى IFC");
  await expect(page.getByTestId("an-plan")).toHaveCount(0);
});

test("a read plan is sent with its facts sentence and city, reviewed, rated and accepted into the project as lines", async ({ page, baseURL }) => {
  const dxf = join(folder, "مسقط.dxf");
  execFileSync(python, ["-c", DXF_SCRIPT, dxf]);
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", {
    path: "/api/desktop/v1/analyze/dxf", method: "POST", status: 200,
    body: { manifest: { id: "an-e2e", provider: "openai", items: [
      { key: "p1", trade: "finishes", proposed: { description: "دهان حوائط داخلية", unit: "م²", qty: 182.5 }, basis: { kind: "dxf", confidence: 0.8 } },
      { key: "p2", proposed: { description: "أبواب خشب 90 سم", unit: "عدد", qty: 3 }, basis: { kind: "dxf" } },
      { key: "p3", zone: "الصالة", proposed: { description: "أرضيات بورسلين", unit: "م²", qty: null } },
    ] } },
  });
  await openAnalyze(page, "تحليل الاختبار");
  await testEndpoint(baseURL, "dialogs", [[dxf]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-plan")).toBeVisible({ timeout: 30_000 });
  const sentence = (await page.getByTestId("an-sentence").textContent())!;
  await page.getByTestId("an-send").click();

  const review = page.getByTestId("an-review");
  await expect(review).toBeVisible({ timeout: 30_000 });
  const table = page.getByTestId("an-review-table");
  await expect(table.locator("tbody tr")).toHaveCount(3);
  await expect(table.locator("tr[data-key=p1]").getByRole("textbox", { name: "الكمية" })).toHaveValue("182.5");
  await expect(table.locator("tr[data-key=p1]")).toContainText("ثقة 80٪");
  await expect(page.getByTestId("an-counters")).toHaveText("2 بند يحتاج قسماً · 1 بند بلا كمية");

  // What the service received: the plan-facts body with its sentence and no editor fields.
  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const sent = log.requests.find((r) => r.method === "POST" && r.path === "/api/desktop/v1/analyze/dxf")!;
  const body = JSON.parse(Buffer.from(sent.body!, "latin1").toString("utf8")) as { description: string; city: string; facts: { rooms: unknown[] }; source_name: string };
  expect(body.description).toBe(sentence);
  expect(body.source_name).toBe("مسقط.dxf");
  expect(body.facts.rooms).toHaveLength(4);
  expect(typeof body.city).toBe("string");

  // A thumbs up is sent as a rating with the run report.
  await page.getByTestId("an-rating").getByRole("button", { name: "نعم" }).click();
  await expect(page.getByTestId("an-rating")).toHaveText("شكراً، وصل تقييمك.");
  const after = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const rating = JSON.parse(Buffer.from(after.requests.find((r) => r.path === "/api/desktop/v1/feedback")!.body!, "latin1").toString("utf8"));
  expect(rating).toMatchObject({ screen: "analyze", rating: { value: "up", kind: "dxf", items: 3 } });
  expect(rating.message).toContain("الكميات دقيقة");

  // The hall's height typed in the room table is kept with the analysis.
  const hall = page.getByTestId("an-room-table").locator("tr[data-zone=الصالة]");
  await hall.getByRole("textbox", { name: "الصالة الارتفاع (م)" }).fill("3.1");
  await hall.getByRole("textbox", { name: "الصالة الارتفاع (م)" }).blur();
  // Leaving out the door row, the other two become lines of the project, which opens.
  await table.locator("tr[data-key=p2]").getByRole("checkbox", { name: "أدرج" }).uncheck();
  await page.getByTestId("an-accept").click();
  await expect(page.getByTestId("an-page")).toHaveCount(0);
  await expect(page.getByText("دهان حوائط داخلية").first()).toBeVisible();
  await expect(page.getByText("أرضيات بورسلين").first()).toBeVisible();
  await expect(page.getByText("أبواب خشب 90 سم")).toHaveCount(0);

  // The analysis is kept on the project and reopens with its rows as they were.
  await page.getByRole("button", { name: "أضف بنوداً" }).click();
  await page.getByRole("menuitem", { name: "حصر بالذكاء الاصطناعي من المخططات" }).click();
  // The plan picked on the analyze screen is among the recent files, beside the saved analysis.
  const recent = page.getByRole("region", { name: "ملفات التحليل الأخيرة" });
  await expect(recent.getByRole("button", { name: "مسقط.dxf", exact: true })).toBeVisible();
  const saved = recent.getByRole("listitem").filter({ hasText: "مسقط.dxf" });
  await saved.getByRole("button", { name: /^تحليل الاختبار/ }).first().click();
  const reopened = page.getByTestId("an-review-table");
  await expect(reopened.locator("tbody tr")).toHaveCount(3);
  await expect(reopened.locator("tr[data-key=p2]").getByRole("checkbox", { name: "أدرج" })).not.toBeChecked();
  await expect(reopened.locator("tr[data-key=p1]").getByRole("checkbox", { name: "أدرج" })).toBeChecked();
  await expect(page.getByTestId("an-room-table").locator("tr[data-zone=الصالة]").getByRole("textbox", { name: "الصالة الارتفاع (م)" })).toHaveValue("3.10");
  expect(problems).toEqual([]);
});

test("pages sent as images from this computer split a lone floor plan into four parts, read part by part", async ({ page, baseURL }) => {
  const pdf = join(folder, "مسقط الفيلا.pdf");
  const sheet = (title: string) => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(title, 650, 60, 16) });
  writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN"), sheet("SECTION A-A")]));
  await fake("uninject");
  await fake("clear-requests");
  const pages = await pickPdfPages(page, baseURL, "تحليل الاختبار", pdf, 2);
  await pages.getByRole("checkbox", { name: "صفحة 1" }).check();
  await pages.getByRole("checkbox", { name: "صفحة 2" }).uncheck();
  await page.getByRole("checkbox", { name: "أرسل الصفحات صوراً من هذا الجهاز" }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  // The service read four parts of the one page, each named by where it lies.
  const table = page.getByTestId("an-review-table");
  for (const [i, where] of ["top-right", "top-left", "bottom-right", "bottom-left"].entries()) {
    await expect(table.locator(`tr[data-key=fake-part-${i + 1}]`)).toContainText(`حصر صفحة 1 جزء ${i + 1} من 4 (${where})`);
  }
  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null; body_bytes: number }[] };
  const sent = log.requests.filter((r) => r.method === "POST" && r.path === "/api/desktop/v1/analyze/pdf");
  expect(sent).toHaveLength(1);
  expect(log.requests.some((r) => r.path === "/api/desktop/v1/analyze/takeoff")).toBe(false);

  // The missing-item search goes the way the run went: the page as images, with the rows as known items.
  const rows = await table.locator("tbody tr").count();
  await fake("clear-requests");
  await page.getByTestId("an-missing").click();
  await expect(table.locator("tr[data-key=fake-missing]")).toContainText("من البحث عن الناقص");
  await expect(table.locator("tbody tr")).toHaveCount(rows + 1);
  const [search, ...more] = await sentBodies("/analyze/pdf");
  expect(more).toHaveLength(0);
  expect(search!.pdf_file).toBeUndefined();
  expect((search!.images as string[]).length).toBe(4);
  expect((search!.known_items as { key: string }[]).map((k) => k.key)).toContain("fake-part-1");
  await expect(page.getByTestId("an-summary").locator("tbody tr").last()).toContainText("البحث عن الناقص");

  // The included rows that came back without a market price (the doors and the waterproofing, once the
  // parts are left out) are asked of the market estimate, and accepted priced.
  for (let i = 1; i <= 4; i++) await table.locator(`tr[data-key=fake-part-${i}]`).getByRole("checkbox", { name: "أدرج" }).uncheck();
  await fake("clear-requests");
  const market = page.getByTestId("an-market");
  await expect(market).toHaveText("سعر السوق للبنود دون سعر (2)");
  await market.click();
  await expect(table.locator("tr[data-key=fake-missing]").getByTestId("an-market-price")).toHaveText("سعر السوق الاسترشادي: 41 SAR");
  await expect(page.getByTestId("an-market")).toHaveCount(0);
  const [estimate] = await sentBodies("/market/estimate");
  const asked = (estimate!.items as { key: string }[]).map((i) => i.key);
  expect(asked.sort()).toEqual(["fake-2", "fake-missing"]);
  await expect(page.getByTestId("an-summary").locator("tbody tr").last()).toContainText("البحث عن سعر السوق");
  await page.getByTestId("an-accept").click();
  type Line = { description: string; rates: { subcontract: number } };
  await expect.poll(async () => (await storedDb<{ projects: { lines: Line[] }[] }>(page)).projects
    .flatMap((p) => p.lines).find((l) => l.description === "عزل مائي للحمامات")?.rates.subcontract, { timeout: 10_000 }).toBe(41);
  expect(problems).toEqual([]);
});

test("a PDF drawing set is cut into stages, sent as one take-off job of the chosen pages, followed and reviewed", async ({ page, baseURL }) => {
  const pdf = join(folder, "لوحات الفيلا.pdf");
  const sheet = (title: string) => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(title, 650, 60, 16) + text("SCALE 1:100", 650, 40, 10) });
  writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN"), sheet("FIRST FLOOR PLAN"), sheet("DOOR SCHEDULE"), sheet("SECTION A-A")]));
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff", method: "POST", status: 200, body: { job: { id: "e2e-job", status: "queued" } } });
  await fake("inject", {
    path: "/api/desktop/v1/analyze/takeoff/e2e-job", method: "GET", status: 200, times: 5,
    body: { job: { id: "e2e-job", status: "done", stages: [{ n: 1, label: "جداول", status: "done", pages: [3] }, { n: 2, label: "الأرضي", status: "done", pages: [1] }] },
      manifest: { id: "tk-e2e", provider: "openai", items: [
        { key: "k1", stage: 2, trade: "finishes", proposed: { description: "بلاط أرضيات الدور الأرضي", unit: "م²", qty: 96, source_sheet: { page: 1 } }, basis: { kind: "pdf-vector", confidence: 0.9 } },
      ] } },
  });
  // The company's own wording of a standard item, learnt earlier from an edited line, goes with the job as a hint.
  await page.evaluate(async () => {
    const db = JSON.parse((await window.__BRS_IPC__!.invoke("db_load", {})) as string);
    db.settings.descMap = { ...(db.settings.descMap ?? {}), "بلاط أرضيات": "أرضيات بورسلين 60×60 درجة أولى" };
    await window.__BRS_IPC__!.invoke("db_save", { json: JSON.stringify(db) });
  });
  await page.reload();
  await page.waitForFunction(() => window.__BRS_READY__ === true);
  const pages = await pickPdfPages(page, baseURL, "تحليل الاختبار", pdf, 4);
  // Only the two floor plans: the unchosen door schedule goes first as its own stage.
  for (const n of [1, 2, 3, 4]) {
    const box = pages.getByRole("checkbox", { name: `صفحة ${n}` });
    if (n <= 2) await box.check(); else await box.uncheck();
  }
  await expect(page.getByTestId("an-stages")).toHaveText("3 مراحل: جداول الأبواب والنوافذ، الدور الأرضي، الدور الأول");
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  await expect(page.getByTestId("an-review-table").locator("tr[data-key=k1]").getByRole("textbox", { name: "الكمية" })).toHaveValue("96");
  const summary = page.getByTestId("an-summary");
  await expect(summary).toContainText("اكتملت كل المراحل");
  await expect(summary.locator("tbody tr")).toHaveCount(2);
  await expect(summary.locator("tbody tr").first()).toContainText("جداول");

  // The job carried the chosen pages and the schedule, renumbered within the subset.
  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const start = log.requests.find((r) => r.method === "POST" && r.path === "/api/desktop/v1/analyze/takeoff")!;
  const body = JSON.parse(Buffer.from(start.body!, "latin1").toString("utf8")) as {
    pdf_file: { name: string; data: string; pages: number }; stages: { pages: number[]; schedule: boolean }[]; image_sheets: { page: number }[];
    company_hints?: { wordings: { standard: string; own: string }[] };
  };
  expect(body.company_hints?.wordings).toContainEqual({ standard: "بلاط أرضيات", own: "أرضيات بورسلين 60×60 درجة أولى" });
  expect(body.pdf_file).toMatchObject({ name: "لوحات الفيلا.pdf", pages: 3 });
  expect(body.stages.map((s) => [s.pages, s.schedule])).toEqual([[[3], true], [[1], false], [[2], false]]);
  const subset = join(folder, "subset.pdf");
  writeFileSync(subset, Buffer.from(body.pdf_file.data, "base64"));
  expect(execFileSync("qpdf", ["--show-npages", subset], { encoding: "utf8" }).trim()).toBe("3");
  expect(readFileSync(subset).subarray(0, 5).toString()).toBe("%PDF-");

  // The missing-item search sends the rows found as known items and adds only what is new.
  await fake("inject", { path: "/api/desktop/v1/analyze/pdf", method: "POST", status: 200, body: { manifest: { items: [
    { key: "m0", proposed: { description: "بلاط أرضيات الدور الأرضي", unit: "م²", qty: 96 } },
    { key: "m1", proposed: { description: "عزل مائي للحمامات", unit: "م²", qty: 18 } },
  ] } } });
  await page.getByTestId("an-missing").click();
  await expect(page.getByTestId("an-review-table").locator("tr[data-key=m1]")).toContainText("من البحث عن الناقص");
  await expect(page.getByTestId("an-review-table").locator("tbody tr")).toHaveCount(2);
  const again = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const search = JSON.parse(Buffer.from(again.requests.find((r) => r.path === "/api/desktop/v1/analyze/pdf")!.body!, "latin1").toString("utf8")) as
    { async: boolean; known_items: { key: string; description: string }[]; pdf_file: { pages: number } };
  expect(search).toMatchObject({ async: true, pdf_file: { pages: 2 }, known_items: [{ key: "k1", description: "بلاط أرضيات الدور الأرضي" }] });
  expect(problems).toEqual([]);
});

test("a take-off job cancelled after some items arrived keeps them for the review and says so", async ({ page, baseURL }) => {
  const pdf = join(folder, "لوحة واحدة.pdf");
  writeFileSync(pdf, await makePdf([{ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text("GROUND FLOOR PLAN", 650, 60, 16) }]));
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff", method: "POST", status: 200, body: { job: { id: "e2e-cancel", status: "queued" } } });
  await fake("inject", {
    path: "/api/desktop/v1/analyze/takeoff/e2e-cancel", method: "GET", status: 200, times: 50,
    body: { job: { id: "e2e-cancel", status: "running", stages: [{ n: 1, label: "الأرضي", status: "running", pages: [1] }] },
      manifest: { id: "tk-cancel", provider: "openai", items: [{ key: "c1", trade: "finishes", proposed: { description: "بلاط أرضيات المجلس", unit: "م²", qty: 30 }, basis: { kind: "pdf" } }] } },
  });
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff/e2e-cancel/cancel", method: "POST", status: 200, body: { job_id: "e2e-cancel", status: "cancelled" } });
  await openAnalyze(page, "تحليل الاختبار");
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-pages").locator("tbody tr")).toHaveCount(1, { timeout: 30_000 });
  await page.getByTestId("an-takeoff").click();
  // Cancelled once the job's status has shown its first item.
  await expect(page.getByTestId("an-running")).toContainText("حتى الآن", { timeout: 30_000 });
  await page.getByTestId("an-running").getByRole("button", { name: "إلغاء" }).click();
  await expect(page.getByTestId("an-run-note")).toHaveText("أُلغي الحصر، واحتُفظ بالبنود التي وصلت قبل الإلغاء (1).", { timeout: 30_000 });
  await expect(page.getByTestId("an-review-table").locator("tr[data-key=c1]")).toContainText("بلاط أرضيات المجلس");
  expect(await sentBodies("/analyze/takeoff/e2e-cancel/cancel")).toHaveLength(1);
  expect(problems).toEqual([]);
});

test("a job with a stopped stage names it with its failure, and its re-run keeps what was read and adds the rest", async ({ page, baseURL }) => {
  test.setTimeout(90_000);
  const pdf = join(folder, "دوران.pdf");
  const sheet = (title: string) => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(title, 650, 60, 16) });
  writeFileSync(pdf, await makePdf([sheet("GROUND FLOOR PLAN"), sheet("FIRST FLOOR PLAN")]));
  const stages = (second: string, error?: unknown) => [
    { n: 1, label: "الأرضي", status: "done", pages: [1] }, { n: 2, label: "الأول", status: second, pages: [2], ...(error ? { error } : {}) },
  ];
  const item = (key: string, description: string) => ({ key, trade: "finishes", proposed: { description, unit: "م²", qty: 50 }, basis: { kind: "pdf" } });
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff", method: "POST", status: 200, body: { job: { id: "e2e-retry", status: "queued" } } });
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff/e2e-retry", method: "GET", status: 200, body: {
    job: { id: "e2e-retry", status: "failed", stages: stages("failed", { code: "busy", message: "الخدمة مشغولة الآن." }) },
    manifest: { id: "tk-retry", provider: "openai", items: [item("g1", "بلاط الدور الأرضي")] } } });
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff/e2e-retry/retry", method: "POST", status: 200, body: { job_id: "e2e-retry", status: "queued" } });
  await fake("inject", { path: "/api/desktop/v1/analyze/takeoff/e2e-retry", method: "GET", status: 200, body: {
    job: { id: "e2e-retry", status: "done", stages: stages("done") },
    manifest: { id: "tk-retry", provider: "openai", items: [item("g1", "بلاط الدور الأرضي"), item("f1", "بلاط الدور الأول")] } } });
  const pages = await pickPdfPages(page, baseURL, "تحليل الاختبار", pdf, 2);
  for (const n of [1, 2]) await pages.getByRole("checkbox", { name: `صفحة ${n}` }).check();
  await page.getByTestId("an-takeoff").click();
  await expect(page.getByTestId("an-run-note")).toHaveText("اكتملت 1 من 2 مرحلة، وتوقفت المرحلة 2: الخدمة مشغولة الآن.", { timeout: 30_000 });
  await expect(page.getByTestId("an-summary")).toContainText("لم تكتمل كل المراحل");
  await page.getByRole("button", { name: "أعد المراحل المتوقفة (1)" }).click();
  const table = page.getByTestId("an-review-table");
  await expect(table.locator("tr[data-key=f1]")).toContainText("بلاط الدور الأول", { timeout: 30_000 });
  await expect(table.locator("tr[data-key=g1]")).toContainText("بلاط الدور الأرضي");
  await expect(page.getByTestId("an-summary")).toContainText("اكتملت كل المراحل");
  expect(await sentBodies("/analyze/takeoff/e2e-retry/retry")).toHaveLength(1);
  expect(problems).toEqual([]);
});

test("the start screen's drawings tile assembles two PDFs and a photo into one take-off job with the chosen focus, and its rows are reviewed", async ({ page, baseURL }) => {
  const sheet = (title: string) => ({ content: "2 w 100 100 m 900 100 l 900 700 l 100 700 l h S " + text(title, 650, 60, 16) + text("SCALE 1:100", 650, 40, 10) });
  const villa = join(folder, "لوحات الفيلا.pdf");
  const annex = join(folder, "الملحق.pdf");
  writeFileSync(villa, await makePdf([sheet("GROUND FLOOR PLAN"), sheet("FIRST FLOOR PLAN")]));
  // The annex is a layered drawing: its chairs and doors are counted on the page and go with the job.
  writeFileSync(annex, await layeredPlan(text("ANNEX FLOOR PLAN", 350, 30, 16)));
  const photo = join(folder, "صورة الموقع.png");
  writeFileSync(photo, Buffer.from(PNG, "base64"));
  // No injection: the stand-in's own job and result.
  await fake("uninject");
  await fake("clear-requests");
  await openAnalyze(page, "تحليل الاختبار", true);

  const start = page.getByTestId("ai-start");
  await expect(start).toBeVisible();
  await start.getByRole("checkbox", { name: "الدهانات" }).check();
  await start.getByLabel("ملاحظة للحصر").fill("الأرضيات   بالمتر\tالمربع");
  await start.getByLabel("مدينة المشروع (لتقدير سعر السوق المحلي الاسترشادي)").fill("جدة");
  await testEndpoint(baseURL, "dialogs", [[villa, annex, photo]]);
  await start.getByTestId("ai-tile-pdf").click();

  // One set of four pages, each with the file it came from.
  const pages = page.getByTestId("an-pages");
  await expect(pages.locator("tbody tr")).toHaveCount(4, { timeout: 30_000 });
  await expect(pages.getByTestId("an-page-source")).toHaveText(["لوحات الفيلا.pdf · صفحة 1", "لوحات الفيلا.pdf · صفحة 2", "الملحق.pdf · صفحة 1", "صورة الموقع.png · صفحة 1"]);
  // The set of several sheets is warned of before sending.
  await expect(page.getByTestId("an-warnings")).toContainText("الملف فيه 4 لوحات");
  await expect(page.getByTestId("an-census")).toContainText("A-FURN");
  for (const n of [1, 2, 3, 4]) await pages.getByRole("checkbox", { name: `صفحة ${n}` }).check();
  await page.getByTestId("an-takeoff").click();

  const table = page.getByTestId("an-review-table");
  await expect(page.getByTestId("an-review")).toBeVisible({ timeout: 30_000 });
  await expect(table.locator("tr[data-key=fake-1]")).toContainText("دهان جدران داخلية");
  await expect(table.locator("tr[data-key=fake-2]").getByRole("textbox", { name: "الكمية" })).toHaveValue("6");

  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const sent = log.requests.find((r) => r.method === "POST" && r.path === "/api/desktop/v1/analyze/takeoff")!;
  const body = JSON.parse(Buffer.from(sent.body!, "latin1").toString("utf8")) as {
    pdf_file: { name: string; data: string; pages: number }; source_name: string; city: string; focus: { categories: string[]; note: string }; image_sheets: { page: number; title: string }[];
    deep: { layered: boolean; pages: { page: number; doors: number }[]; types: { id: string; layer: string; count: number; sample: { page: number } }[] };
  };
  expect(body.pdf_file).toMatchObject({ name: "لوحات الفيلا + الملحق + صورة الموقع.pdf", pages: 4 });
  expect(body.source_name).toBe("لوحات الفيلا.pdf، الملحق.pdf، صورة الموقع.png");
  expect(body.focus).toEqual({ categories: ["paint"], note: "الأرضيات بالمتر المربع" });
  expect(body.city).toBe("جدة");
  expect(body.deep.layered).toBe(true);
  expect(body.deep.types.map((t) => [t.id, t.layer, t.count, t.sample.page])).toEqual([["A", "A-FURN", 3, 3]]);
  expect(body.deep.pages.map((p) => [p.page, p.doors])).toEqual([[1, 0], [2, 0], [3, 2]]);
  expect(body.image_sheets.map((s) => [s.page, s.title])).toEqual([[1, "GROUND FLOOR PLAN"], [2, "FIRST FLOOR PLAN"], [3, "ANNEX FLOOR PLAN"], [4, ""]]);
  // The PDF received holds the files' pages in order, the photo last, read back by independent tools.
  const one = join(folder, "sent.pdf");
  writeFileSync(one, Buffer.from(body.pdf_file.data, "base64"));
  expect(execFileSync("qpdf", ["--show-npages", one], { encoding: "utf8" }).trim()).toBe("4");
  const words = execFileSync("pdftotext", ["-layout", one, "-"], { encoding: "utf8" }).split("\f").map((p) => p.match(/[A-Z]+ FLOOR PLAN/)?.[0]);
  expect(words.slice(0, 4)).toEqual(["GROUND FLOOR PLAN", "FIRST FLOOR PLAN", "ANNEX FLOOR PLAN", undefined]);
  expect(execFileSync("pdfimages", ["-list", one], { encoding: "utf8" })).toMatch(/^\s*4\s+0\s+image\s+1\s+1\s/m);
  expect(problems).toEqual([]);
});

const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

test("two picked images are reduced for upload and sent together with their names", async ({ page, baseURL }) => {
  const files = ["صالة.png", "مطبخ.png"].map((n) => join(folder, n));
  for (const f of files) writeFileSync(f, Buffer.from(PNG, "base64"));
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/analyze/image", method: "POST", status: 200,
    body: { manifest: { items: [{ key: "i1", proposed: { description: "دهان جدران الصالة", unit: "م²", qty: 40 }, evidence: "inferred" }] } } });
  await openAnalyze(page, "تحليل الاختبار");
  await testEndpoint(baseURL, "dialogs", [files]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-images")).toContainText("صالة.png");
  await page.getByTestId("an-send").click();
  const row = page.getByTestId("an-review-table").locator("tr[data-key=i1]");
  await expect(row).toContainText("تقدير ذكاء اصطناعي", { timeout: 30_000 });
  await expect(row).toContainText("ثقة 50٪");
  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const body = JSON.parse(Buffer.from(log.requests.find((r) => r.path === "/api/desktop/v1/analyze/image")!.body!, "latin1").toString("utf8")) as
    { images: string[]; source_name: string; description: string };
  expect(body.images).toHaveLength(2);
  expect(body.images.every((i) => i.startsWith("data:image/jpeg;base64,"))).toBe(true);
  expect(body).toMatchObject({ source_name: "صالة.png، مطبخ.png", description: "" });
  expect(problems).toEqual([]);
});

const XLSX_SCRIPT = `
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["الوصف", "الوحدة", "الكمية"])
ws.append(["حفر أساسات", "م³", 120])
ws.append(["خرسانة عادية نظافة", "م³", 14.5])
ws.append(["دهان حوائط", "م²", 800])
wb.save(sys.argv[1])
`;

test("a client's bill is sent for analysis and its answer accepted into the project", async ({ page, baseURL }) => {
  const xlsx = join(folder, "جدول العميل.xlsx");
  execFileSync(python, ["-c", XLSX_SCRIPT, xlsx]);
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/analyze/boq", method: "POST", status: 200, body: { manifest: { id: "boq-e2e", items: [
    { key: "r1", trade: "structural", proposed: { description: "حفر أساسات", unit: "م³", qty: 120 }, basis: { kind: "boq" } },
    { key: "r2", trade: "structural", proposed: { description: "خرسانة عادية نظافة", unit: "م³", qty: 14.5 }, basis: { kind: "boq" } },
    { key: "r3", trade: "finishes", proposed: { description: "دهان حوائط", unit: "م²", qty: 800 }, basis: { kind: "boq" } },
  ] } } });
  await openAnalyze(page, "تحليل الاختبار");
  await testEndpoint(baseURL, "dialogs", [[xlsx]]);
  await page.getByTestId("an-pick").click();
  await expect(page.getByTestId("an-boq")).toContainText("في الجدول 3 بنود.", { timeout: 30_000 });
  await page.getByTestId("an-send").click();
  await expect(page.getByTestId("an-review-table").locator("tbody tr")).toHaveCount(3, { timeout: 30_000 });
  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const body = JSON.parse(Buffer.from(log.requests.find((r) => r.path === "/api/desktop/v1/analyze/boq")!.body!, "latin1").toString("utf8")) as
    { rows: { description: string; unit: string; quantity: number | null }[]; source_name: string };
  expect(body.source_name).toBe("جدول العميل.xlsx");
  expect(body.rows.map((r) => [r.description, r.unit, r.quantity])).toEqual([["حفر أساسات", "م³", 120], ["خرسانة عادية نظافة", "م³", 14.5], ["دهان حوائط", "م²", 800]]);
  await page.getByTestId("an-accept").click();
  await expect(page.getByTestId("an-page")).toHaveCount(0);
  await expect(page.getByText("خرسانة عادية نظافة").first()).toBeVisible();
  expect(problems).toEqual([]);
});

test("in bill mode a PDF table is read by the AI with each page's text as a hint, and its items become the bill", async ({ page, baseURL }) => {
  const pdf = join(folder, "جدول.pdf");
  writeFileSync(pdf, await makePdf([{ content: text("BILL OF QUANTITIES 1 EXCAVATION m3 120", 100, 700) }, { content: text("SCANNED", 100, 700) }]));
  await fake("uninject");
  await fake("clear-requests");
  await fake("inject", { path: "/api/desktop/v1/boq/read", method: "POST", status: 200, body: { job: { id: "e2e-boq", status: "queued" } } });
  await fake("inject", { path: "/api/desktop/v1/boq/read/e2e-boq", method: "GET", status: 200, times: 3, body: {
    job: { status: "done", pages: 2, done_pages: 2 },
    rows: [
      { page: 1, kind: "heading", description: "أعمال الحفر" },
      { page: 1, kind: "item", code: "1.1", description: "حفر أساسات", unit: "م³", qty: 120 },
      { page: 1, kind: "item", code: "1.2", description: "ردم", unit: "م³", qty: 40, cols: { "ملاحظة": "بتربة نظيفة" } },
    ],
    warnings: [{ page: 2, code: "unreadable", message: "صفحة ممسوحة" }],
  } });
  await openAnalyze(page, "تحليل الاختبار");
  await page.getByTestId("an-bill-mode").check();
  await testEndpoint(baseURL, "dialogs", [[pdf]]);
  await page.getByTestId("an-pick").click();
  const boq = page.getByTestId("an-boq");
  await expect(boq).toContainText("في الجدول بندان.", { timeout: 30_000 });
  await expect(boq).toContainText("صفحات لم تُقرأ: 2");
  const log = (await fake("requests")) as { requests: { method: string; path: string; body: string | null }[] };
  const start = JSON.parse(Buffer.from(log.requests.find((r) => r.method === "POST" && r.path === "/api/desktop/v1/boq/read")!.body!, "latin1").toString("utf8")) as
    { pdf_file: { name: string; pages: number }; lang: string; source_name: string; text_hint: Record<string, string> };
  expect(start).toMatchObject({ pdf_file: { name: "جدول.pdf", pages: 2 }, lang: "ar", source_name: "جدول.pdf" });
  expect(Object.keys(start.text_hint)).toEqual(["1", "2"]);
  expect(start.text_hint["1"]).toContain("EXCAVATION");
  expect(problems).toEqual([]);
});
