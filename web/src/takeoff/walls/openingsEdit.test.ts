import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { isIn, setDoorHeight, setListed, tick, toggleAuto } from "./openingsEdit";

const room: Meas = { id: "r", kind: "area", derive: { walls: true, autoDoors: [0.8], extra: [{ name: "a", n: 1, w: 1, h: 2.1, sill: 0 }, { name: "b", n: 1, w: 1, h: 2.1, sill: 1 }] } };
const door: Meas = { id: "d", kind: "count", name: "باب", el: "door" };
const win: Meas = { id: "w", kind: "count", name: "نافذة", el: "window" };

describe("a room's openings on its card", () => {
  it("a new door height carries the typed floor-level openings of the old height", () => {
    const d = setDoorHeight(room, 2.4).derive as Record<string, unknown>;
    expect(d.doorH).toBe(2.4);
    expect((d.extra as { h: number }[]).map((e) => e.h)).toEqual([2.4, 2.1]);
  });

  it("ticking a door adds it at 0.9 m and ignores the drawn doors; windows are in until unticked", () => {
    const withDoor = tick(room, door, true);
    expect(withDoor.derive).toMatchObject({ ops: [{ mid: "d", w: 0.9, h: 2.1, sill: 0 }], noAuto: true });
    expect(isIn(withDoor, door)).toBe(true);
    expect(isIn(room, win)).toBe(true);
    const noWin = tick(room, win, false);
    expect(noWin.derive).toMatchObject({ noOps: ["w"] });
    expect(isIn(noWin, win)).toBe(false);
    expect(isIn(tick(noWin, win, true), win)).toBe(true);
    expect(tick(withDoor, door, false).derive).toMatchObject({ ops: [] });
  });

  it("edits a listed size, and a window in by default is listed with it", () => {
    const r = setListed(room, win, "sill", 0.9, { w: 1.2, h: 1.5, sill: 1 });
    expect(r.derive).toMatchObject({ ops: [{ mid: "w", w: 1.2, h: 1.5, sill: 0.9 }] });
    expect(toggleAuto(toggleAuto(room)).derive).toMatchObject({ noAuto: false });
  });
});
