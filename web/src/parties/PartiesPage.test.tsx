// @vitest-environment jsdom
import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { current, load, resetForTests } from "../data/store";
import { memoryBackend } from "../data/testing";
import { showPage } from "../shell/testing/showPage";
import "./register";

const settings = { companyName: "ش", city: "الرياض", currency: "ر.س", vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90 };
const company = (parties: unknown[]) => ({ version: 1, settings, parties, items: [], prices: [{ id: "p", itemId: "i", source: "supplier", partyId: "s", covers: "materials", price: 1, includesVat: false, date: "2026-01-01", city: "", note: "" }], projects: [] });

beforeEach(() => { resetForTests(); localStorage.clear(); });
afterEach(() => { cleanup(); resetForTests(); });

it("an empty kind explains itself; a new party is saved with the company city", async () => {
  await load(memoryBackend(company([])));
  await showPage({ route: { page: "parties", kind: "contractor" }, go: vi.fn() });
  expect(screen.getByText(/لا يوجد المقاولون بعد/)).toBeTruthy();
  fireEvent.click(screen.getByRole("button", { name: "إضافة" }));
  const dialog = screen.getByRole("dialog");
  const save = within(dialog).getByRole("button", { name: "حفظ" }) as HTMLButtonElement;
  expect(save.disabled).toBe(true);
  fireEvent.change(within(dialog).getAllByRole("textbox")[0]!, { target: { value: " مقاول الكهرباء " } });
  fireEvent.click(save);
  expect(current().parties).toMatchObject([{ kind: "contractor", name: "مقاول الكهرباء", city: "الرياض" }]);
});

it("a supplier's price count opens the library filtered by it", async () => {
  await load(memoryBackend(company([{ id: "s", kind: "supplier", name: "مؤسسة النور" }])));
  const go = vi.fn();
  await showPage({ route: { page: "parties", kind: "supplier" }, go });
  fireEvent.click(screen.getByRole("button", { name: "1" }));
  expect(go).toHaveBeenCalledWith({ page: "catalog", party: "s" });
});
