// The tender split through the real page, the test host and the native export writer: a client's bill
// read on the import screen, the row nobody could place reviewed, a new contractor given to a trade,
// and the request folders exported into a folder chosen in the scripted dialog. The workbooks on disk
// are read back with openpyxl.
import { existsSync, mkdirSync, readdirSync, rmdirSync, statSync } from "node:fs";
import { join } from "node:path";
import type { Locator, Page } from "@playwright/test";
import { CONCRETE_AND_CABLES, withUnplacedRow } from "../src/tender/testing/sampleBill";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, filesUnder, splitCsvBill } from "./helpers";
import { exportRequests, newContractorOn, readBook, reviewTheUnplacedRow } from "./tenderSteps";

const CSV = withUnplacedRow();

const run = eachTestWithFolder("brs-e2e-split-");

// The item rows of a request workbook (those carrying a row reference) and the contractor it is for.
const READ = [
  "import sys,re,openpyxl",
  "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]",
  "rows=[list(r) for r in ws.iter_rows(values_only=True)]",
  "print('|'.join(str(r[2]) for r in rows if r and isinstance(r[-1],str) and re.match(r'^J-\\d{5}$',r[-1])))",
  "print(next(r[1] for r in rows if r and r[0]=='إلى'))",
].join("\n");

// The bill read and taken to the split, its row without a trade reviewed and given one, and the contractors step shown.
async function reviewedToContractors(page: Page, baseURL: string | undefined): Promise<Locator> {
  await splitCsvBill(page, baseURL, run.folder, CSV);
  const split = page.getByTestId("tender-split");
  await reviewTheUnplacedRow(split);
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(split.getByTestId("split-status")).toHaveText("كل البنود موزعة ✓");
  return split;
}

test("a bill is reviewed, a contractor is given to a trade and the request folders are written to disk", async ({ page, baseURL }) => {
  // Contractors and export: a new contractor for the concrete trade, the electrical one left without.
  const split = await reviewedToContractors(page, baseURL);
  await newContractorOn(split.getByTestId("split-recon-row").filter({ hasText: "52.5" }), "شركة القواعد المتحدة");
  const { out, files } = await exportRequests(split, baseURL, run.folder);

  // A folder per trade with a workbook per contractor, and the reconciliation workbook beside them.
  files.sort();
  expect(files).toHaveLength(3);
  const [exportDir] = readdirSync(out);
  expect(exportDir).toMatch(/ - RFQ - \d{4}-\d{2}-\d{2}$/);
  expect(files).toContain(`${exportDir}/00-المطابقة.xlsx`);
  const concFile = files.find((f) => f.endsWith(" - شركة القواعد المتحدة.xlsx"))!;
  const elecFile = files.find((f) => f !== concFile && !f.endsWith("/00-المطابقة.xlsx"))!;
  expect(concFile).toMatch(/\/\d\d-[^/]+\/[^/]+ - شركة القواعد المتحدة\.xlsx$/);
  const [concRows, concParty] = readBook(READ, join(out, concFile));
  expect(concRows).toBe("خرسانة مسلحة للقواعد|خرسانة مسلحة للأعمدة");
  expect(concParty).toBe("شركة القواعد المتحدة");
  const [elecRows, elecParty] = readBook(READ, join(out, elecFile));
  expect(elecRows).toBe("توريد وتمديد كابلات كهربائية|بند غامض");
  expect(elecParty).toBe("—");
  expect(existsSync(join(out, exportDir))).toBe(true);

  expect(run.problems).toEqual([]);
});

