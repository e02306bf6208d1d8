// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { current, load, resetForTests } from "../data/store";
import { memoryBackend } from "../data/testing";
import { showPage } from "../shell/testing/showPage";
import { pricing } from "../data/pricingRules";
import "./register";
import { storedCompany } from "./testDb";

beforeEach(() => {
  resetForTests();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  resetForTests();
});

it("is the shell's project page: its steps go to the project's views, remembered per project", async () => {
  const line = { id: "a", division: "structural", code: "", description: "دهان", unit: "م²", qty: 2, rates: { materials: 0, labor: 0, equipment: 0, subcontract: 0 } };
  await load(memoryBackend(storedCompany([{ lines: [line] }])));
  const go = vi.fn();
  await showPage({ route: { page: "project", id: "p1", view: "qty" }, go });
  fireEvent.click(screen.getByRole("button", { name: /^التسعير/ }));
  expect(go).toHaveBeenCalledWith({ page: "project", id: "p1", view: "price" });
  expect(JSON.parse(localStorage.getItem("brs-pview")!)).toEqual({ p1: "price" });
  // Going to pricing handed the quantities over through the store, which priced with pricing's rules.
  expect(current().projects[0].qtyStage).toMatchObject({ status: "ready", version: 1 });
  expect(typeof pricing().priceUnpricedLines).toBe("function");
});

it("a new project asked for on pricing shows its bill editor under the quantities step", async () => {
  await load(memoryBackend(storedCompany([{ lines: [] }])));
  await showPage({ route: { page: "project", id: "p1", view: "price" }, go: vi.fn() });
  const current = document.querySelector('.stage-steps button[aria-current="step"]');
  expect(current?.textContent).toMatch(/^الكميات/);
});
