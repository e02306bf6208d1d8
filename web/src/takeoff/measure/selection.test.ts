import { expect, it } from "vitest";
import { selectionOf, setSelection, subscribeSelection } from "./selection";

it("keeps one selection per session and tells its listeners only about changes", () => {
  const a = {}, b = {};
  let calls = 0;
  const stop = subscribeSelection(a, () => calls++);
  setSelection(a, ["m1", "m2", "m1"]);
  expect(selectionOf(a)).toEqual(["m1", "m2"]);
  expect(selectionOf(b)).toEqual([]);
  setSelection(a, ["m1", "m2"]);
  setSelection(a, (now) => now.filter((id) => id !== "m1"));
  expect(selectionOf(a)).toEqual(["m2"]);
  expect(calls).toBe(2);
  stop();
  setSelection(a, []);
  expect(calls).toBe(2);
});