test("an export stopped by a file it cannot write is completed by the retry, which writes only the files left", async ({ page, baseURL }) => {
  const split = await reviewedToContractors(page, baseURL);

  // The reconciliation workbook goes last; a folder of its name, made in the new export folder just before
  // the files arrive, makes its write fail for real while the request workbooks before it are written.
  const out = join(run.folder, "out");
  mkdirSync(out);
  let blocker = "";
  await page.route("**/ipc/tender_write_files", async (route) => {
    if (!blocker) {
      const [exportDir] = readdirSync(out);
      blocker = join(out, exportDir, "00-المطابقة.xlsx");
      mkdirSync(blocker);
    }
    await route.continue();
  });
  await testEndpoint(baseURL, "dialogs", [out]);
  await split.getByRole("button", { name: "صدّر طلبات العروض" }).click();
  const result = split.getByTestId("split-result");
  await expect(result.getByRole("alert")).toHaveText("الملف «00-المطابقة.xlsx» موجود، ولا يُكتب فوقه. ملف واحد لم يُحفظ بعد.");
  await expect(result).toContainText("حُفظ ملفان في");
  const requests = filesUnder(out).map((f) => f.slice(out.length + 1)).sort();
  expect(requests).toHaveLength(2);

  // The saved notice names the export folder and shows it in the file manager.
  const [exportDir] = readdirSync(out);
  const notice = page.locator(".saved-notice");
  await expect(notice).toContainText(`حُفظ مجلد التصدير ${exportDir}`);
  await notice.getByRole("button", { name: "أظهره في المجلد" }).click();
  await expect.poll(async () => ((await testEndpoint(baseURL, "state")) as { revealed: string[] }).revealed.at(-1)).toBe(join(out, exportDir));

  // The folder moved out of the way, the retry writes the one file left into the same export; writing
  // the request workbooks again would have failed on them.
  rmdirSync(blocker);
  await result.getByRole("button", { name: "أعد المحاولة للباقي" }).click();
  await expect(result).toContainText("حُفظ 3 ملفات في");
  await expect(result.getByRole("alert")).toHaveCount(0);
  await expect(result.getByRole("button", { name: "أعد المحاولة للباقي" })).toHaveCount(0);
  expect(readdirSync(out)).toEqual([exportDir]);
  expect(statSync(blocker).isFile()).toBe(true);
  expect(filesUnder(out).map((f) => f.slice(out.length + 1)).sort()).toEqual([...requests, `${exportDir}/00-المطابقة.xlsx`].sort());
  const [title] = readBook("import sys,openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).worksheets[0].title)", blocker);
  expect(title).toBe("مطابقة الحزم");
  expect(run.problems).toEqual([]);
});

test("the review walk is driven from the keyboard: Enter takes the first trade found, a digit a suggested one, Ctrl+Z steps back, Esc ends", async ({ page, baseURL }) => {
  // Two rows no trade is recognised in, the second sharing the first one's words, and a row of two trades.
  const csv = [...CONCRETE_AND_CABLES, "3,أعمال متنوعة,,", "3.1,قطع ويدجت مخصصة للواجهة,عدد,4", "3.2,قطع ويدجت مخصصة للواجهة 20 مم,عدد,6",
    "4,التشطيبات,,", "4.1,دهان وبلاط للجدران,م2,30"].join("\n");
  await splitCsvBill(page, baseURL, run.folder, csv);
  const split = page.getByTestId("tender-split");
  const needing = split.getByRole("status").first();
  await expect(needing).toHaveText("3 بنود تحتاج رأيك");
  await split.getByTestId("split-trade").filter({ hasText: "بلا حرفة" }).getByRole("button", { name: /راجع/ }).click();

  const walk = split.getByTestId("split-walk");
  const search = walk.getByRole("searchbox", { name: "ابحث عن حرفة" });
  const choices = walk.locator(".split-choices button");
  await expect(walk).toContainText("1 من 2");
  await expect(walk).toContainText("لم نعرف حرفته.");
  await expect(search).toBeFocused();
  await search.fill("لا يوجد مثلها");
  await expect(walk).toContainText("لا حرفة بهذا الاسم.");
  await search.fill("كهربائ");
  await expect(choices.first()).toHaveText("الأعمال الكهربائية");
  await search.press("Enter");
  // The decision taught the words the second row shares, which places it: the walk skips it and ends.
  await expect(walk).toHaveCount(0);
  await expect(split.getByText("انتهت المراجعة", { exact: false })).toBeVisible();
  await expect(needing).toHaveText("بند واحد يحتاج رأيك");

  // The row of two trades: its second suggestion taken by its digit from the search box.
  await split.getByTestId("split-trade").filter({ has: page.getByRole("button", { name: /راجع/ }) }).getByRole("button", { name: /راجع/ }).click();
  await expect(walk).toContainText("دهان وبلاط للجدران");
  await expect(choices).toHaveCount(2);
  const second = (await choices.nth(1).textContent())!;
  await expect(search).toBeFocused();
  await search.press("2");
  await expect(walk).toHaveCount(0);
  await expect(needing).toHaveText("كل البنود لها حرفة");
  await expect(split.getByTestId("split-trade").filter({ hasText: second })).toHaveCount(1);

  // Ctrl+Z steps the walk back to the row it undid, and again from inside the walk's search box.
  await page.keyboard.press("Control+z");
  await expect(walk).toContainText("دهان وبلاط للجدران");
  await expect(search).toBeFocused();
  await search.press("Control+z");
  await expect(walk).toContainText("قطع ويدجت مخصصة للواجهة");
  await expect(walk).toContainText("1 من 2");
  await search.press("Escape");
  await expect(walk).toHaveCount(0);
  await expect(needing).toHaveText("3 بنود تحتاج رأيك");

  // The toolbar's buttons redo both decisions and undo the last again.
  const redo = split.getByRole("button", { name: "إعادة (Ctrl+Y)" });
  await redo.click();
  await expect(needing).toHaveText("بند واحد يحتاج رأيك");
  await redo.click();
  await expect(needing).toHaveText("كل البنود لها حرفة");
  await expect(redo).toBeDisabled();
  await split.getByRole("button", { name: "تراجع عن التغيير" }).click();
  await expect(needing).toHaveText("بند واحد يحتاج رأيك");
  expect(run.problems).toEqual([]);
});

