// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { SAVED_EVENT } from "./save";
import { SavedNotice, splitNameEnd } from "./SavedNotice";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const saved = (detail: object) => act(() => void window.dispatchEvent(new CustomEvent(SAVED_EVENT, { detail })));

it.each([
  ["كميات المشروع-2.xlsx", ["كميات المشروع", "-2.xlsx"]],
  ["عرض سعر 12.pdf", ["عرض سعر ", "12.pdf"]],
  ["تقرير.pdf", ["تقرير", ".pdf"]],
  ["بلا امتداد", ["بلا امتداد", ""]],
])("splitNameEnd(%s)", (name, parts) => expect(splitNameEnd(name)).toEqual(parts));

it("names the file with its end left to right, reveals it, shows a reveal failure and hides after 10 s", async () => {
  vi.useFakeTimers();
  const reveal = vi.fn().mockRejectedValueOnce({ code: "reveal", message: "تعذّر فتح مدير الملفات" });
  const { container } = render(<SavedNotice reveal={reveal} />);
  saved({ name: "كميات-3.xlsx", path: "/d/كميات-3.xlsx" });
  expect(container.querySelector("bdi[dir=ltr]")?.textContent).toBe("-3.xlsx");
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "أظهره في المجلد" })));
  expect(reveal).toHaveBeenCalledWith("/d/كميات-3.xlsx");
  expect(screen.getByRole("alert").textContent).toContain("تعذّر فتح مدير الملفات");
  saved({ name: "b.pdf" });
  expect(screen.queryByRole("alert")).toBeNull();
  expect(screen.queryByRole("button", { name: "أظهره في المجلد" })).toBeNull();
  act(() => void vi.advanceTimersByTime(9_900));
  expect(screen.queryByRole("status")).not.toBeNull();
  act(() => void vi.advanceTimersByTime(200));
  expect(screen.queryByRole("status")).toBeNull();
});
