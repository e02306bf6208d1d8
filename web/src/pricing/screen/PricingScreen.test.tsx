// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { current, load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import "../register";
import type { Line, Project } from "../model";
import { storedCompany } from "../testDb";
import { PricingScreen } from "./PricingScreen";

function l(id: string, more: Partial<Line> = {}): Line {
  return { id, division: "finishes", code: "", description: `بند ${id}`, unit: "م²", qty: 2, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 }, ...more };
}

async function open(project: Partial<Project>, more: Record<string, unknown> = {}) {
  const company = storedCompany([{ qtyStage: { status: "ready", version: 1 }, ...project }]);
  await load(memoryBackend({ ...company, ...more }));
  return render(<PricingScreen projectId="p1" onStep={() => undefined} />);
}

const row = (id: string) => document.querySelector(`.price-table tr[data-line="${id}"]`) as HTMLElement;
const cost = (id: string) => within(row(id)).getByRole("textbox", { name: "التكلفة المباشرة للوحدة" }) as HTMLInputElement;
const stored = () => current().projects[0] as unknown as Project;

beforeEach(() => {
  resetForTests();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  resetForTests();
});

describe("fast cost entry", () => {
  it("a cost typed in the first row with Enter is stored and moves to the second row's cost", async () => {
    await open({ lines: [l("a"), l("b")] });
    const first = cost("a");
    first.focus();
    fireEvent.focus(first);
    fireEvent.change(first, { target: { value: "١٢٫٥" } });
    fireEvent.keyDown(first, { key: "Enter" });
    expect(document.activeElement).toBe(cost("b"));
    expect(stored().lines[0].rates).toEqual({ materials: 0, labor: 0, equipment: 0, subcontract: 12.5 });
    // 12.5 × 1.221 = 15.2625 → 15.26 a unit, × 2.
    expect(within(row("a")).getByText("15.26")).toBeTruthy();
    expect(within(row("a")).getByText("30.52")).toBeTruthy();
    expect(cost("a").value).toBe("12.50");
    expect(within(row("b")).getByText("غير مسعّر")).toBeTruthy();
  });
});

describe("proposals under unpriced rows", () => {
  it("a line matched with high confidence to a priced item shows its source, and the bulk action prices it", async () => {
    const items = [{ id: "i1", code: "F-1", division: "finishes", category: "", name: "دهان خاص للحمامات", spec: "", unit: "م²" }];
    const prices = [{ id: "pr1", itemId: "i1", source: "supplier", covers: "materials", price: 20, includesVat: false, date: "2099-01-01", city: "الرياض" }];
    await open({ lines: [l("a", { description: "طلاء غرف مبللة", libMatch: { key: "طلاء غرف مبلله", item: "i1", conf: "high" } })] }, { items, prices });
    const proposal = document.querySelector('.proposal-row[data-for="a"]') as HTMLElement;
    expect(proposal.textContent).toContain("مطابقة الخدمة مع مكتبتك: «دهان خاص للحمامات» · تطابق 95٪");
    const asked: string[] = [];
    window.confirm = (m?: string) => (asked.push(String(m)), true);
    fireEvent.click(screen.getByRole("button", { name: /اعتماد الأسعار المقترحة/ }));
    await new Promise((r) => setTimeout(r, 0));
    expect(asked[0]).toContain("سيُعتمد سعر مكتبة أسعارك");
    expect(stored().lines[0]).toMatchObject({ itemId: "i1", rates: { materials: 20 }, rateSources: { materials: "pr1" } });
    expect(document.querySelector('.proposal-row[data-for="a"]')).toBeNull();
  });
});

describe("the summary", () => {
  it("a discount of 0 removes the discount record", async () => {
    await open({ lines: [l("a", { rates: { materials: 0, labor: 0, equipment: 0, subcontract: 100 } })], discount: { kind: "pct", value: 5 } });
    const summary = screen.getByRole("complementary", { name: "ملخص التسعير" });
    const input = within(summary).getByRole("textbox", { name: "الخصم" });
    expect(within(summary).getByText(/\(12\.21\)/)).toBeTruthy();
    fireEvent.change(input, { target: { value: "0" } });
    fireEvent.blur(input);
    expect(stored().discount).toBeUndefined();
    expect(within(summary).queryByText(/\(12\.21\)/)).toBeNull();
  });
});

describe("entering the pricing view", () => {
  it("hands a draft quantity stage over once, and leaves a project without a stage unchanged", async () => {
    await open({ qtyStage: { status: "draft", version: 0 }, lines: [l("a")] } as Partial<Project>);
    expect(stored().qtyStage?.status).not.toBe("draft");
    cleanup();
    resetForTests();

    const company = storedCompany([{ lines: [l("a")] }]);
    delete (company.projects[0] as { qtyStage?: unknown }).qtyStage;
    await load(memoryBackend(company));
    const before = JSON.stringify(current().projects[0]);
    render(<PricingScreen projectId="p1" onStep={() => undefined} />);
    expect(row("a")).toBeTruthy();
    expect(JSON.stringify(current().projects[0])).toBe(before);
  });
});
