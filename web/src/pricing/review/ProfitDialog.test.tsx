// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { current, load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import { storedCompany } from "../testDb";
import type { Project } from "../model";
import { ProfitDialog } from "./ProfitDialog";

beforeEach(() => resetForTests());
afterEach(() => (cleanup(), resetForTests()));

it("the sliders recompute the offer, apply stores the profit rate and a percentage discount, and the check tab lists far prices", async () => {
  const lines = [{ id: "a", division: "finishes", description: "بلاط", unit: "م²", qty: 10, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 100 } }];
  await load(memoryBackend(storedCompany([{ lines }])));
  render(<ProfitDialog projectId="p1" onClose={() => undefined} />);
  const dialog = screen.getByRole("dialog");
  // 1,000 cost sells at 1,221; net profit 1,221 − 1,000 − 110 = 111.
  expect(dialog.querySelector('[data-figure="net-profit"]')!.textContent).toBe("111.00 (9.1٪)");
  // The largest discount at 10 %: 111 / 1,221 = 9.1 %.
  expect(within(dialog).getByText("أكبر خصم قبل أن يصير الربح سالباً: 9.1٪")).toBeTruthy();
  fireEvent.change(within(dialog).getByRole("slider", { name: "خصم العميل" }), { target: { value: "5" } });
  fireEvent.change(within(dialog).getByRole("slider", { name: "نسبة الربح" }), { target: { value: "15" } });
  fireEvent.click(within(dialog).getByRole("button", { name: "طبّق على المشروع" }));
  const p = current().projects[0] as unknown as Project;
  expect([p.profitPct, p.discount]).toEqual([15, { kind: "pct", value: 5 }]);
  fireEvent.click(within(dialog).getByRole("tab", { name: "فحص السعر قبل الإرسال" }));
  expect(within(dialog).getByText("لا بند مسعّر يمكن مقارنته بمكتبتك.")).toBeTruthy();
});
