// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { IfcSettingsDialog } from "./IfcSettingsDialog";
import { clampPosition, counterTick, RUN_FLOAT_KEY, savedPosition, type Counter } from "./RunFloat";

afterEach(cleanup);

describe("IFC settings dialog", () => {
  it("saves the picked preset and tells where to go on", async () => {
    const saved: [string, string][] = [];
    render(<IfcSettingsDialog save={async (name, text) => (saved.push([name, text]), name)} />);
    fireEvent.change(screen.getByLabelText(/صيغة IFC/), { target: { value: "1" } });
    fireEvent.click(screen.getByText("حفظ ملف الإعدادات"));
    expect(await screen.findByRole("status")).toHaveProperty("textContent", "حُفظ «Brisotane-IFC2x3-Coordination-View-2.0.json». تابع من الخطوة 2.");
    expect(JSON.parse(saved[0][1]).IFCVersion).toBe(21);
  });

  it("shows nothing when the save fails or is cancelled", async () => {
    render(<IfcSettingsDialog save={async () => null} />);
    fireEvent.click(screen.getByText("حفظ ملف الإعدادات"));
    await new Promise((r) => setTimeout(r, 10));
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("running take-off panel", () => {
  it("climbs to 12.5 by max(0.3, target / 12), holds 14 ticks, then goes to 18.3", () => {
    let c: Counter = { value: 0, target: 0, hold: 0 };
    let ticks = 0;
    while (c.value < 12.5) (c = counterTick(c)), ticks++;
    expect([c.value, ticks]).toEqual([12.5, 12]);
    for (let i = 0; i < 14; i++) c = counterTick(c);
    expect(c.value).toBe(12.5);
    expect(counterTick(c)).toEqual({ value: 0, target: 1, hold: 0 });
  });

  it("keeps the panel inside the window with an 8-pixel margin", () => {
    expect(clampPosition({ x: -50, y: 5000 }, { w: 200, h: 100 }, { w: 1000, h: 700 })).toEqual({ x: 8, y: 592 });
  });

  it("ignores an unreadable saved position", () => {
    localStorage.setItem(RUN_FLOAT_KEY, "{not json");
    expect(savedPosition()).toBeNull();
    localStorage.setItem(RUN_FLOAT_KEY, JSON.stringify({ x: 40, y: "a" }));
    expect(savedPosition()).toBeNull();
    localStorage.setItem(RUN_FLOAT_KEY, JSON.stringify({ x: 40, y: 60 }));
    expect(savedPosition()).toEqual({ x: 40, y: 60 });
  });
});
