// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { current, load, resetForTests } from "../data/store";
import { memoryBackend } from "../data/testing";
import { MarketCheckDialog } from "./MarketCheckDialog";
import { MarketBadge, MarketBadgeFull } from "./MarketBadge";
import { accuracyOf, viewFromRef } from "./market";
import { storedCompany } from "./testDb";
import { translate } from "../i18n";
import type { Line } from "./model";

const rates = (r: Record<string, number>) => ({ materials: 0, labor: 0, equipment: 0, subcontract: 0, ...r });
const ref = { covers: "subcontract", low: 80, mid: 100, high: 120 };

async function open(lines: unknown[]) {
  const db = storedCompany([{ name: "م", lines: lines as Line[] }]);
  await load(memoryBackend(db));
  render(<MarketCheckDialog projectId="p1" onClose={() => undefined} />);
}

beforeEach(() => resetForTests());
afterEach(() => {
  cleanup();
  resetForTests();
});

const line = (id: string, r: Record<string, number>, more: object = {}) => ({ id, division: "structural", code: "", description: `بند ${id}`, unit: "م²", qty: 1, rates: rates(r), marketRef: ref, ...more });
const rowOf = (id: string) => document.querySelector(`tr[data-line="${id}"]`) as HTMLElement | null;

it("lists only the far lines by default, applies the mid in proportion, and keeps a line on request", async () => {
  await open([line("far", { materials: 70, labor: 46 }), line("ok", { subcontract: 101 }), line("low", { subcontract: 50 }), line("none", {}, { marketRef: undefined })]);
  expect(screen.getByText(translate("البنود المقارنة: {n} بنداً، والبعيد منها عن السوق (أكثر من 15٪ أو خارج نطاقه): {f} بنداً.", { n: 3, f: 2 }))).toBeTruthy();
  expect(rowOf("ok")).toBeNull();
  expect(within(rowOf("far")!).getByText("+16.0٪")).toBeTruthy();

  fireEvent.click(within(rowOf("far")!).getByRole("button", { name: "اعتمد المتوسط" }));
  const far = current().projects[0].lines[0];
  expect(far.rates.materials + far.rates.labor).toBe(100);
  expect(far.rates).toMatchObject({ materials: 60.34, labor: 39.66 });
  expect(rowOf("far")).toBeNull();

  fireEvent.change(within(rowOf("low")!).getByRole("textbox", { name: "قيمة أخرى" }), { target: { value: "٩٠" } });
  fireEvent.click(within(rowOf("low")!).getByRole("button", { name: "طبّق" }));
  expect(current().projects[0].lines[2].rates.subcontract).toBe(90);

  fireEvent.click(screen.getByRole("checkbox", { name: "اعرض كل البنود" }));
  expect(rowOf("ok")).not.toBeNull();
  fireEvent.click(within(rowOf("ok")!).getByRole("button", { name: "أبقِ سعري" }));
  expect(rowOf("ok")).toBeNull();
  expect(current().projects[0].lines[1].rates.subcontract).toBe(101);
});

it("says so when no priced line has a market price", async () => {
  await open([line("a", {}), line("b", { labor: 5 }, { marketRef: undefined })]);
  expect(screen.getByText("لا بند مسعّر له تقدير سوق بعد.")).toBeTruthy();
});

it("draws the badge with the riyal sign, the accuracy class and its reasons, and the review tag", () => {
  const view = viewFromRef({ covers: "materials", low: 90, mid: 100, high: 110, sources: 4, estimated: true, models: { n: 3, agree: false }, city: "الرياض", date: "2026-12-30" });
  const acc = accuracyOf(view, "الرياض", 90, new Date(2026, 11, 31));
  const { container } = render(
    <>
      <MarketBadge view={view} acc={acc} />
      <MarketBadgeFull view={view} acc={acc} suspicious />
    </>,
  );
  const badge = container.querySelector(".market-badge")!;
  expect(badge.textContent).toContain("تقدير السوق بالذكاء الاصطناعي:");
  expect(badge.textContent).toContain("100.00");
  expect(badge.querySelector(".riyal")?.textContent).toBe("\u20C1");
  expect(badge.querySelector(".badge.acc-low")?.getAttribute("title")).toContain("تقدير بالذكاء الاصطناعي، لا من عروض أسعار");
  expect(badge.textContent).toContain("يحتاج مراجعة");
  const full = container.querySelector(".market-full")!;
  expect(full.textContent).toContain("تقدير ذكاء اصطناعي");
  expect(full.querySelector("[role=note]")).not.toBeNull();
  expect(full.textContent).toContain("90.00 – 110.00");
});
