// The package editor through the real page and the native export writer: a trade split into supply and
// installation packages, a scope note written on one, the packages' order changed, a copy set to compete
// with its original, and the requests exported without the cover sheets. The workbooks on disk are
// read back with openpyxl.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { CONCRETE_AND_CABLES, withUnplacedRow } from "../src/tender/testing/sampleBill";
import { python } from "../src/boq/fixtures/generated";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, splitCsvBill } from "./helpers";
import { exportRequests, newContractorOn, readBook } from "./tenderSteps";

const CSV = CONCRETE_AND_CABLES.join("\n");

// The sheet names, then the information rows above the header as "label=value".
const READ = [
  "import sys,openpyxl",
  "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.worksheets[0]",
  "print('|'.join(wb.sheetnames))",
  "vals=[[c for c in r if c is not None] for r in ws.iter_rows(values_only=True)]",
  "print('|'.join(f'{r[0]}={r[1]}' for r in vals if len(r)==2 and isinstance(r[0],str)))",
].join("\n");

const run = eachTestWithFolder("brs-e2e-packages-");

test("packages are split, noted and reordered in the editor, and the requests go out with the note and without the cover", async ({ page, baseURL }) => {
  await splitCsvBill(page, baseURL, run.folder, CSV);

  const split = page.getByTestId("tender-split");
  await split.getByRole("checkbox", { name: "خيارات متقدمة" }).check();
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  await split.getByRole("tab", { name: /^الحزم/ }).click();
  const tab = split.getByTestId("split-packages");
  await tab.getByRole("combobox", { name: /قسّم حرفة إلى توريد وتركيب/ }).selectOption({ label: "الخرسانة" });
  const listed = tab.getByTestId("split-package");
  await expect(listed).toHaveCount(2);
  await expect(listed.nth(0)).toContainText("P-01 الخرسانة - توريد");
  await expect(listed.nth(1)).toContainText("P-02 الخرسانة - تركيب");

  // A scope note on the installation package.
  await listed.nth(1).getByRole("button", { name: "عدّل" }).click();
  const editor = tab.getByTestId("package-editor");
  await editor.getByRole("textbox", { name: "ملاحظة النطاق" }).fill("الشدات والسقالات على المقاول");
  await editor.getByRole("button", { name: "احفظ الحزمة" }).click();
  await expect(tab.getByRole("status")).toContainText("حُفظت الحزمة P-02 الخرسانة - تركيب");

  // Moved ahead of the supply package; the first cannot go further up nor the last further down.
  await tab.getByRole("button", { name: "قدّم P-02 الخرسانة - تركيب" }).click();
  await expect(listed.nth(0)).toContainText("P-02 الخرسانة - تركيب");
  await expect(listed.nth(1)).toContainText("P-01 الخرسانة - توريد");
  await expect(tab.getByRole("button", { name: "قدّم P-02 الخرسانة - تركيب" })).toBeDisabled();
  await expect(tab.getByRole("button", { name: "أخّر P-01 الخرسانة - توريد" })).toBeDisabled();
  // The order and the note are kept in the tender: the editor reopens with the note.
  await listed.nth(0).getByRole("button", { name: "عدّل" }).click();
  await expect(editor.getByRole("textbox", { name: "ملاحظة النطاق" })).toHaveValue("الشدات والسقالات على المقاول");
  await editor.getByRole("button", { name: "إلغاء" }).click();

  // A copy of the supply package competes with it: declared in the editor, the two are no overlap.
  await listed.nth(1).getByRole("button", { name: "انسخ" }).click();
  await expect(listed).toHaveCount(3);
  await expect(listed.nth(2)).toContainText("P-03 الخرسانة - توريد (نسخة)");
  await listed.nth(2).getByRole("button", { name: "عدّل" }).click();
  await editor.getByRole("combobox", { name: "تسعّر البنود نفسها للمقارنة" }).selectOption({ label: "P-01 الخرسانة - توريد" });
  await expect(editor).toContainText("ستنضم أيضاً إلى: P-01 الخرسانة - توريد");
  await editor.getByRole("button", { name: "احفظ الحزمة" }).click();
  await expect(listed.nth(1)).toContainText("تسعّر البنود نفسها للمقارنة");
  await expect(listed.nth(2)).toContainText("تسعّر البنود نفسها للمقارنة");

  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await split.getByRole("checkbox", { name: "أضف ورقة الغلاف وورقتي الانحرافات والمستندات" }).uncheck();
  const { out, files } = await exportRequests(split, baseURL, run.folder);
  const install = files.find((f) => /\/P-02[^/]*\/[^/]+\.xlsx$/.test(f))!;
  const supply = files.find((f) => /\/P-01[^/]*\/[^/]+\.xlsx$/.test(f))!;
  expect(install).toBeTruthy();
  expect(supply).toBeTruthy();
  const [sheets, info] = readBook(READ, join(out, install));
  expect(sheets).toBe("طلب عرض سعر");
  expect(info.split("|")).toEqual(expect.arrayContaining(["الحزمة=P-02 - الخرسانة - تركيب", "ملاحظة النطاق=الشدات والسقالات على المقاول"]));
  const [, supplyInfo] = readBook(READ, join(out, supply));
  expect(supplyInfo).not.toContain("ملاحظة النطاق");

  expect(run.problems).toEqual([]);
});

