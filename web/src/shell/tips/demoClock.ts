// The animation of a tool demo at time t: where the cursor is, whether it is pressed, the click ring,
// the key cap and the step reached. Pure, so the loop and its frames are tested without a page.

export type Point = readonly [number, number];

export interface KeyFrame {
  p: Point;
  step: number;
  drag?: boolean;
  key?: string;
}

export const FRAME_MS = 950;
export const HOLD_MS = 2100;
export const MOVE_SHARE = 0.6;
export const DRAG_SHARE = 0.85;
export const DEFAULT_START: Point = [262, 152];

export interface DemoFrame {
  // Frames reached so far (the current one included once its move is done).
  index: number;
  done: boolean;
  cursor: Point;
  pressed: boolean;
  // 0..1 while the click ring grows, else null.
  ring: number | null;
  keyCap: string | null;
  step: number;
}

export const cycleMs = (frames: readonly KeyFrame[]) => frames.length * FRAME_MS + HOLD_MS;

const ease = (f: number) => (f < 0.5 ? 2 * f * f : 1 - (-2 * f + 2) ** 2 / 2);

export function lastFrame(frames: readonly KeyFrame[], start: Point = DEFAULT_START): DemoFrame {
  const last = frames[frames.length - 1];
  return {
    index: frames.length - 1,
    done: true,
    cursor: last ? last.p : start,
    pressed: false,
    ring: null,
    keyCap: null,
    step: frames.reduce((m, k) => Math.max(m, k.step), 0),
  };
}

export function demoAt(frames: readonly KeyFrame[], time: number, start: Point = DEFAULT_START): DemoFrame {
  if (frames.length === 0) return lastFrame(frames, start);
  const t = ((time % cycleMs(frames)) + cycleMs(frames)) % cycleMs(frames);
  const i = Math.floor(t / FRAME_MS);
  if (i >= frames.length) return lastFrame(frames, start);
  const k = frames[i];
  const within = t - i * FRAME_MS;
  const f = Math.min(1, within / (FRAME_MS * (k.drag ? DRAG_SHARE : MOVE_SHARE)));
  const from = i === 0 ? start : frames[i - 1].p;
  const e = ease(f);
  const cursor: Point = [from[0] + (k.p[0] - from[0]) * e, from[1] + (k.p[1] - from[1]) * e];
  const reached = f >= 1;
  const share = within / FRAME_MS;
  const next = frames[i + 1];
  return {
    index: i,
    done: false,
    cursor,
    pressed: !!k.drag || (reached && !!next?.drag),
    ring: !k.drag && share >= 0.6 && share <= 0.9 ? (share - 0.6) / 0.3 : null,
    keyCap: k.key && reached ? k.key : null,
    step: k.step,
  };
}
