// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, expect, it, vi } from "vitest";
import { guardLeave, unsavedWorkGuard } from "./closeFlow";
import { DialogHost } from "./DialogHost";
import { pageFor, registerPage, type PageProps } from "./pages";
import { noProjects, type ShellProjects } from "./projects";
import { PRINT_EVENT, Shell } from "./Shell";

afterEach(cleanup);

beforeAll(() => {
  registerPage("dashboard", ({ go }: PageProps) => (
    <div>
      <button onClick={() => go({ page: "project", id: "a" })}>open a</button>
      <button onClick={() => go({ page: "project", id: "b" })}>open b</button>
    </div>
  ));
  registerPage("project", ({ route }: PageProps) => <p>project {String(route.id)} {String(route.view)}</p>);
});

function fakeProjects(changed: Set<string>) {
  const names: Record<string, string> = { a: "فيلا الرياض", b: "مستودع جدة" };
  const p: ShellProjects = {
    subscribe: () => () => undefined,
    revision: () => 0,
    name: (id) => names[id] ?? null,
    changed: (id) => changed.has(id),
    opened: vi.fn(),
    save: vi.fn(async (id: string) => void changed.delete(id)),
    discard: vi.fn(async (id: string) => void changed.delete(id)),
    flush: vi.fn(async () => undefined),
    defaultView: () => "pricing",
  };
  return p;
}

const key = (k: string, mods: object = {}) =>
  act(async () => void fireEvent.keyDown(window, { key: k, code: k.length === 1 ? `Key${k.toUpperCase()}` : k, ctrlKey: true, ...mods }));

async function openBoth(projects: ShellProjects) {
  render(<><Shell projects={projects} /><DialogHost /></>);
  fireEvent.click(screen.getByText("open a"));
  await act(async () => fireEvent.click(screen.getByRole("tab", { name: "الرئيسية" })));
  fireEvent.click(screen.getByText("open b"));
}

it("opens projects in tabs with their default stage and marks unsaved ones", async () => {
  const projects = fakeProjects(new Set(["b"]));
  await openBoth(projects);
  expect(screen.getByText("project b pricing")).toBeTruthy();
  const tabs = screen.getAllByRole("tab");
  expect(tabs.map((t) => t.textContent)).toEqual(["الرئيسية", "فيلا الرياض✕", "مستودع جدة●✕"]);
  expect(within(tabs[2]).getByText("●").getAttribute("title")).toBe("تعديلات بعد آخر حفظ (Ctrl+S للحفظ)");
  await key("Tab");
  expect(screen.getByText("open a")).toBeTruthy();
  await key("Tab", { shiftKey: true });
  expect(screen.getByText("project b pricing")).toBeTruthy();
});

it("Ctrl+W on an unsaved project asks; don't save discards and shows the neighbouring tab", async () => {
  const projects = fakeProjects(new Set(["b"]));
  await openBoth(projects);
  await key("w");
  const dialog = screen.getByRole("dialog", { name: "حفظ التغييرات في «مستودع جدة»؟" });
  await act(async () => fireEvent.click(within(dialog).getByText("لا تحفظ")));
  expect(projects.discard).toHaveBeenCalledWith("b");
  expect(screen.getByText("project a pricing")).toBeTruthy();
  expect(screen.getAllByRole("tab").length).toBe(2);
});

it("closing the window with two unsaved projects asks the plural question; cancel keeps it open", async () => {
  const projects = fakeProjects(new Set(["a", "b"]));
  await openBoth(projects);
  let answer!: Promise<boolean>;
  await act(async () => { answer = unsavedWorkGuard(); await new Promise((r) => setTimeout(r, 120)); });
  const dialog = screen.getByRole("dialog", { name: "حفظ التغييرات قبل الخروج؟" });
  expect(dialog.textContent).toContain("فيلا الرياض\nمستودع جدة");
  expect(within(dialog).getByText("احفظ الكل واخرج")).toBeTruthy();
  await act(async () => fireEvent.click(within(dialog).getByText("إلغاء")));
  await expect(answer).resolves.toBe(false);
  expect(projects.flush).not.toHaveBeenCalled();

  await act(async () => { answer = unsavedWorkGuard(); await new Promise((r) => setTimeout(r, 120)); });
  await act(async () => fireEvent.click(screen.getByText("احفظ الكل واخرج")));
  await expect(answer).resolves.toBe(true);
  expect(projects.save).toHaveBeenCalledTimes(2);
  expect(projects.flush).toHaveBeenCalled();
});

it("Ctrl+P with no page handling it shows the notice; a page that handles it prints", async () => {
  render(<Shell projects={fakeProjects(new Set())} />);
  await key("p");
  expect(screen.getByText("لا شيء هنا للطباعة.")).toBeTruthy();
  cleanup();
  const printed = vi.fn();
  const handler = (e: Event) => { (e as CustomEvent<{ handled: boolean }>).detail.handled = true; printed(); };
  window.addEventListener(PRINT_EVENT, handler);
  render(<Shell projects={fakeProjects(new Set())} />);
  await key("p");
  window.removeEventListener(PRINT_EVENT, handler);
  expect(printed).toHaveBeenCalled();
  expect(screen.queryByText("لا شيء هنا للطباعة.")).toBeNull();
});

