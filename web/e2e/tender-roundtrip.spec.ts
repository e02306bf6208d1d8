// A client's bill around the whole tender and back: a bilingual workbook with a picture in a row and a
// preamble note, made with openpyxl, imported into a new project; its trades reviewed and exported as
// requests for quotation into a folder; one request filled by the contractor with openpyxl and read
// back on the split screen's replies step, compared and applied; then the client's own workbook
// written back priced, and LibreOffice recalculating the client's totals to the program's.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { newProjectId, openPage, storedDb } from "./helpers";
import { exportRequests, newContractorOn } from "./tenderSteps";
import { python } from "../src/boq/fixtures/generated";

// The client's bill, then a picture placed in the footing row's cell, the way spreadsheet programs store it.
const BILL = String.raw`
import sys, zipfile, shutil, base64, openpyxl
out = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "جدول الكميات"
ws.sheet_view.rightToLeft = True
ws.append(["مشروع مبنى الإدارة - جدول الكميات"])
ws.append(["م", "الوصف", "Description", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي"])
ws.append(["1", "الأعمال الخرسانية", "Concrete works"])
ws.append(["", "يشمل سعر الوحدة توريد المواد وصب الخرسانة والمعالجة وجميع ما يلزم لإتمام العمل حسب المواصفات والمخططات"])
ws.append(["1.1", "خرسانة مسلحة للقواعد", "Reinforced concrete for footings", "م3", 45, None, "=E5*F5"])
ws.append(["1.2", "خرسانة مسلحة للأعمدة", "Reinforced concrete for columns", "م3", 12.5, None, "=E6*F6"])
ws.append(["2", "الأعمال الكهربائية", "Electrical works"])
ws.append(["2.1", "توريد وتمديد كابلات كهربائية", "Supply and laying of electric cables", "م.ط", 300, None, "=E8*F8"])
ws.append(["", "الإجمالي", "Total", None, None, None, "=SUM(G5:G8)"])
ws["F5"].number_format = '#,##0.00 "ر.س"'
tmp = out + ".tmp"
wb.save(tmp)
png = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")
drawing = ('<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
  '<xdr:oneCellAnchor><xdr:from><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx="304800" cy="304800"/>'
  '<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Picture 1"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>'
  '<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="304800" cy="304800"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>')
with zipfile.ZipFile(tmp) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
  for item in src.infolist():
    data = src.read(item.filename)
    if item.filename == "xl/worksheets/sheet1.xml":
      data = data.replace(b"</worksheet>", b'<drawing xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId7"/></worksheet>')
    if item.filename == "[Content_Types].xml":
      data = data.replace(b"</Types>", b'<Default Extension="png" ContentType="image/png"/><Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/></Types>')
    dst.writestr(item, data)
  dst.writestr("xl/worksheets/_rels/sheet1.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/></Relationships>')
  dst.writestr("xl/drawings/drawing1.xml", drawing)
  dst.writestr("xl/drawings/_rels/drawing1.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/></Relationships>')
  dst.writestr("xl/media/image1.png", png)
`;

// The contractor fills the unit price of each row of the request, found by its reference, and saves it.
const FILL = String.raw`
import sys, json, openpyxl
prices = json.loads(sys.argv[3])
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["طلب عرض سعر"]
head = next(r for r in ws.iter_rows() if any(c.value == "سعر الوحدة" for c in r))
col = {c.value: c.column for c in head}
for r in ws.iter_rows(min_row=head[0].row + 1):
  ref = r[col["المرجع"] - 1].value
  if ref in prices: r[col["سعر الوحدة"] - 1].value = prices[ref]
wb.save(sys.argv[2])
`;

// The priced client file as LibreOffice recalculates it: each row's total and the bill's own sum.
const RECALC = String.raw`
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]
print(ws["F5"].value, ws["F6"].value, ws["F8"].value, ws["G5"].value, ws["G6"].value, ws["G9"].value)
`;

let problems: string[] = [];
let folder = "";
test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-round-"));
  problems = await openPage(page);
});
test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

const py = (code: string, ...args: string[]) => execFileSync(python(), ["-c", code, ...args], { encoding: "utf8" }).trim();

interface Line { description: string; qty: number; img?: string; srcKey?: string; origin?: { file: string; sheet: string; row: number }; rates: Record<string, number> }

