// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { loadExcel } from "../../quote/xlsx/sheet";
import { qline, qproject } from "../../quote/testing";
import type { Settings } from "../../pricing/model";
import { WriteBackPanel, hasClientOrigin } from "./WriteBackPanel";

afterEach(cleanup);
const settings: Settings = { vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90, currency: "ر.س" };

async function clientBook(): Promise<Uint8Array> {
  const E = await loadExcel();
  const wb = new E.Workbook();
  const ws = wb.addWorksheet("BOQ");
  ws.addRow(["الوصف", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي"]);
  ws.addRow(["خرسانة مسلحة", "م3", 10]);
  ws.addRow(["بلاط", "م2", 50]);
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

it("refuses another format, prices the client's rows and saves a new file named after the client's", async () => {
  const project = qproject([
    qline({ materials: 900 }, { description: "خرسانة مسلحة", qty: 10, origin: { sheet: "BOQ", row: 2 } }),
    qline({ materials: 40 }, { description: "عزل", qty: 5 }),
  ]);
  expect(hasClientOrigin(project)).toBe(true);
  expect(hasClientOrigin(qproject([qline({})]))).toBe(false);
  const bytes = await clientBook();
  const save = vi.fn(async (name: string) => name);
  const pick = vi.fn().mockResolvedValueOnce({ path: "/x/a.pdf", name: "a.pdf" }).mockResolvedValue({ path: "/x/عميل.xlsx", name: "عميل.xlsx" });
  render(<WriteBackPanel project={project} settings={settings} deps={{ pickFile: pick, readBytes: async () => bytes, save }} />);
  fireEvent.click(screen.getByText("اختر ملف العميل (xlsx)"));
  expect((await screen.findByRole("status")).textContent).toBe("يُقبل ملف Excel بصيغة xlsx فقط.");
  fireEvent.click(screen.getByText("اختر ملف العميل (xlsx)"));
  expect(await screen.findByText(/مسعّر.* من .* في ملف العميل/, {}, { timeout: 10_000 })).toBeTruthy();
  expect(screen.getByText("عزل")).toBeTruthy();
  fireEvent.click(screen.getByText("احفظ الملف المسعّر"));
  expect((await screen.findByRole("status", {}, { timeout: 10_000 })).textContent).toBe("حُفظ الملف المسعّر. ملف العميل الأصلي لم يتغير.");
  expect(save.mock.calls[0][0]).toBe("عميل - مسعّر.xlsx");
});
