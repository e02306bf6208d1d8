// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { current, load, resetForTests } from "../../data/store";
import { memoryBackend } from "../../data/testing";
import { storedCompany } from "../../pricing/testDb";
import { effectiveTemplate } from "../template";
import { DesignerDialog } from "./DesignerDialog";

beforeEach(() => resetForTests());
afterEach(() => (cleanup(), resetForTests()));

const settings = () => current().settings as unknown as Record<string, unknown>;

it("stores the designer's choices in the company template: a look and its undo, a payment row, the next number of at least 1", async () => {
  await load(memoryBackend(storedCompany([])));
  render(<DesignerDialog onClose={() => undefined} />);
  fireEvent.click(screen.getByRole("button", { name: "مضغوط" }));
  expect(effectiveTemplate(settings()).font).toBe("tahoma");
  fireEvent.click(screen.getByRole("button", { name: "تراجع عن الشكل" }));
  expect(effectiveTemplate(settings()).font).toBe("noto");
  fireEvent.click(screen.getByRole("button", { name: "50 / 50" }));
  fireEvent.click(screen.getByRole("button", { name: "+ دفعة" }));
  expect(effectiveTemplate(settings()).payments.map((r) => r.pct)).toEqual([50, 50, 0]);
  fireEvent.change(screen.getByRole("spinbutton", { name: "الرقم التالي" }), { target: { value: "0" } });
  expect(settings().nextQuoteNo).toBe(1);
  fireEvent.change(screen.getByRole("textbox", { name: "بادئة الرقم" }), { target: { value: "OFFER-2026-" } });
  expect(effectiveTemplate(settings()).numberPrefix).toBe("OFFER-20");
});

it("the advanced tab turns the free layout on from the default one, inserts a field at the end and saves it on close", async () => {
  await load(memoryBackend(storedCompany([])));
  let closed = false;
  render(<DesignerDialog onClose={() => (closed = true)} />);
  fireEvent.click(screen.getByRole("tab", { name: "متقدم" }));
  fireEvent.click(screen.getByRole("checkbox", { name: "تخطيط حر للعرض" }));
  let tpl = effectiveTemplate(settings());
  expect(tpl.mode).toBe("advanced");
  expect(tpl.advancedHtml).toContain('data-b="items"');
  const editor = screen.getByRole("textbox", { name: "تخطيط العرض" });
  expect(editor.querySelector('[data-f="doc.no"]')?.getAttribute("contenteditable")).toBe("false");
  fireEvent.click(screen.getByRole("button", { name: "الرقم الضريبي" }));
  expect(editor.lastElementChild?.getAttribute("data-f")).toBe("co.vat");
  fireEvent.click(screen.getByRole("button", { name: "تم" }));
  tpl = effectiveTemplate(settings());
  expect(tpl.advancedHtml.endsWith('<span data-f="co.vat" contenteditable="false" class="fld">{co.vat}</span>')).toBe(true);
  expect(closed).toBe(true);
});
