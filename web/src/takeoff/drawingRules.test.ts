import { describe, expect, it } from "vitest";
import type { Project } from "../data/model";
import {
  COPY_LIMIT, dropChoice, earlierFor, folderSheets, isRealFile, lastOpened, rememberLast, revisionOf, shownName, sizeMb, wantsCopy,
} from "./drawingRules";

const project = (over: Partial<Project> = {}): Project =>
  ({ id: "p1", name: "P", overheadPct: null, contingencyPct: null, profitPct: null, lines: [], drawings: [], ...over }) as Project;

const memory = () => {
  const m = new Map<string, string>();
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
};

describe("drawing names and copies", () => {
  it("shows names without extensions, CAD ones marked", () => {
    expect(shownName("الدور الأرضي.PDF")).toBe("الدور الأرضي");
    expect(shownName("plan.dwg")).toBe("plan (DWG)");
    expect(shownName("plan.DXF")).toBe("plan (DXF)");
    expect(shownName("notes.txt")).toBe("notes.txt");
  });

  it("keeps a copy only of a real file the project has none of, up to 150 MB", () => {
    const p = project({ drawings: [{ key: "k1", path: "/a/x.pdf", name: "x.pdf", copy: "/d/dropped/0123456789abcdef/x.pdf" }] });
    expect(isRealFile("/data/dropped/0123456789abcdef/x.pdf")).toBe(false);
    expect(isRealFile("C:\\data\\dropped\\0123456789ABCDEF\\x.pdf")).toBe(false);
    expect(isRealFile("/home/u/dropped/x.pdf")).toBe(true);
    expect(wantsCopy(p, "k2", "/a/y.pdf", 100)).toBe(true);
    expect(wantsCopy(p, "k1", "/a/x.pdf", 100)).toBe(false);
    expect(wantsCopy(p, "k2", "/a/y.pdf", COPY_LIMIT)).toBe(true);
    expect(wantsCopy(p, "k2", "/a/y.pdf", 200 * 1024 * 1024)).toBe(false);
    expect(wantsCopy(p, "k2", "", 100)).toBe(false);
  });

  it("gives the large-file size with one decimal, at least 0.1", () => {
    expect(sizeMb(1000)).toBe("0.1");
    expect(sizeMb(52_428_800)).toBe("50.0");
    expect(sizeMb(1_572_864)).toBe("1.5");
  });
});

describe("revisions and earlier measurements", () => {
  const lines = [
    { id: "l1", srcKey: "tk:old:r1", qtySource: "حصر: Plan A.pdf" },
    { id: "l2", srcKey: "tk:gone1:r1", qtySource: "حصر: plan a.dxf" },
    { id: "l3", srcKey: "tk:gone2:r2", qtySource: "حصر: Plan A" },
    { id: "l4", srcKey: "tk:gone2:r3", qtySource: "حصر: Plan A" },
    { id: "l5", srcKey: "tk:other:r1", qtySource: "حصر: Plan B" },
  ] as unknown as Project["lines"];

  it("asks about a revision only when the old drawing at the path has work", () => {
    const p = project({ lines, drawings: [{ key: "old", path: "C:\\Plans\\A.pdf", name: "A" }, { key: "bare", path: "/b.pdf", name: "B" }] });
    const none = () => 0;
    expect(revisionOf(p, "c:/plans/a.pdf", "new", none)?.key).toBe("old");
    expect(revisionOf(p, "/b.pdf", "new", none)).toBeNull();
    expect(revisionOf(p, "/b.pdf", "new", (k) => (k === "bare" ? 3 : 0))?.key).toBe("bare");
    expect(revisionOf(p, "/b.pdf", "bare", () => 5)).toBeNull();
    const replaced = project({ lines, drawings: [{ key: "old", path: "C:\\Plans\\A.pdf", name: "A", replaced: true }] });
    expect(revisionOf(replaced, "C:\\Plans\\A.pdf", "new", none)).toBeNull();
  });

  it("finds earlier measurements by name, skipping project and removed drawings, latest save first", () => {
    const p = project({ lines, drawings: [{ key: "old", path: "/a.pdf", name: "A" }], droppedDrawings: ["gone1"] });
    const docs = new Map([["gone1", { n: 9, savedAt: 50 }], ["gone2", { n: 4, savedAt: 10 }], ["other", { n: 2, savedAt: 99 }]]);
    expect(earlierFor(p, "PLAN A.pdf", "new", docs)).toEqual({ key: "gone2", n: 4, lines: 2 });
    expect(earlierFor(p, "Plan A.pdf", "new", new Map([["gone2", { n: 0, savedAt: 1 }]]))).toBeNull();
    expect(earlierFor(p, "Plan C.pdf", "new", docs)).toBeNull();
  });
});

describe("page choices", () => {
  it("offers the last opened drawing, else the newest", () => {
    const p = project({ drawings: [
      { key: "a", path: "/a", name: "a", addedAt: "2026-01-01T00:00:00Z" },
      { key: "b", path: "/b", name: "b", addedAt: "2026-03-01T00:00:00Z" },
      { key: "c", path: "/c", name: "c", addedAt: "2026-09-01T00:00:00Z", replaced: true },
    ] });
    const s = memory();
    expect(lastOpened(p, s)?.key).toBe("b");
    rememberLast(s, "p1", "a");
    expect(lastOpened(p, s)?.key).toBe("a");
    s.setItem("brs-tk-last", "{broken");
    expect(lastOpened(p, s)?.key).toBe("b");
  });

  it("opens the first dropped PDF or DXF and refuses a DWG", () => {
    expect(dropChoice(["a.dwg", "b.PDF", "c.dxf"])).toEqual({ open: 1 });
    expect(dropChoice(["c.dxf", "b.pdf"])).toEqual({ open: 0 });
    expect(dropChoice(["a.dwg"])).toEqual({ refuse: "dwg" });
    expect(dropChoice(["a.txt"])).toBeNull();
  });

  it("matches folder sheets by path, else by name", () => {
    const p = project({ drawings: [{ key: "a", path: "C:\\F\\A.pdf", name: "A.pdf" }, { key: "b", path: "/x/B.dxf", name: "b.dxf" }] });
    const got = folderSheets(p, [
      { path: "c:/f/a.PDF", name: "a.PDF" }, { path: "/f/B.DXF", name: "B.DXF" }, { path: "/f/n.dwg", name: "n.dwg" }, { path: "/f/r.txt", name: "r.txt" },
    ]);
    expect(got.map((s) => s.drawing?.key ?? null)).toEqual(["a", "b", null]);
  });
});