// Two villas under their own headings, each with its concrete, and a row nobody can place.
const VILLAS = [
  "م,الوصف,الوحدة,الكمية",
  "1,فيلا 1,,",
  "1.1,خرسانة مسلحة للقواعد,م3,40",
  "1.2,خرسانة مسلحة للأعمدة,م3,12",
  "2,فيلا 2,,",
  "2.1,خرسانة مسلحة للقواعد,م3,30",
  "3,أعمال متنوعة,,",
  "3.1,بند غامض,عدد,4",
].join("\n");

test("the items table shows the headings: a heading given a trade is followed by its rows, and choosing one selects its rows", async ({ page, baseURL }) => {
  await splitCsvBill(page, baseURL, run.folder, VILLAS);
  const split = page.getByTestId("tender-split");
  await split.getByRole("checkbox", { name: "خيارات متقدمة" }).check();
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  const items = split.getByTestId("split-items");
  await expect(items.getByTestId("split-item-head")).toHaveCount(3);
  const odd = items.getByTestId("split-item").filter({ hasText: "بند غامض" });
  await expect(odd).toContainText("غير مسند");
  await expect(odd).not.toContainText("يتبع العنوان");

  await items.getByRole("combobox", { name: "حرفة العنوان «3 أعمال متنوعة»" }).selectOption({ label: "الأعمال الكهربائية" });
  await expect(odd).toContainText("الأعمال الكهربائية");
  await expect(odd).toContainText("يتبع العنوان");
  await expect(items.getByTestId("split-item").filter({ hasText: "للأعمدة" })).not.toContainText("يتبع العنوان");
  // Undone and redone from the keyboard once the focus has left the chooser.
  await items.getByTestId("split-item-head").filter({ hasText: "3 أعمال متنوعة" }).locator("th").click();
  await page.keyboard.press("Control+z");
  await expect(odd).not.toContainText("يتبع العنوان");
  await page.keyboard.press("Control+y");
  await expect(odd).toContainText("يتبع العنوان");

  // Choosing a heading selects the rows under it, and a bulk change takes them all.
  await items.getByRole("checkbox", { name: "حدّد العنوان «1 فيلا 1»" }).check();
  await expect(items.getByRole("checkbox", { name: "1.1 خرسانة مسلحة للقواعد" })).toBeChecked();
  await expect(items.getByRole("checkbox", { name: "1.2 خرسانة مسلحة للأعمدة" })).toBeChecked();
  await expect(items.getByRole("checkbox", { name: "2.1 خرسانة مسلحة للقواعد" })).not.toBeChecked();
  await items.getByRole("combobox", { name: "طبيعة البند" }).selectOption("s");
  await expect(items.getByRole("status")).toHaveText("عُدّلت حزم بندان. للتراجع اضغط Ctrl+Z.");
  expect(run.problems).toEqual([]);
});

