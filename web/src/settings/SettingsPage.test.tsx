// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { current, flush, load, resetForTests } from "../data/store";
import { emptyCompany, line, memoryBackend, project } from "../data/testing";
import { showPage } from "../shell/testing/showPage";
import "./register";

beforeEach(() => {
  resetForTests();
  vi.spyOn(window, "confirm").mockReturnValue(true);
  vi.spyOn(window, "alert").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  resetForTests();
  vi.restoreAllMocks();
});

const show = () => showPage({ route: { page: "settings" }, go: vi.fn() });

it("unticking quantities-first disables the lock quantities box", async () => {
  const base = emptyCompany();
  await load(memoryBackend({ ...base, settings: { ...base.settings, splitPricing: true } }));
  await show();
  const lock = screen.getByRole("checkbox", { name: "اقفل الكميات بعد تسليمها للتسعير" }) as HTMLInputElement;
  expect(lock.disabled).toBe(false);
  fireEvent.click(screen.getByRole("checkbox", { name: /الكميات أولاً/ }));
  expect(current().settings.splitPricing).toBe(false);
  expect(lock.disabled).toBe(true);
  await flush();
});

it("a backup file with version 2 is refused and the data is untouched; version 1 replaces it", async () => {
  await load(memoryBackend(emptyCompany({ projects: [project("today", [line("a")])] })));
  await show();
  const before = current();
  const input = screen.getByLabelText("استعادة نسخة احتياطية", { selector: "input" });
  const file = (tree: object) => new File([JSON.stringify(tree)], "b.json", { type: "application/json" });
  const pick = async (f: File) => act(async () => { fireEvent.change(input, { target: { files: [f] } }); await new Promise((r) => setTimeout(r, 20)); });
  await pick(file({ ...emptyCompany(), version: 2, projects: [] }));
  expect(window.alert).toHaveBeenCalledWith("الملف ليس نسخة احتياطية صالحة من بريسوتان.");
  expect(current()).toBe(before);
  await pick(file(emptyCompany({ projects: [project("old", [line("x")])] })));
  expect(current().projects.map((p) => p.id)).toEqual(["old"]);
  await flush();
});

it("typing the company name letter by letter saves the settings once, 600 ms after the last key", async () => {
  const backend = memoryBackend(emptyCompany());
  await load(backend);
  await flush();
  await show();
  vi.useFakeTimers();
  try {
    const field = screen.getByLabelText("اسم الشركة");
    let text = "";
    for (const ch of "مؤسسة") {
      text += ch;
      fireEvent.change(field, { target: { value: text } });
      act(() => vi.advanceTimersByTime(200));
    }
    expect(current().settings.companyName).toBe("ش");
    expect((field as HTMLInputElement).value).toBe("مؤسسة");
    act(() => vi.advanceTimersByTime(400));
    expect(current().settings.companyName).toBe("مؤسسة");
    const saves = backend.saves.length;
    await act(async () => { vi.advanceTimersByTime(1000); });
    expect(backend.saves.length).toBe(saves + 1);
  } finally {
    vi.useRealTimers();
  }
});
