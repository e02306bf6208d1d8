// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import { storedCompany } from "../../pricing/testDb";
import { QuotePanel } from "./QuotePanel";

beforeEach(() => resetForTests());
afterEach(() => (cleanup(), resetForTests()));

const snap = (rev: number, lines: [string, number, number][], total: number) => ({
  rev,
  date: `2026-12-0${rev + 1}`,
  total,
  lang: "ar",
  lines: lines.map(([key, qty, price]) => ({ key, desc: key.split("|")[1], unit: "م²", qty, price, total: qty * price })),
});

it("shows the number and checklist, and compares revisions line by line", async () => {
  const lines = [{ id: "a", division: "finishes", description: "دهان", unit: "م²", qty: 3, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } }];
  const quoteRevs = [snap(0, [["|دهان|م²", 2, 10], ["|بلاط|م²", 1, 50]], 80.5), snap(1, [["|دهان|م²", 3, 10], ["|عزل|م²", 1, 5]], 40.25)];
  await load(memoryBackend(storedCompany([{ lines, quoteNo: "Q-2026-004", quoteRev: 1, quoteDate: "2026-12-02", quoteRevs }])));
  const steps: string[] = [];
  render(<QuotePanel projectId="p1" onStep={(s) => steps.push(s)} />);
  expect(document.querySelector('[data-field="number"]')!.textContent).toBe("Q-2026-004-R1");
  const priced = document.querySelector('[data-check="priced"]') as HTMLElement;
  fireEvent.click(within(priced).getByRole("button", { name: "سعّرها" }));
  expect(steps).toEqual(["price"]);

  fireEvent.click(screen.getByRole("button", { name: "مقارنة الإصدارات" }));
  const dialog = screen.getByRole("dialog", { name: "مقارنة الإصدارات" });
  const rows = [...dialog.querySelectorAll(".revision-table tbody tr")].map((r) => [...r.querySelectorAll("td")].map((c) => c.textContent));
  expect(rows).toEqual([
    ["Q-2026-004", "2026-12-01", "2", "80.50", "—"],
    ["Q-2026-004-R1", "2026-12-02", "2", "40.25", "-40.25"],
  ]);
  const diffs = [...dialog.querySelectorAll(".diff-table tr")].map((r) => [r.getAttribute("data-kind"), r.querySelectorAll("td")[2].textContent]);
  expect(diffs).toEqual([
    ["changed", "2 ← 3"],
    ["added", "1"],
    ["removed", "1"],
  ]);
  fireEvent.change(within(dialog).getByRole("combobox", { name: "الإصدار الأقدم" }), { target: { value: "1" } });
  expect(within(dialog).getByText("اختر إصدارين مختلفين.")).toBeTruthy();
});