it("the nothing-to-print notice shown again stays its full time from the second press", async () => {
  vi.useFakeTimers();
  try {
    render(<Shell projects={fakeProjects(new Set())} />);
    const shown = () => screen.queryByText("لا شيء هنا للطباعة.") !== null;
    await key("p");
    await act(async () => void vi.advanceTimersByTime(2000));
    await key("p");
    await act(async () => void vi.advanceTimersByTime(2000));
    expect(shown()).toBe(true);
    await act(async () => void vi.advanceTimersByTime(1100));
    expect(shown()).toBe(false);
  } finally {
    vi.useRealTimers();
  }
});

it("back is cancelable by a page, and Alt+Left goes back otherwise", async () => {
  render(<Shell projects={fakeProjects(new Set())} />);
  const backButton = screen.getByRole("button", { name: "رجوع" }) as HTMLButtonElement;
  expect(backButton.disabled).toBe(true);
  fireEvent.click(screen.getByText("open a"));
  await act(async () => fireEvent.click(screen.getByRole("tab", { name: "الرئيسية" })));
  expect(backButton.disabled).toBe(false);
  const cancel = (e: Event) => e.preventDefault();
  window.addEventListener("brs-back", cancel);
  await key("ArrowLeft", { ctrlKey: false, altKey: true });
  expect(screen.getByText("open a")).toBeTruthy();
  window.removeEventListener("brs-back", cancel);
  await key("ArrowLeft", { ctrlKey: false, altKey: true });
  expect(screen.getByText("project a pricing")).toBeTruthy();
});

it("the status bar shows the newest job with its time and the count of others; the analysis notice opens the result", async () => {
  const { analysis, setJob, jobs } = await import("./status");
  registerPage("analyze", () => <p>analysis page</p>);
  const { container } = render(<Shell projects={fakeProjects(new Set())} />);
  fireEvent.click(screen.getByText("open a"));
  act(() => {
    setJob("plan", "قراءة المخطط", Date.now() - 75_000);
    setJob("ocr", "قراءة النصوص", Date.now() - 3_000);
  });
  const bar = container.querySelector(".statusbar")!;
  expect(bar.textContent).toContain("قراءة النصوص");
  expect(bar.textContent).toContain("3 ث");
  expect(bar.textContent).toContain("+1");
  act(() => analysis.set({ running: false, stage: 3, stages: 3, label: "", done: { error: true } }));
  expect(screen.getByText("توقف التحليل بخطأ.")).toBeTruthy();
  await act(async () => fireEvent.click(screen.getByText("افتح النتيجة")));
  expect(screen.getByText("analysis page")).toBeTruthy();
  expect(screen.queryByText("توقف التحليل بخطأ.")).toBeNull();
  act(() => jobs.set([]));
  expect(bar.textContent).toContain("لا أعمال جارية");
});

it("a tab that opened before the company store was in counts its changes once the store arrives", async () => {
  const home = pageFor("dashboard")!;
  let early: PageProps["go"] | null = null;
  registerPage("dashboard", ({ go }: PageProps) => {
    early ??= go;
    return <p>home</p>;
  });
  try {
    const projects = fakeProjects(new Set());
    const { rerender } = render(<Shell projects={noProjects} />);
    // The handed-over file opens with the navigation of the first render, just as the store arrives.
    await act(async () => {
      rerender(<Shell projects={projects} />);
      early!({ page: "project", id: "b" });
    });
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["الرئيسية", "مستودع جدة✕"]);
    expect(projects.opened).toHaveBeenCalledWith("b");
  } finally {
    registerPage("dashboard", home);
  }
});

it("a screen guarding its work is left, by a tab or closing its project, only once it answers yes", async () => {
  await openBoth(fakeProjects(new Set()));
  expect(screen.getByText("project b pricing")).toBeTruthy();
  let answer = false;
  const asked = vi.fn(async () => answer);
  const stop = guardLeave(asked);
  try {
    const leaveBy = [
      () => fireEvent.click(screen.getByRole("tab", { name: "الرئيسية" })),
      () => fireEvent.click(screen.getByRole("button", { name: "فيلا الرياض" })),
      () => fireEvent.click(within(screen.getAllByRole("tab")[2]).getByRole("button", { name: "أغلق المشروع" })),
    ];
    for (const leave of leaveBy) {
      await act(async () => leave());
      expect(screen.getByText("project b pricing")).toBeTruthy();
    }
    expect(asked).toHaveBeenCalledTimes(3);
    answer = true;
    await act(async () => fireEvent.click(screen.getByRole("tab", { name: "الرئيسية" })));
    expect(screen.getByText("open a")).toBeTruthy();
    // Staying on the same route asks nothing.
    asked.mockClear();
    await act(async () => fireEvent.click(screen.getByRole("tab", { name: "الرئيسية" })));
    expect(asked).not.toHaveBeenCalled();
  } finally {
    stop();
  }
});
