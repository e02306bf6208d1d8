// The price library end to end: a supplier added on its list, an item priced from it in the
// library, and the library exported through the save dialog, read back from the file on disk.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, testEndpoint } from "./fixtures";
import { openFromPalette, openPage } from "./helpers";

let folder = "";
let problems: string[] = [];

test.beforeEach(async ({ page }) => {
  folder = mkdtempSync(join(tmpdir(), "brs-e2e-library-"));
  problems = await openPage(page);
});

test.afterEach(() => rmSync(folder, { recursive: true, force: true }));

// The cells of the first sheet, read with Python's own zip and XML modules.
function firstSheetCells(path: string): string[][] {
  const script = String.raw`
import sys, zipfile, json, re, xml.etree.ElementTree as ET
ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if "xl/sharedStrings.xml" in z.namelist():
    for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", ns):
        shared.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
rows = []
for row in ET.fromstring(z.read("xl/worksheets/sheet1.xml")).iter("{%s}row" % ns["m"]):
    cells = []
    for c in row.findall("m:c", ns):
        v = c.find("m:v", ns)
        t = c.get("t")
        if t == "s": cells.append(shared[int(v.text)])
        elif t == "inlineStr": cells.append("".join(x.text or "" for x in c.iter("{%s}t" % ns["m"])))
        else: cells.append(v.text if v is not None else "")
    rows.append(cells)
print(json.dumps(rows, ensure_ascii=False))
`;
  return JSON.parse(execFileSync("python3", ["-c", script, path], { encoding: "utf8" }));
}

test("a supplier's price entered in the library is in the exported exchange workbook", async ({ page, baseURL }) => {
  await openFromPalette(page, "الموردون");
  await page.getByRole("button", { name: "إضافة", exact: true }).click();
  const partyDialog = page.getByRole("dialog");
  await partyDialog.getByRole("textbox").first().fill("مؤسسة النور");
  await partyDialog.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("cell", { name: "مؤسسة النور" })).toBeVisible();

  await openFromPalette(page, "مكتبة الأسعار");
  await expect(page.getByRole("heading", { name: "مكتبة الأسعار" })).toBeVisible();
  await page.getByRole("button", { name: "إضافة بند" }).click();
  const itemDialog = page.getByRole("dialog").first();
  await itemDialog.locator(".field", { hasText: "اسم البند" }).locator("input").fill("بلاط سيراميك للاختبار");
  await itemDialog.getByRole("button", { name: "إضافة سعر" }).click();
  const entry = page.getByRole("dialog").last();
  await entry.locator(".field", { hasText: "الجهة" }).locator("select").selectOption({ label: "مؤسسة النور" });
  await entry.locator(".field", { hasText: "السعر (" }).locator("input").fill("46");
  await entry.getByLabel("السعر شامل الضريبة").check();
  await entry.getByRole("button", { name: "حفظ السعر" }).click();
  await expect(itemDialog.getByRole("cell", { name: /^46(\.00)? \*$/ })).toBeVisible();
  await itemDialog.getByRole("button", { name: "حفظ", exact: true }).click();
  await expect(page.getByRole("cell", { name: /بلاط سيراميك للاختبار/ })).toBeVisible();

  const target = join(folder, "مكتبة.xlsx");
  await testEndpoint(baseURL, "dialogs", [target]);
  await page.locator("details.dropmenu summary", { hasText: "المزيد" }).click();
  await page.getByRole("button", { name: "صدّر المكتبة" }).click();
  await expect(page.getByRole("status").filter({ hasText: /صُدِّر/ })).toBeVisible();

  const rows = firstSheetCells(target);
  expect(rows[0]).toEqual(["الرمز", "القسم", "التصنيف", "اسم البند", "المواصفات", "الوحدة", "المكوّن", "السعر", "التاريخ", "المصدر", "الجهة", "المدينة"]);
  const ours = rows.filter((r) => r[3] === "بلاط سيراميك للاختبار");
  expect(ours).toHaveLength(1);
  // 46 with 15% VAT is 40 net.
  expect([ours[0]![6], Number(ours[0]![7]), ours[0]![9], ours[0]![10]]).toEqual(["مواد", 40, "عرض مورد", "مؤسسة النور"]);
  expect(problems).toEqual([]);
});