test("a package limited to one villa gets its contractor in the editor, and its request names the villa and the contractor", async ({ page, baseURL }) => {
  // Without the row nobody can place, and with concrete that belongs to no villa.
  await splitCsvBill(page, baseURL, run.folder, [...VILLAS.split("\n").slice(0, -2), "3,أعمال عامة,,", "3.1,خرسانة نظافة تحت الأسوار,م3,5"].join("\n"));
  const split = page.getByTestId("tender-split");
  // A contractor the company knows, made on the contractors step.
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  const row = split.getByTestId("split-recon-row").filter({ hasText: "الخرسانة" });
  await newContractorOn(row, "مؤسسة الفلل");
  await row.getByRole("button", { name: "أزل مؤسسة الفلل" }).click();

  await split.getByRole("tab", { name: "مراجعة الحرف" }).click();
  await split.getByRole("checkbox", { name: "خيارات متقدمة" }).check();
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  await split.getByRole("tab", { name: /^الحزم/ }).click();
  const tab = split.getByTestId("split-packages");
  await tab.getByRole("button", { name: "حزمة جديدة…" }).click();
  const editor = tab.getByTestId("package-editor");
  await editor.getByRole("textbox", { name: "اسم الحزمة" }).fill("خرسانة الفيلا الأولى");
  await editor.getByRole("listbox", { name: "الحرف" }).selectOption({ label: "الخرسانة" });
  await editor.getByRole("combobox", { name: "المباني" }).selectOption("only");
  await editor.getByRole("checkbox", { name: /فيلا 1/ }).check();
  await expect(editor.getByRole("combobox", { name: "المباني" }).locator("option:checked")).toHaveText("فقط: فيلا 1");
  await editor.getByRole("combobox", { name: "المقاولون" }).selectOption({ label: "مؤسسة الفلل" });
  await expect(editor.getByTestId("package-parties")).toContainText("مؤسسة الفلل");
  await editor.getByRole("button", { name: "احفظ الحزمة" }).click();
  await expect(tab.getByRole("status")).toContainText("حُفظت الحزمة P-01 خرسانة الفيلا الأولى: تأخذ بندان.");
  // The editor reopens with its contractor, and the contractors step shows it on the package.
  await tab.getByTestId("split-package").getByRole("button", { name: "عدّل" }).click();
  await expect(editor.getByTestId("package-parties")).toContainText("مؤسسة الفلل");
  await editor.getByRole("button", { name: "إلغاء" }).click();
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(split.getByTestId("split-recon-row").filter({ hasText: "خرسانة الفيلا الأولى" })).toContainText("مؤسسة الفلل");
  // The other villa's concrete still goes to the trade package, which has no contractor; the concrete of no
  // villa is told apart; a package whose words take no row is named.
  await expect(split.getByText("بلا مقاول: 1 من 2. ملفاتها تخرج بلا اسم مقاول.")).toBeVisible();
  await expect(split.getByText(/بلا مبنى وعلى حرفته حزم محددة بمبانٍ/)).toBeVisible();
  await expect(split.getByText(/^حزم لا تأخذ أي بند/)).toHaveCount(0);
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  await split.getByRole("tab", { name: /^الحزم/ }).click();
  await tab.getByRole("button", { name: "حزمة جديدة…" }).click();
  await editor.getByRole("textbox", { name: "اسم الحزمة" }).fill("المصاعد");
  await editor.getByRole("listbox", { name: "الحرف" }).selectOption({ label: "الخرسانة" });
  await editor.getByRole("textbox", { name: "كلمات تأخذ البند (اختياري)" }).fill("مصعد");
  await editor.getByRole("button", { name: "احفظ الحزمة" }).click();
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(split.getByText("حزم لا تأخذ أي بند: P-02 المصاعد")).toBeVisible();

  const { out, files } = await exportRequests(split, baseURL, run.folder);
  const request = files.find((f) => /\/P-01[^/]*\/[^/]+ - مؤسسة الفلل\.xlsx$/.test(f))!;
  expect(request).toBeTruthy();
  const [, info] = readBook(READ, join(out, request));
  expect(info.split("|")).toEqual(expect.arrayContaining(["إلى=مؤسسة الفلل", "الحزمة=P-01 - خرسانة الفيلا الأولى", "المباني=فيلا 1"]));
  // The row of no villa went to the trade package's request, not to the villa's.
  const cells = readBook("import sys,openpyxl; print([c for r in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows(values_only=True) for c in r])", join(out, request));
  expect(cells.join("\n")).not.toContain("خرسانة نظافة تحت الأسوار");
  expect(run.problems).toEqual([]);
});

