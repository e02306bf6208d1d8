import { beforeEach, expect, it } from "vitest";
import { jobs, lateness, newestJob, runningTime, setJob } from "./status";

beforeEach(() => jobs.set([]));

it("keeps a job's first start, shows the newest and removes a job registered without a label", () => {
  setJob("a", "قراءة المخطط", 1000);
  setJob("b", "تصدير", 2000);
  setJob("a", "قراءة المخطط: الصفحة 2", 3000);
  expect(jobs.get().find((j) => j.key === "a")).toEqual({ key: "a", label: "قراءة المخطط: الصفحة 2", start: 1000 });
  expect(newestJob(jobs.get())?.key).toBe("b");
  setJob("b", null);
  expect(jobs.get().map((j) => j.key)).toEqual(["a"]);
});

it.each([
  [0, "{s} ث", { s: 0 }],
  [59_999, "{s} ث", { s: 59 }],
  [60_000, "{m}:{ss} د", { m: 1, ss: "00" }],
  [125_400, "{m}:{ss} د", { m: 2, ss: "05" }],
])("running time of %d ms", (ms, text, values) => expect(runningTime(ms)).toEqual({ text, values }));

it.each([[1000, 1900, null], [1000, 2000, null], [1000, 2001, "1.0"], [1000, 4460, "3.5"]])(
  "tick due at %d arriving at %d is late by %s s", (due, at, s) => expect(lateness(due, at)).toBe(s));
