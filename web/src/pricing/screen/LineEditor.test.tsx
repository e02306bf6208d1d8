// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { current, load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import { storedCompany } from "../testDb";
import type { Line } from "../model";
import { db, item, price } from "../testDb";
import { line, project } from "../testLines";
import { LineEditor } from "./LineEditor";

afterEach(() => (cleanup(), resetForTests()));

it("edits rates with their sources, uses the labour calculator (kept on the item too), and takes a saved library price net of VAT", async () => {
  const library = db([item("i1", "بلاط", "م²")], [price("i1", "materials", 57.5, { includesVat: true, date: "2026-11-01" }), price("i1", "labor", 9, { date: "2026-10-01" })]);
  await load(memoryBackend({ ...storedCompany([]), items: library.items, prices: library.prices }));
  let saved: Line | null = null;
  const l = line({ subcontract: 0 }, { itemId: "i1", division: "finishes", description: "بلاط أرضيات" });
  render(<LineEditor project={project([l])} line={l} db={library} onSave={(x) => (saved = x)} onClose={() => undefined} t={(s, v) => (v ? s.replace(/\{(\w+)\}/g, (_, k) => String(v[k])) : s)} />);
  const materials = document.getElementById("rate-materials") as HTMLInputElement;
  fireEvent.change(materials, { target: { value: "٣٠" } });
  fireEvent.blur(materials);
  expect(saved!.rates.materials).toBe(30);
  expect(saved!.rateSources?.materials).toBeUndefined();

  const labor = screen.getByRole("group", { name: "حاسبة العمالة اليومية" });
  fireEvent.change(within(labor).getByRole("textbox", { name: "أجر اليوم" }), { target: { value: "300" } });
  fireEvent.change(within(labor).getByRole("textbox", { name: "عدد العمال" }), { target: { value: "2" } });
  fireEvent.change(within(labor).getByRole("textbox", { name: "الإنتاج اليومي" }), { target: { value: "40" } });
  fireEvent.click(within(labor).getByRole("button", { name: "استخدم" }));
  expect(saved!.rates.labor).toBe(15);
  expect(saved!.laborCalc).toEqual({ wage: 300, crew: 2, output: 40 });
  expect((current().items[0] as unknown as { laborCalc?: unknown }).laborCalc).toEqual({ wage: 300, crew: 2, output: 40 });

  // Newest first: the materials entry of November, 57.50 with VAT is 50.00 before it.
  const list = document.querySelector(".saved-prices") as HTMLElement;
  fireEvent.click(within(list).getAllByRole("button", { name: "استخدمه" })[0]);
  expect(saved!.rates.materials).toBe(50);
  expect(saved!.rateSources?.materials).toBe(library.prices[0].id);
});