// A contractor's reply naming the trade but no package, as a spreadsheet program leaves it.
const REPLY = [
  "import sys,openpyxl",
  "wb=openpyxl.Workbook(); ws=wb.active; ws.title='طلب عرض سعر'",
  "ws.append(['إلى','مقاولات التركيب']); ws.append(['الحرفة','الخرسانة']); ws.append([])",
  "ws.append(['م','الرمز','البند','الوحدة','الكمية','سعر الوحدة','الإجمالي','ملاحظات','المرجع'])",
  "ws.append([1,'1.1','خرسانة مسلحة للقواعد','m3',40,120,None,None,None])",
  "ws.append([2,'1.2','خرسانة مسلحة للأعمدة','م3',12.5,150,None,None,None])",
  "wb.save(sys.argv[1])",
].join("\n");

test("a reply whose rows lie in both packages of a split trade is saved only once the user says which package it answers", async ({ page, baseURL }) => {
  await splitCsvBill(page, baseURL, run.folder, CSV);
  const split = page.getByTestId("tender-split");
  // The concrete trade split into supply and installation: each concrete row is in both packages.
  await split.getByRole("checkbox", { name: "خيارات متقدمة" }).check();
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  await split.getByRole("tab", { name: /^الحزم/ }).click();
  await split.getByTestId("split-packages").getByRole("combobox", { name: /قسّم حرفة/ }).selectOption({ label: "الخرسانة" });
  await expect(split.getByTestId("split-package")).toHaveCount(2);

  const reply = join(run.folder, "رد التركيب.xlsx");
  execFileSync(python(), ["-c", REPLY, reply]);
  await split.getByRole("tab", { name: "الردود والمقارنة" }).click();
  const screen = page.getByTestId("tender-replies");
  await testEndpoint(baseURL, "dialogs", [[reply]]);
  await screen.getByRole("button", { name: "استورد ردود المقاولين…" }).click();
  const report = screen.getByTestId("reply-report");
  await expect(report).toContainText("لم نعرف الحزمة من رأس الملف، وبعض بنوده في أكثر من حزمة. لا يُحفظ حتى تختار.");
  const which = report.getByRole("combobox", { name: /هذا الرد لأي حزمة؟/ });
  const save = report.getByRole("button", { name: "احفظ العروض" });
  await expect(save).toBeDisabled();
  await which.selectOption({ label: "P-02 الخرسانة - تركيب" });
  await expect(save).toBeEnabled();
  await save.click();
  await expect(screen.getByTestId("replies-notice")).toContainText("حُفظ 2 عرضاً.");
  await expect(screen.getByTestId("offer-compare").getByRole("columnheader", { name: /مقاولات التركيب/ })).toBeVisible();
});