// A request workbook's language, deadline, protection and sheets, read with openpyxl.
const OPTIONS = [
  "import sys,openpyxl",
  "wb=openpyxl.load_workbook(sys.argv[1])",
  "ws=wb.worksheets[0]",
  "print(len(wb.worksheets))",
  "print(ws.protection.sheet)",
  "print(bool(ws.sheet_view.rightToLeft))",
  "print(any(r[1]=='2027-01-15' for r in ws.iter_rows(values_only=True) if len(r)>1))",
].join("\n");

test("a total row taken as an item and back, an own-work trade sent out after all, and the export in English with a deadline and no lock", async ({ page, baseURL }) => {
  const csv = [CSV, "4,الأعمال التمهيدية,,", "4.1,مكتب الموقع,مقطوعية,1", ",المجموع الكلي,,"].join("\n");
  await splitCsvBill(page, baseURL, run.folder, csv);
  const split = page.getByTestId("tender-split");
  await reviewTheUnplacedRow(split);
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  const status = split.getByTestId("split-status");
  await expect(status).toHaveText("كل البنود موزعة ✓");
  const exportButton = split.getByRole("button", { name: "صدّر طلبات العروض" });

  // The total row is left out and counted; taken as an item it counts in the client's bill, and back it does not.
  const source = split.locator("table.split-recon tr").filter({ hasText: "الجدول الأصلي" }).locator("td").nth(1);
  await expect(source).toHaveText("5");
  const summary = split.locator("details.split-summary");
  await expect(summary.locator("summary")).toHaveText("صف واحد مجموع أو مرحّل مستبعد. ");
  await summary.locator("summary").click();
  await summary.getByRole("button", { name: "هذا بند" }).click();
  await expect(split.getByText("صف مجموع عُدّ بنداً: المجموع الكلي")).toBeVisible();
  await expect(source).toHaveText("6");
  await expect(summary).toHaveCount(0);
  await split.getByRole("button", { name: "ليس بنداً" }).click();
  await expect(source).toHaveText("5");
  await expect(summary).toHaveCount(1);
  await expect(status).toHaveText("كل البنود موزعة ✓");
  await expect(exportButton).toBeEnabled();

  // The preliminaries stay with the company until ticked to go out: then they get a contractor chooser and a file.
  const own = split.getByTestId("split-recon-row").filter({ has: page.getByRole("checkbox", { name: "أرسلها لمقاول" }) });
  await expect(own).toContainText("الشروط العامة والتمهيدية");
  const send = own.getByRole("checkbox", { name: "أرسلها لمقاول" });
  await expect(send).not.toBeChecked();
  await expect(own.getByRole("combobox", { name: "أضف مقاولاً" })).toHaveCount(0);
  await send.check();
  await expect(own.getByRole("combobox", { name: "أضف مقاولاً" })).toBeVisible();

  const options = split.locator(".split-options");
  await options.getByRole("combobox", { name: "لغة الملفات" }).selectOption({ label: "الإنجليزية" });
  await options.getByRole("textbox", { name: "آخر موعد للرد" }).fill("2027-01-15");
  await options.getByRole("checkbox", { name: "اقفل الورقة إلا عمودي السعر والملاحظات" }).uncheck();
  await options.getByRole("checkbox", { name: "أضف ورقة الغلاف وورقتي الانحرافات والمستندات" }).uncheck();
  const { out, files } = await exportRequests(split, baseURL, run.folder);

  // Concrete, electrical and the preliminaries sent out, and the English reconciliation workbook.
  expect(files).toHaveLength(4);
  expect(files.filter((f) => f.endsWith("/00-Reconciliation.xlsx"))).toHaveLength(1);
  for (const f of files.filter((x) => !x.endsWith("/00-Reconciliation.xlsx"))) {
    expect(readBook(OPTIONS, join(out, f))).toEqual(["1", "False", "False", "True"]);
  }
  expect(run.problems).toEqual([]);
});
