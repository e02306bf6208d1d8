// One goal's summary line: the figure and its goal, then ": met" or ": NOT met" (the form `make bench` collects).
// A missed goal fails the benchmark; soft, so the goals after it still print.
import { expect } from "vitest";

export const verdict = (met: boolean) => (met ? "met" : "NOT met");

export function goal(text: string, met: boolean): void {
  console.log(`${text}: ${verdict(met)}`);
  expect.soft(met, `goal missed: ${text}`).toBe(true);
}
