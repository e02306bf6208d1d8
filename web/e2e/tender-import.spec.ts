// The client's bill on the import screen as users meet it: the numbering found offered as a choice, a
// changed version of the same file read again with the question about the rows it lost, and two
// different files of one name read side by side.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, testEndpoint } from "./fixtures";
import { eachTestWithFolder, newProjectId } from "./helpers";
import { takeoffKey } from "../src/takeoff/keys";

const run = eachTestWithFolder("brs-e2e-import-");

// Level-one headings numbered by MasterFormat divisions.
const CSI = [
  "م,الوصف,الوحدة,الكمية",
  "03 00 00,الخرسانة,,",
  "03 30 00,خرسانة مسلحة للقواعد,م3,40",
  "03 31 00,خرسانة مسلحة للأعمدة,م3,12.5",
  "26 00 00,الأعمال الكهربائية,,",
  "26 05 19,توريد وتمديد كابلات كهربائية,م.ط,300",
];

const stored = async (page: Page, id: string) => {
  const json = await page.evaluate((key) => window.__BRS_IPC__!.invoke("takeoff_load", { key }), takeoffKey(id, "brisotane-tender"));
  return JSON.parse(json as string) as { numbering?: string; rows: { text: string; ref: string }[] };
};

async function pick(page: Page, baseURL: string | undefined, files: string[]) {
  await testEndpoint(baseURL, "dialogs", [files]);
  await page.getByTestId("tender-import").getByRole("button", { name: "اختر ملفات" }).click();
}

test("the numbering found is offered and stored once chosen, and a bill read again asks before dropping the rows it lost", async ({ page, baseURL }) => {
  const id = await newProjectId(page, `ترقيم الاختبار ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const importer = page.getByTestId("tender-import");
  const bill = join(run.folder, "جدول العميل.csv");
  writeFileSync(bill, CSI.join("\n"));
  await pick(page, baseURL, [bill]);
  await expect(importer.getByTestId("tender-notice")).toContainText("قُرئ الجدول: 3 بنود جديدة");

  // The divisions are told as found, and until chosen the numbering counts as the company's own.
  await expect(importer).toContainText("يبدو أن الجدول مرقّم بأقسام CSI MasterFormat. أكّد ليُعتمد رقم القسم في الفرز.");
  await expect(importer).toContainText("حتى تختار، يُعامل الترقيم كترقيم خاص.");
  const csi = importer.getByRole("radio", { name: "أقسام CSI MasterFormat (المكتشف)" });
  await expect(csi).not.toBeChecked();
  await csi.check();
  await expect(importer).not.toContainText("حتى تختار، يُعامل الترقيم كترقيم خاص.");
  await expect.poll(async () => (await stored(page, id)).numbering).toBe("csi");
  const refs = (await stored(page, id)).rows.map((r) => `${r.text}=${r.ref}`);

  // The same file with a row taken out: cancelling the question leaves the tender as it was.
  writeFileSync(bill, CSI.filter((l) => !l.includes("للأعمدة")).join("\n"));
  for (const answer of ["إلغاء", "موافق"]) {
    await pick(page, baseURL, [bill]);
    const asked = page.getByRole("dialog");
    await expect(asked).toContainText("بند واحد كانت في النسخة السابقة من هذه الملفات ولم تعد فيها. تخرج من التوزيع، وقراراتها تبقى محفوظة إن عادت. تابع؟");
    await asked.getByRole("button", { name: answer }).click();
    await expect(asked).toHaveCount(0);
    if (answer === "إلغاء") expect((await stored(page, id)).rows.map((r) => `${r.text}=${r.ref}`)).toEqual(refs);
  }
  await expect(importer.getByTestId("tender-notice")).toContainText("بندان كما كان بقراراته");
  await expect(importer).toContainText("بندان في المناقصة");
  // The rows still there keep their references.
  await expect.poll(async () => (await stored(page, id)).rows.map((r) => `${r.text}=${r.ref}`)).toEqual(refs.filter((r) => !r.includes("للأعمدة")));
  expect(run.problems).toEqual([]);
});

test("two different files of one name are both read, the second under a numbered name", async ({ page, baseURL }) => {
  await newProjectId(page, `اسمان الاختبار ${Date.now()}`);
  await page.locator(".start-panel").getByRole("button", { name: "استورد جدول كميات العميل" }).click();
  const files = ["أ", "ب"].map((dir, i) => {
    mkdirSync(join(run.folder, dir));
    const f = join(run.folder, dir, "كميات.csv");
    writeFileSync(f, ["م,الوصف,الوحدة,الكمية", `1,${i === 0 ? "خرسانة مسلحة للقواعد" : "بلاط بورسلين للأرضيات"},م2,${10 + i}`].join("\n"));
    return f;
  });
  await pick(page, baseURL, files);
  const importer = page.getByTestId("tender-import");
  await expect(importer.getByTestId("tender-notice")).toContainText("قُرئ الجدول: بندان جديدان");
  await expect(importer.locator("p.warning")).toHaveText(["ملفان مختلفان باسم «كميات.csv»: الثاني قُرئ باسم «كميات (2).csv»."]);
  expect(run.problems).toEqual([]);
});