test("a client's bill goes to the contractors and comes back priced in the client's own workbook", async ({ page, baseURL }) => {
  test.setTimeout(120_000);
  const name = `مبنى الإدارة ${Date.now()}`;
  const id = await newProjectId(page, name);
  const bill = join(folder, "جدول العميل.xlsx");
  py(BILL, bill);

  // The bill into the project: its items become the project's lines, the picture on its row's line.
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  const importer = page.getByTestId("tender-import");
  await importer.getByRole("button", { name: "اختر ملفات" }).click();
  await expect(importer.getByTestId("tender-notice")).toContainText("أُضيف 3 بنود إلى جدول المشروع.");
  let lines: Line[] = [];
  await expect.poll(async () => (lines = (await storedDb<{ projects: { id: string; lines: Line[] }[] }>(page)).projects.find((p) => p.id === id)?.lines ?? []).length).toBe(3);
  expect(lines.map((l) => [l.description, l.origin?.sheet, l.origin?.row])).toEqual([
    ["خرسانة مسلحة للقواعد", "جدول الكميات", 5], ["خرسانة مسلحة للأعمدة", "جدول الكميات", 6], ["توريد وتمديد كابلات كهربائية", "جدول الكميات", 8],
  ]);
  expect(lines[0].img).toMatch(/^data:image\/jpeg;base64,/);

  // To the contractors: the concrete trade to a new contractor, the cables to nobody yet.
  await importer.getByRole("button", { name: "وزّعه على المقاولين" }).click();
  const split = page.getByTestId("tender-split");
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(split.getByTestId("split-status")).toHaveText("كل البنود موزعة ✓");
  await newContractorOn(split.getByTestId("split-recon-row").filter({ hasText: "57.5" }), "مؤسسة الخرسانة الحديثة");
  const { out, files: written } = await exportRequests(split, baseURL, folder);
  const files = written.map((f) => join(out, f));
  expect(files.some((f) => f.endsWith("/00-المطابقة.xlsx"))).toBe(true);
  const request = files.find((f) => f.endsWith(" - مؤسسة الخرسانة الحديثة.xlsx"))!;
  expect(request).toBeTruthy();

  // The contractor's reply, filled with openpyxl, read back on the replies step.
  const reply = join(folder, "رد مؤسسة الخرسانة.xlsx");
  py(FILL, request, reply, JSON.stringify({ "J-00001": 420, "J-00002": "455.50 ر.س" }));
  await split.getByRole("button", { name: "إلى الردود" }).click();
  const replies = split.getByTestId("tender-replies");
  await testEndpoint(baseURL, "dialogs", [[reply]]);
  await replies.getByRole("button", { name: "استورد ردود المقاولين…" }).click();
  const report = replies.getByTestId("reply-report");
  await expect(report).toContainText("0 سطر لم يُعرف");
  await expect(report.getByRole("combobox", { name: "المقاول" })).toHaveValue(/.+/);
  await report.getByRole("button", { name: "احفظ العروض" }).click();
  await expect(replies.getByTestId("replies-notice")).toContainText("حُفظ");

  // Compared and applied: the two concrete lines take the contractor's rates.
  const compare = replies.getByTestId("offer-compare");
  await compare.getByRole("button", { name: "اختر الأرخص في كل الحرف" }).click();
  await compare.getByRole("button", { name: "طبّق الاختيار (2)" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "موافق" }).click();
  await expect(replies.getByTestId("replies-notice")).toContainText("طُبّق");
  await expect.poll(async () => {
    const p = (await storedDb<{ projects: { id: string; lines: Line[] }[] }>(page)).projects.find((x) => x.id === id)!;
    return p.lines.map((l) => l.rates.subcontract ?? 0);
  }).toEqual([420, 455.5, 0]);

  // The client's workbook back, priced, from the quotation's Excel export.
  await page.locator(".tabs").getByRole("button", { name: new RegExp(`^${name}`) }).click();
  await page.getByRole("button", { name: /^عرض السعر/ }).first().click();
  await page.getByRole("button", { name: "تصدير Excel" }).click();
  const back = page.getByTestId("write-back");
  await testEndpoint(baseURL, "dialogs", [[bill]]);
  await back.getByRole("button", { name: "اختر ملف العميل (xlsx)" }).click();
  await expect(back).toContainText("بندان مسعّران من 3 صفوف في ملف العميل.");
  const priced = join(folder, "جدول العميل - مسعّر.xlsx");
  await testEndpoint(baseURL, "dialogs", [priced]);
  await back.getByRole("button", { name: "احفظ الملف المسعّر" }).click();
  await expect(back).toContainText("حُفظ الملف المسعّر. ملف العميل الأصلي لم يتغير.");

  // LibreOffice recalculates the client's own formulas: each row's total and the bill's sum agree with
  // the program's selling prices; the picture stays in the package.
  const lo = join(folder, "lo");
  mkdirSync(lo);
  execFileSync("soffice", ["--headless", `-env:UserInstallation=file://${join(folder, "profile")}`, "--convert-to", "xlsx", "--outdir", lo, priced], { stdio: "ignore", timeout: 90_000 });
  const [f5, f6, f8, g5, g6, g9] = py(RECALC, join(lo, "جدول العميل - مسعّر.xlsx")).split(" ");
  const p5 = Number(f5);
  const p6 = Number(f6);
  expect(f8).toBe("None");
  expect(Number(g5)).toBeCloseTo(45 * p5, 6);
  expect(Number(g6)).toBeCloseTo(12.5 * p6, 6);
  expect(Number(g9)).toBeCloseTo(45 * p5 + 12.5 * p6, 6);
  // The selling prices keep the contractors' ratio: each line priced from its own row.
  expect(p6 / p5).toBeCloseTo(455.5 / 420, 4);
  // The program's own total of the priced lines, as the pricing screen shows it.
  const total = (45 * p5 + 12.5 * p6).toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  await page.getByRole("dialog").getByRole("button", { name: /إغلاق|×/ }).first().click();
  await page.getByRole("button", { name: /^التسعير/ }).first().click();
  await expect(page.locator("main")).toContainText(total);
  expect(py("import sys,zipfile\nprint('xl/media/image1.png' in zipfile.ZipFile(sys.argv[1]).namelist())", priced)).toBe("True");
  expect(problems).toEqual([]);
});
