import { describe, expect, it } from "vitest";
import { chooseWorkspace, drawingFileName, drawingTitle, measuredLines, safeThumb, startWorkspace, SKIP_KEY } from "./boqDrawings";
import { line, project } from "./testLines";

const drawings = [
  { key: "k1", name: "Ground.PDF", path: "/p/Ground.PDF" },
  { key: "k2", name: "Roof.dwg", path: "/p/Roof.dwg" },
];

describe("project drawings", () => {
  const p = project([line({}, { srcKey: "tk:k1:a" }), line({}, { srcKey: "tk:k1:b" }), line({}, { srcKey: "tk:k10:a" }), line({})], { drawings });

  it("names drawings without their ending and counts the lines measured on each", () => {
    expect(drawingTitle(drawings[0])).toBe("Ground");
    expect([measuredLines(p, "k1"), measuredLines(p, "k2")]).toEqual([2, 0]);
  });

  it("renames only a changed name, keeping the ending", () => {
    expect(drawingFileName(drawings[0], " Ground ")).toBeNull();
    expect(drawingFileName(drawings[0], "")).toBeNull();
    expect(drawingFileName(drawings[0], "الأرضي")).toBe("الأرضي.PDF");
  });

  it.each([
    ["data:image/png;base64,iVBORw0KGgo=", true],
    ["data:image/svg+xml;base64,PHN2Zz4=", false],
    ["javascript:alert(1)", false],
    ["data:image/jpeg;base64,abc\"onerror=x", false],
  ])("shows the thumbnail %s: %s", (src, ok) => expect(safeThumb(src) !== undefined).toBe(ok));
});

describe("workspace choice on the device", () => {
  function memory() {
    const m = new Map<string, string>();
    return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), removeItem: (k: string) => void m.delete(k), m };
  }

  it("opens the last workspace directly only when the chooser is skipped", () => {
    const s = memory();
    expect(startWorkspace(s)).toBeNull();
    chooseWorkspace("takeoff", false, s);
    expect(startWorkspace(s)).toBeNull();
    chooseWorkspace("pricing", true, s);
    expect(s.m.get(SKIP_KEY)).toBe("1");
    expect(startWorkspace(s)).toBe("pricing");
    s.setItem("brs-ws", "bogus");
    expect(startWorkspace(s)).toBeNull();
  });
});
