import { describe, expect, it } from "vitest";
import { cycleMs, demoAt, lastFrame, type KeyFrame } from "./demoClock";

const frames: KeyFrame[] = [
  { p: [100, 100], step: 1 },
  { p: [200, 100], step: 2, drag: true },
  { p: [200, 200], step: 2 },
  { p: [100, 200], step: 3, key: "Enter" },
];

describe("demo clock", () => {
  it("a demo of 4 key frames loops every 5,900 ms", () => {
    expect(cycleMs(frames)).toBe(5900);
    expect(demoAt(frames, 5900 + 100)).toEqual(demoAt(frames, 100));
  });

  it("moves with the eased progress from the start point, and arrives at 60 % of a plain frame", () => {
    expect(demoAt(frames, 0).cursor).toEqual([262, 152]);
    const half = demoAt(frames, 950 * 0.3);
    expect(half.cursor[0]).toBeCloseTo(181, 5);
    expect(demoAt(frames, 570).cursor).toEqual([100, 100]);
  });

  it("a drag frame is pressed and moves for 85 % of the frame; the frame before it presses once reached", () => {
    expect(demoAt(frames, 300).pressed).toBe(false);
    expect(demoAt(frames, 600).pressed).toBe(true);
    const drag = demoAt(frames, 950 + 950 * 0.8);
    expect(drag.pressed).toBe(true);
    expect(drag.cursor[0]).toBeLessThan(200);
    expect(drag.ring).toBeNull();
  });

  it("the click ring grows from 60 % to 90 % of a plain frame; a key cap shows once reached", () => {
    expect(demoAt(frames, 950 * 0.5).ring).toBeNull();
    expect(demoAt(frames, 950 * 0.75).ring).toBeCloseTo(0.5, 5);
    expect(demoAt(frames, 950 * 0.95).ring).toBeNull();
    expect(demoAt(frames, 3 * 950 + 100).keyCap).toBeNull();
    expect(demoAt(frames, 3 * 950 + 700).keyCap).toBe("Enter");
  });

  it("after the last frame the scene holds on the final frame with the largest step", () => {
    const hold = demoAt(frames, 4 * 950 + 1000);
    expect(hold).toEqual(lastFrame(frames));
    expect(hold).toMatchObject({ done: true, cursor: [100, 200], step: 3, pressed: false });
  });
});
