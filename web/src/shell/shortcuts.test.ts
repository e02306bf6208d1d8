import { expect, it } from "vitest";
import { shortcutOf, type KeyPress } from "./shortcuts";

const press = (key: string, mods: Partial<KeyPress> = {}, code = ""): KeyPress =>
  ({ key, code: code || (key.length === 1 ? `Key${key.toUpperCase()}` : key), ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods });

it.each([
  [press("Tab", { ctrlKey: true }), { kind: "nextTab" }],
  [press("Tab", { ctrlKey: true, shiftKey: true }), { kind: "prevTab" }],
  [press("n", { ctrlKey: true }), { kind: "newProject" }],
  [press("S", { ctrlKey: true }), { kind: "save" }],
  [press("ي", { ctrlKey: true }, "KeyS"), { kind: "save" }],
  [press("o", { ctrlKey: true }), { kind: "home" }],
  [press("w", { ctrlKey: true }), { kind: "closeProject" }],
  [press("2", { ctrlKey: true }, "Digit2"), { kind: "stage", n: 2 }],
  [press("4", { ctrlKey: true }, "Numpad4"), { kind: "stage", n: 4 }],
  [press("5", { ctrlKey: true }, "Digit5"), null],
  [press("k", { ctrlKey: true }), { kind: "palette" }],
  [press("p", { ctrlKey: true }), { kind: "print" }],
  [press("ArrowLeft", { altKey: true }), { kind: "back" }],
  [press("BrowserBack"), { kind: "back" }],
  [press("N", { ctrlKey: true, shiftKey: true }), null],
  [press("s", { ctrlKey: true, altKey: true }), null],
  [press("ArrowLeft", { altKey: true, ctrlKey: true }), null],
  [press("s"), null],
  [press("j", { ctrlKey: true }), null],
  [press("s", { metaKey: true }), null],
])("%j -> %j", (e, action) => expect(shortcutOf(e, false)).toEqual(action));

it("Cmd counts on a Mac keyboard", () => {
  expect(shortcutOf(press("s", { metaKey: true }), true)).toEqual({ kind: "save" });
});

import { readScale } from "./scale";
it.each([["1", 1], ["1.15", 1.15], ["1.3", 1.3], ["1.2", 1], ["", 1], [null, 1], ["abc", 1], ["0", 1]] as const)(
  "scale %s reads as %d", (stored, n) => expect(readScale(stored)).toBe(n));
