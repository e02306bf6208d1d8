// Steps the tender browser tests take the same way on the split screen: the row nobody could place given a
// trade, a new contractor typed in, the request folders exported, and a written workbook read with openpyxl.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join, relative } from "node:path";
import type { Locator } from "@playwright/test";
import { python } from "../src/boq/fixtures/generated";
import { expect, testEndpoint } from "./fixtures";
import { filesUnder } from "./helpers";

/** The one row that needs the user is reviewed on the simple review and given the electrical trade. */
export async function reviewTheUnplacedRow(split: Locator) {
  await expect(split.getByRole("status").first()).toHaveText("بند واحد يحتاج رأيك");
  await split.getByTestId("split-trade").filter({ hasText: "بلا حرفة" }).getByRole("button", { name: /راجع/ }).click();
  await split.getByRole("searchbox", { name: "ابحث عن حرفة" }).fill("كهربائ");
  await split.getByTestId("split-walk").getByRole("button", { name: "الأعمال الكهربائية" }).click();
  await expect(split.getByText("انتهت المراجعة", { exact: false })).toBeVisible();
}

/** A new contractor typed into a row's chooser on the contractors step. */
export async function newContractorOn(row: Locator, name: string) {
  await row.getByRole("combobox", { name: "أضف مقاولاً" }).selectOption("+");
  await row.getByRole("textbox", { name: "اسم المقاول" }).fill(name);
  await row.getByRole("textbox", { name: "اسم المقاول" }).press("Enter");
  await expect(row).toContainText(name);
}

/** The request folders exported into a new folder "out" under `folder`, chosen in the scripted dialog; the
 * written files relative to it. */
export async function exportRequests(split: Locator, baseURL: string | undefined, folder: string): Promise<{ out: string; files: string[] }> {
  const out = join(folder, "out");
  mkdirSync(out, { recursive: true });
  await testEndpoint(baseURL, "dialogs", [out]);
  await split.getByRole("button", { name: "صدّر طلبات العروض" }).click();
  await expect(split.getByTestId("split-result")).toContainText("حُفظ");
  return { out, files: filesUnder(out).map((f) => relative(out, f)) };
}

/** The lines a Python script over openpyxl prints for a workbook. */
export const readBook = (script: string, file: string): string[] =>
  execFileSync(python(), ["-c", script, file], { encoding: "utf8" }).trim().split("\n");
