// @vitest-environment jsdom
import { render, screen, waitFor, cleanup } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { App } from "./App";

afterEach(cleanup);

it("shows the version answered by the program and reports that it mounted", async () => {
  const mounted = vi.fn();
  render(<App onMounted={mounted} />);
  expect(mounted).toHaveBeenCalled();
  await waitFor(() => expect(screen.getByTestId("version").textContent).toBe("0.15.224"), { timeout: 3000 });
  expect(screen.getByRole("heading").textContent).toBe("بريسوتان للشركات");
});
