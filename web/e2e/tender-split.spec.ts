// The tender split through the real page, the test host and the native export writer: a client's bill
// read on the import screen, the row nobody could place reviewed, a new contractor given to a trade,
// and the request folders exported into a folder chosen in the scripted dialog. The workbooks on disk
// are read back with openpyxl.
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { withUnplacedRow } from "../src/tender/testing/sampleBill";
import { expect, test } from "./fixtures";
import { eachTestWithFolder, splitCsvBill } from "./helpers";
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

test("a bill is reviewed, a contractor is given to a trade and the request folders are written to disk", async ({ page, baseURL }) => {
  await splitCsvBill(page, baseURL, run.folder, CSV);

  // The row without a trade is reviewed and given one.
  const split = page.getByTestId("tender-split");
  await reviewTheUnplacedRow(split);

  // Contractors and export: a new contractor for the concrete trade, the electrical one left without.
  await split.getByRole("tab", { name: "المقاولون والتصدير" }).click();
  await expect(split.getByTestId("split-status")).toHaveText("كل البنود موزعة ✓");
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