test("the items table's filters and bulk changes: a package made of the selection, a row added to it for supply and set back, the package deleted and a trade given", async ({ page, baseURL }) => {
  await splitCsvBill(page, baseURL, run.folder, withUnplacedRow());
  const split = page.getByTestId("tender-split");
  await split.getByRole("checkbox", { name: "خيارات متقدمة" }).check();
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  const items = split.getByTestId("split-items");
  const rows = items.getByTestId("split-item");
  const filter = (name: string) => items.locator(".split-filters").getByRole("radio", { name, exact: true }).check();

  // The unassigned filter leaves the row nobody placed; a new package is made of it.
  await filter("غير المسند فقط");
  await expect(rows).toHaveCount(1);
  await rows.getByRole("checkbox", { name: "3.1 بند غامض" }).check();
  await items.getByRole("button", { name: "حزمة جديدة من المحدد…" }).click();
  await items.getByRole("textbox", { name: "اسم الحزمة الجديدة" }).fill("أعمال متنوعة");
  await items.getByRole("textbox", { name: "اسم الحزمة الجديدة" }).press("Enter");
  await expect(items.getByRole("status")).toHaveText("عُدّلت حزم بند واحد. للتراجع اضغط Ctrl+Z.");
  await expect(items.getByRole("tab", { name: "الحزم (1)" })).toBeVisible();
  await filter("غير مغطّى");
  await expect(rows).toHaveCount(0);

  // A concrete row given to the new package for its supply, then set back to automatic.
  await filter("الكل");
  await rows.getByRole("checkbox", { name: "3.1 بند غامض" }).uncheck();
  const footing = rows.filter({ hasText: "خرسانة مسلحة للقواعد" });
  await footing.getByRole("checkbox").check();
  await items.getByRole("combobox", { name: "أضف إلى حزمة…" }).selectOption({ label: "P-01 أعمال متنوعة: التوريد فقط" });
  await expect(footing.locator("td").nth(4)).toContainText("P-01");
  await expect(items.getByRole("status")).toHaveText("عُدّلت حزم بند واحد. للتراجع اضغط Ctrl+Z.");
  await items.getByRole("button", { name: "أرجع الحزم والطبيعة تلقائية" }).click();
  await expect(footing.locator("td").nth(4)).not.toContainText("P-01");

  // A second package, of the cables.
  await footing.getByRole("checkbox").uncheck();
  await rows.filter({ hasText: "كابلات" }).getByRole("checkbox").check();
  await items.getByRole("button", { name: "حزمة جديدة من المحدد…" }).click();
  await items.getByRole("textbox", { name: "اسم الحزمة الجديدة" }).fill("الكابلات");
  await items.getByRole("textbox", { name: "اسم الحزمة الجديدة" }).press("Enter");

  // Deleting the first leaves its row, of no trade, without a package: asked first, kept on cancel, deleted on yes.
  await items.getByRole("tab", { name: "الحزم (2)" }).click();
  const tab = split.getByTestId("split-packages");
  const listed = tab.getByTestId("split-package");
  for (const answer of ["إلغاء", "موافق"]) {
    await listed.filter({ hasText: "P-01" }).getByRole("button", { name: "احذف" }).click();
    const asked = page.getByRole("dialog");
    await expect(asked).toContainText("سيصير بند واحد من كل الحرف التي لا تأخذها حزمة بلا حزمة، ويُمنع التصدير حتى تأخذها حزم. متابعة؟");
    await asked.getByRole("button", { name: answer }).click();
    await expect(asked).toHaveCount(0);
    await expect(listed).toHaveCount(answer === "إلغاء" ? 2 : 1);
  }
  await expect(tab.getByRole("status")).toHaveText("حُذفت الحزمة P-01 أعمال متنوعة.");
  // The last one deleted, the tender is back in trade mode.
  await listed.getByRole("button", { name: "احذف" }).click();
  await expect(tab.getByRole("status")).toHaveText("رجعت إلى وضع الحرف.");
  await expect(listed).toHaveCount(0);

  // The row given a trade by the bulk choice is placed, by the user.
  await items.getByRole("tab", { name: "البنود" }).click();
  await filter("غير مغطّى");
  await expect(rows).toHaveCount(1);
  await rows.getByRole("checkbox", { name: "3.1 بند غامض" }).check();
  await items.getByRole("combobox", { name: "أسند المحدّد إلى…" }).selectOption({ label: "الأعمال الكهربائية" });
  await filter("الكل");
  await expect(rows.filter({ hasText: "بند غامض" })).toContainText("الأعمال الكهربائية يدوي");
  await filter("غير المسند فقط");
  await expect(rows).toHaveCount(0);
  expect(run.problems).toEqual([]);
});

