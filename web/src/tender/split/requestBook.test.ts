import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { python } from "../../boq/fixtures/generated";
import { requestBookBytes } from "./requestBook";

const dir = mkdtempSync(path.join(tmpdir(), "brs-request-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

// openpyxl reads the file as another program would: values, protection and unlocked cells.
const READ = `
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[c.value for c in r] for r in ws.iter_rows(min_row=7, max_row=ws.max_row)]
unlocked = sorted({c.column for r in ws.iter_rows(min_row=8) for c in r if not c.protection.locked})
print(json.dumps({"title": ws.title, "rtl": ws.sheet_view.rightToLeft, "protected": ws.protection.sheet, "info": [ws.cell(i, 2).value for i in range(2, 6)], "rows": rows, "unlocked": unlocked, "type": ws.cell(9, 3).data_type}, ensure_ascii=False))
`;

async function readBack(bytes: Uint8Array, name: string) {
  const file = path.join(dir, name);
  writeFileSync(file, bytes);
  return JSON.parse(execFileSync(python(), ["-c", READ, file], { encoding: "utf8" }));
}

const rows = [
  { ref: "J-00001", code: "3.1", text: "خرسانة مسلحة للقواعد", unit: "م³", qty: 12.5 },
  { ref: "J-00002", code: "3.2", text: "=HYPERLINK(\"x\")", unit: "LS", qty: "مقطوعية" },
];

describe("request workbook", () => {
  it("holds the package's rows with the price and notes columns open, the rest locked", async () => {
    const got = await readBack(await requestBookBytes({ lang: "ar", tender: "برج الرياض", pkg: "02 الخرسانة", party: "شركة الخرسانة", deadline: "2027-01-15", protect: true, rows }), "ar.xlsx");
    expect(got.title).toBe("طلب عرض سعر");
    expect(got.rtl).toBe(true);
    expect(got.protected).toBe(true);
    expect(got.info).toEqual(["برج الرياض", "02 الخرسانة", "شركة الخرسانة", "2027-01-15"]);
    expect(got.rows[0]).toEqual(["المرجع", "رقم البند", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي", "ملاحظات"]);
    expect(got.rows[1].slice(0, 5)).toEqual(["J-00001", "3.1", "خرسانة مسلحة للقواعد", "م³", 12.5]);
    // A description that looks like a formula stays text.
    expect(got.rows[2].slice(0, 5)).toEqual(["J-00002", "3.2", "=HYPERLINK(\"x\")", "LS", "مقطوعية"]);
    expect(got.type).toBe("s");
    expect(got.unlocked).toEqual([6, 8]);
  });

  it("writes English headers left to right, unprotected when asked", async () => {
    const got = await readBack(await requestBookBytes({ lang: "en", tender: "T", pkg: "P", party: null, deadline: null, protect: false, rows: rows.slice(0, 1) }), "en.xlsx");
    expect(got.title).toBe("Quote request");
    expect(got.rtl).toBeFalsy();
    expect(got.protected).toBe(false);
    expect(got.rows[0][2]).toBe("Description");
  });
});
