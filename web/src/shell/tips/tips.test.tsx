// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DemoCard } from "./DemoCard";
import { DEMOS, demoById } from "./demos";
import { HELP_EVENT, TooltipLayer, placeSideCard, placeTip } from "./TooltipLayer";

const rect = (left: number, top: number, width: number, height: number) =>
  ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON: () => ({}) }) as DOMRect;
const win = { width: 1000, height: 800 };

describe("placement", () => {
  it("below when there is room, above for an element 100 px above the bottom, 8 px inside the edges", () => {
    expect(placeTip(rect(400, 100, 100, 20), 200, 30, win)).toEqual({ top: 126, left: 350 });
    expect(placeTip(rect(400, 680, 100, 20), 200, 30, win)).toEqual({ top: 644, left: 350 });
    expect(placeTip(rect(0, 100, 20, 20), 200, 30, win).left).toBe(8);
    expect(placeTip(rect(990, 100, 10, 20), 200, 30, win).left).toBe(792);
  });
  it("a side card goes left when it fits, else right, its top 10 px above and kept inside", () => {
    expect(placeSideCard(rect(500, 300, 40, 40), 300, 200, win)).toEqual({ top: 290, left: 192 });
    expect(placeSideCard(rect(100, 750, 40, 40), 300, 200, win)).toEqual({ top: 592, left: 148 });
  });
});

describe("the tooltip layer", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.setItem("brs-tip-intro", "1");
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("shows a tip after its delay and hides it on a key press", () => {
    render(<><TooltipLayer /><button data-tip="احفظ المشروع" data-tip-delay="300">x</button></>);
    fireEvent.mouseOver(screen.getByText("x"));
    act(() => void vi.advanceTimersByTime(250));
    expect(screen.queryByRole("tooltip")).toBeNull();
    act(() => void vi.advanceTimersByTime(100));
    expect(screen.getByRole("tooltip").textContent).toBe("احفظ المشروع");
    fireEvent.keyDown(window, { key: "a" });
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("a tip on an element removed before the delay ends is not shown", () => {
    const { rerender } = render(<><TooltipLayer /><button data-tip="نص">x</button></>);
    fireEvent.mouseOver(screen.getByText("x"));
    rerender(<TooltipLayer />);
    act(() => void vi.advanceTimersByTime(700));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("a tool shows its help card, then the full demo; F1 opens the guide at that tool", () => {
    const help = vi.fn();
    window.addEventListener(HELP_EVENT, help);
    render(<><TooltipLayer /><button data-tool="poly">poly</button></>);
    fireEvent.mouseOver(screen.getByText("poly"));
    act(() => void vi.advanceTimersByTime(600));
    expect(screen.getByRole("tooltip").textContent).toContain("مساحة حرة بالأركان");
    expect(screen.queryByRole("img")).toBeNull();
    act(() => void vi.advanceTimersByTime(1300));
    expect(screen.getByRole("img", { name: "رسم متحرك يوضح خطوات الأداة" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "F1" });
    window.removeEventListener(HELP_EVENT, help);
    expect((help.mock.calls[0][0] as CustomEvent).detail).toEqual({ tab: "tools", tool: "poly" });
  });
});

it("with reduced motion every demo shows its last frame and the cursor does not move", () => {
  vi.useFakeTimers();
  const mm = vi.fn(() => ({ matches: true }));
  Object.defineProperty(window, "matchMedia", { value: mm, configurable: true });
  const demo = demoById("poly")!;
  render(<DemoCard demo={demo} full />);
  const d0 = screen.getByTestId("demo-cursor").getAttribute("d");
  act(() => void vi.advanceTimersByTime(2000));
  expect(screen.getByTestId("demo-cursor").getAttribute("d")).toBe(d0);
  expect(d0).toContain(`M${demo.frames.at(-1)!.p.join(",")}`);
  cleanup();
  vi.useRealTimers();
});

it("there are the 19 demos, each with steps, frames within the scene and badges", () => {
  expect(DEMOS.map((d) => d.id)).toEqual(["poly", "arect", "acircle", "area", "plines", "pick", "line", "tap", "count",
    "select", "sub", "room", "wall", "erase", "flight", "calib", "dist", "dim", "layoff"]);
  for (const d of DEMOS) {
    expect(d.steps.length).toBeGreaterThan(0);
    expect(Math.max(...d.frames.map((k) => k.step))).toBeLessThanOrEqual(d.steps.length);
    for (const k of d.frames) expect(k.p[0] >= 0 && k.p[0] <= 300 && k.p[1] >= 0 && k.p[1] <= 190).toBe(true);
  }
});

it("the intro hint waits for the page's frame, shows once and is remembered after 12 s", () => {
  vi.useFakeTimers();
  localStorage.removeItem("brs-tip-intro");
  const { rerender } = render(<TooltipLayer />);
  act(() => void vi.advanceTimersByTime(1600));
  expect(screen.queryByText("قف بالماوس على أي أيقونة أو اسم لترى شرحه.")).toBeNull();
  document.documentElement.dataset.ready = "1";
  rerender(<><TooltipLayer /><div className="shell" /></>);
  act(() => void vi.advanceTimersByTime(800));
  expect(screen.getByText("قف بالماوس على أي أيقونة أو اسم لترى شرحه.")).toBeTruthy();
  act(() => void vi.advanceTimersByTime(12_000));
  expect(screen.queryByText("قف بالماوس على أي أيقونة أو اسم لترى شرحه.")).toBeNull();
  expect(localStorage.getItem("brs-tip-intro")).toBe("1");
  cleanup();
  vi.useRealTimers();
});
