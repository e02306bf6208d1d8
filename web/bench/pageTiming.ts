// Timing helpers of the bench pages run in the real window and in Chromium.

export const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;

// The longest gap between ticks of a zero-delay timer while `work` runs: how long the page could not answer.
export async function longestHold<T>(work: () => Promise<T>, onGap?: (gap: number) => void): Promise<{ value: T; hold: number }> {
  let hold = 0, last = performance.now(), on = true;
  const tick = () => {
    const now = performance.now();
    if (now - last > hold) {
      hold = now - last;
      onGap?.(hold);
    }
    last = now;
    if (on) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  try {
    const value = await work();
    return { value, hold };
  } finally {
    on = false;
  }
}
