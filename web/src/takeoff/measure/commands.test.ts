import { describe, expect, it } from "vitest";
import { assignKey, actionForKey, bindings, loadOverrides, saveOverrides } from "./keys";
import { normalise, resolve, startsTwoLetter, suggestions, twoLetterAction } from "./commands";

describe("the command line", () => {
  it.each([
    ["  rec ", { kind: "run", action: "arect" }],
    ["اغلق", { kind: "run", action: "close" }],
    ["أغلق", { kind: "run", action: "close" }],
    ["إعادة", { kind: "run", action: "redo" }],
    ["بُعد", { kind: "run", action: "dimlin" }],
    ["of 10", { kind: "run", action: "offset", arg: 10 }],
    ["OFFSET -2", { kind: "run", action: "offset", arg: -2 }],
    ["OF ٢٫٥", { kind: "run", action: "offset", arg: 2.5 }],
    ["z+", { kind: "run", action: "zoomin" }],
    ["DIML", { kind: "run", action: "dimlin" }],
    ["", { kind: "repeat" }],
    ["qqqq", { kind: "unknown", text: "qqqq" }],
  ])("%j", (text, want) => {
    expect(resolve(text)).toEqual(want);
  });

  it("normalises Arabic letter forms and suggests at most 7, by alias then by label", () => {
    expect(normalise(" مستوى ")).toBe("مستوي");
    expect(suggestions("D").length).toBeLessThanOrEqual(7);
    expect(suggestions("D").map((c) => c.action).slice(0, 4)).toEqual(["dimlin", "dimarc", "dimang", "dist"]);
    expect(suggestions("مستطيل").map((c) => c.action)).toEqual(["arect"]);
    // Commands the workspace cannot run are neither suggested nor run; typed in full they say so.
    expect(resolve("RECT", (a) => a !== "arect")).toEqual({ kind: "unavailable", action: "arect", text: "RECT" });
    expect(resolve("RE", (a) => a !== "arect")).toEqual({ kind: "run", action: "redo" });
  });

  it("waits for a second letter only after a letter that begins a two-letter alias", () => {
    expect(startsTwoLetter("o")).toBe(true);
    expect(twoLetterAction("o", "f")).toBe("offset");
    expect(twoLetterAction("Z", "I")).toBe("zoomin");
    expect(twoLetterAction("R", "X")).toBeNull();
    expect(startsTwoLetter("Y")).toBe(false);
    expect(startsTwoLetter("Shift")).toBe(false);
  });
});

describe("key bindings", () => {
  it("override the built-in letters, move a letter away from its old action, and reset", () => {
    const mem = new Map<string, string>();
    const store = { getItem: (k: string) => mem.get(k) ?? null, setItem: (k: string, v: string) => void mem.set(k, v), removeItem: (k: string) => void mem.delete(k) };
    expect(actionForKey("r", bindings(loadOverrides(store)))).toBe("arect");
    const next = assignKey(loadOverrides(store), "line", "r");
    saveOverrides(store, next);
    const map = bindings(loadOverrides(store));
    expect(actionForKey("R", map)).toBe("line");
    expect(map.get("arect")).toBe("");
    expect(actionForKey("L", map)).toBeNull();
    saveOverrides(store, new Map());
    expect(mem.has("brs-tk-keys")).toBe(false);
    mem.set("brs-tk-keys", '{"line":"LONG","poly":7}');
    expect(bindings(loadOverrides(store)).get("line")).toBe("L");
  });
});