test("a tender with packages opens in advanced mode with a notice; its files step lists the bill; a coverage-map cell opens its rows", async ({ page, baseURL }) => {
  await splitCsvBill(page, baseURL, run.folder, CSV);
  const split = page.getByTestId("tender-split");
  const advanced = split.getByRole("checkbox", { name: "خيارات متقدمة" });
  await advanced.check();
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  const items = split.getByTestId("split-items");
  await items.getByTestId("split-item").filter({ hasText: "كابلات" }).getByRole("checkbox").check();
  await items.getByRole("button", { name: "حزمة جديدة من المحدد…" }).click();
  await items.getByRole("textbox", { name: "اسم الحزمة الجديدة" }).fill("الكابلات");
  await items.getByRole("textbox", { name: "اسم الحزمة الجديدة" }).press("Enter");

  // The coverage map's cell of the new package shows its one row in the items tab.
  await items.getByRole("tab", { name: "الحزم (1)" }).click();
  const map = split.getByTestId("coverage-map");
  await expect(map.locator("caption")).toHaveText("● توريد وتركيب · ◐ توريد فقط · ◑ تركيب فقط · ◒ مختلط. انقر خلية لترى بنودها.");
  await map.getByRole("row").filter({ hasText: "أعمال الكهرباء" }).locator("td").first().getByRole("button").click();
  await expect(items.locator(".split-filters").getByRole("radio", { name: "من خريطة التغطية" })).toBeChecked();
  await expect(items.getByTestId("split-item")).toHaveCount(1);

  // Advanced options switched off and the screen opened again: they come back on by themselves, with a notice.
  await advanced.uncheck();
  await page.locator(".tabs").getByRole("button", { name: /^برج الاختبار/ }).click();
  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  const menu = page.getByTestId("distribution-menu");
  await menu.locator("summary").click();
  await menu.getByRole("button", { name: "وزّع على المقاولين" }).click();
  await expect(split.getByText("فُتحت الخيارات المتقدمة لأن هذه المناقصة فيها حزم محددة.")).toBeVisible();
  await split.getByRole("tab", { name: "الملفات" }).click();
  await expect(split.locator(".split-files")).toContainText("جدول الكميات.csv");
  expect(run.problems).toEqual([]);
});

// The scope cell of each item row of a request workbook, by the row's description.
const SCOPES = [
  "import sys,openpyxl",
  "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]",
  "rows=[list(r) for r in ws.iter_rows(values_only=True)]",
  "h=next(i for i,r in enumerate(rows) if 'النطاق' in r and 'البند' in r)",
  "si,ii=rows[h].index('النطاق'),rows[h].index('البند')",
  "print('|'.join(f'{r[ii]}={r[si]}' for r in rows[h+1:] if r[si]))",
].join("\n");

test("a row that reads as supply only is suggested, not set, until the user takes the suggestion; its request then asks for the supply only", async ({ page, baseURL }) => {
  await splitCsvBill(page, baseURL, run.folder, [...CONCRETE_AND_CABLES, "3,التشطيبات,,", "3.1,توريد بلاط بورسلين,م2,200"].join("\n"));
  const split = page.getByTestId("tender-split");
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  const hinted = split.getByText(/طبيعته(?:ا)? مقترحة فقط \(توريد أو تركيب\)\. راجعها في الخيارات المتقدمة\./);
  await expect(hinted).toBeVisible();

  await split.getByRole("tab", { name: "مراجعة الحرف" }).click();
  await split.getByRole("checkbox", { name: "خيارات متقدمة" }).check();
  await split.getByRole("tab", { name: "البنود والحزم" }).click();
  const tiles = split.getByTestId("split-item").filter({ hasText: "توريد بلاط بورسلين" });
  const take = tiles.getByRole("button", { name: "اقتراح فقط: اضغط لتجعل البند «توريد فقط»" });
  await take.click();
  await expect(take).toHaveCount(0);

  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(hinted).toHaveCount(0);
  await split.getByRole("checkbox", { name: "أضف ورقة الغلاف وورقتي الانحرافات والمستندات" }).uncheck();
  const { out, files } = await exportRequests(split, baseURL, run.folder);
  const tileFile = files.find((f) => f.includes("البلاط") && f.endsWith(".xlsx"))!;
  expect(readBook(SCOPES, join(out, tileFile))).toEqual(["توريد بلاط بورسلين=توريد فقط"]);
  expect(run.problems).toEqual([]);
});
