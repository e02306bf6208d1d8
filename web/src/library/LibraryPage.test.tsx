// @vitest-environment jsdom
import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { current, load, resetForTests } from "../data/store";
import { memoryBackend } from "../data/testing";
import { showPage } from "../shell/testing/showPage";
import { todayText } from "../pricing/money";
import "./register";

const today = todayText();
const company = {
  version: 1,
  settings: { companyName: "ش", city: "الرياض", currency: "ر.س", vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90 },
  parties: [{ id: "x", kind: "supplier", name: "مؤسسة النور" }, { id: "y", kind: "supplier", name: "شركة البناء" }],
  items: [{ id: "i1", code: "F-1", division: "finishes", category: "", name: "بلاط سيراميك", spec: "", unit: "م²" }],
  prices: [
    { id: "a", itemId: "i1", source: "supplier", partyId: "x", covers: "materials", price: 40, includesVat: false, date: today, city: "الرياض", note: "", preferred: true },
    { id: "b", itemId: "i1", source: "supplier", partyId: "y", covers: "materials", price: 36, includesVat: false, date: today, city: "الرياض", note: "" },
    { id: "old", itemId: "i1", source: "supplier", partyId: "y", covers: "labor", price: 9, includesVat: false, date: "2020-01-01", city: "الرياض", note: "" },
  ],
  projects: [],
};

beforeEach(() => { resetForTests(); localStorage.clear(); });
afterEach(() => { cleanup(); resetForTests(); });

it("the item dialog compares suppliers and makes the chosen one the only preferred entry", async () => {
  await load(memoryBackend(company));
  await showPage({ route: { page: "catalog" }, go: vi.fn() });
  expect(screen.getByText("مكتبة الأسعار")).toBeTruthy();
  fireEvent.click(screen.getByText("بلاط سيراميك"));
  const dialog = screen.getByRole("dialog");
  expect(within(dialog).getByText("+11.1٪")).toBeTruthy();
  fireEvent.click(within(dialog).getByRole("button", { name: "اعتمده" }));
  const preferred = current().prices.filter((p) => (p as { preferred?: boolean }).preferred).map((p) => p.id);
  expect(preferred).toEqual(["b"]);
});

it("the stale request confirms a price as still valid with a copy dated today", async () => {
  await load(memoryBackend(company));
  await showPage({ route: { page: "catalog" }, go: vi.fn() });
  fireEvent.click(screen.getByRole("button", { name: /طلب تحديث الأسعار القديمة/ }));
  fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "ما زال سارياً" }));
  // The load seeds design items of its own; only this item's labour entries count.
  const copies = current().prices.filter((p) => p.itemId === "i1" && p.covers === "labor");
  expect(copies.map((p) => [p.price, p.date])).toEqual([[9, "2020-01-01"], [9, today]]);
});
