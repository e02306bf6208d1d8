// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import { qline, qproject } from "../../quote/testing";
import { QuoteRequestDialog } from "./QuoteRequestDialog";

const company = {
  version: 1,
  settings: { companyName: "شركة البناء", city: "الرياض", currency: "ر.س", vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90 },
  parties: [{ id: "s1", kind: "supplier", name: "مصنع الكابلات" }, { id: "k", kind: "client", name: "العميل" }],
  items: [], prices: [], projects: [],
};

beforeEach(() => resetForTests());
afterEach(() => { cleanup(); resetForTests(); });

it("opens on the unpriced lines, offers suppliers and contractors only, copies the text and leads to the price import", async () => {
  await load(memoryBackend(company));
  const write = vi.fn(async (_text: string) => undefined);
  Object.defineProperty(navigator, "clipboard", { value: { writeText: write }, configurable: true });
  const go = vi.fn();
  const p = qproject([qline({ materials: 5 }, { description: "مسعّر" }), qline({}, { description: "كابل 4 مم", qty: 120, unit: "م.ط", division: "electrical" })]);
  render(<QuoteRequestDialog project={p} go={go} onClose={() => undefined} />);
  const [scope, party] = screen.getAllByRole("combobox") as HTMLSelectElement[];
  expect(scope.value).toBe("unpriced");
  expect([...party.options].map((o) => o.text)).toEqual(["— دون اسم —", "مصنع الكابلات"]);
  expect(screen.getByText(/بكمياتها، وعمود سعر فارغ يملؤه المورد/)).toBeTruthy();
  fireEvent.change(party, { target: { value: "s1" } });
  fireEvent.click(screen.getByText("انسخ النص"));
  expect(await screen.findByRole("status")).toBeTruthy();
  expect(write.mock.calls[0][0]).toContain("السلام عليكم مصنع الكابلات");
  expect(write.mock.calls[0][0]).toContain("1. كابل 4 مم");
  expect(write.mock.calls[0][0]).not.toContain("مسعّر");
  fireEvent.click(screen.getByText("استيراد عروض الموردين"));
  expect(go).toHaveBeenCalledWith({ page: "price-import" });
});

it("disables both actions when the chosen scope holds no line", async () => {
  await load(memoryBackend(company));
  render(<QuoteRequestDialog project={qproject([])} go={vi.fn()} onClose={() => undefined} />);
  expect((screen.getByText("احفظ ملف Excel") as HTMLButtonElement).disabled).toBe(true);
  expect((screen.getByText("انسخ النص") as HTMLButtonElement).disabled).toBe(true);
});
