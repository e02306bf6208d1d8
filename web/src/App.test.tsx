// @vitest-environment jsdom
import { render, screen, waitFor, cleanup } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { App } from "./App";

afterEach(cleanup);

it("loads the company, shows the version answered by the program and reports that it mounted", async () => {
  const mounted = vi.fn();
  render(<App onMounted={mounted} />);
  await waitFor(() => expect(mounted).toHaveBeenCalled(), { timeout: 8000 });
  await waitFor(() => expect(screen.getByTestId("version").textContent).toBe("0.15.224"), { timeout: 8000 });
  expect(screen.getByRole("heading").textContent).toBe("بريسوتان للشركات");
});

it("a company database that cannot be read is shown in a dialog, and the page is still ready", async () => {
  const mounted = vi.fn();
  render(<App onMounted={mounted} load={() => Promise.reject("تعذّر فتح ملف البيانات: Permission denied")} />);
  await waitFor(() => expect(mounted).toHaveBeenCalled(), { timeout: 8000 });
  const dialog = await screen.findByRole("dialog", { name: "تعذّر تحميل بيانات الشركة" }, { timeout: 8000 });
  expect(dialog.textContent).toContain("Permission denied");
});
