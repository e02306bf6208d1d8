import { describe, expect, it } from "vitest";
import { placeBelow, PreviewCache, previewKind } from "./preview";

describe("drawing previews", () => {
  it.each<[string, number | undefined, string]>([
    ["a.png", 10, "image"], ["a.JPEG", 10, "image"], ["a.webp", undefined, "image"], ["a.pdf", 10, "pdf"],
    ["a.pdf", 31 * 1024 * 1024, "none"], ["a.dwg", 90 * 1024 * 1024, "cad"], ["a.ifc", 1, "cad"], ["a.tif", 1, "none"],
  ])("%s of %s bytes: %s", (name, size, kind) => {
    expect(previewKind(name, size)).toBe(kind);
  });

  it("keeps 60 previews by path and size, releasing the oldest picture, and a fresh one for a changed file", () => {
    const released: string[] = [];
    const c = new PreviewCache((u) => released.push(u));
    for (let i = 0; i < 61; i++) c.set(PreviewCache.key(`/d/${i}.pdf`, 5), `blob:${i}`);
    expect(c.size).toBe(60);
    expect(released).toEqual(["blob:0"]);
    expect(c.get(PreviewCache.key("/d/1.pdf", 5))).toBe("blob:1");
    c.set(PreviewCache.key("/d/61.pdf", 5), "blob:61");
    expect(released).toEqual(["blob:0", "blob:2"]);
    expect(c.get(PreviewCache.key("/d/1.pdf", 6))).toBeUndefined();
    expect([placeBelow(500, 800), placeBelow(700, 800)]).toEqual([true, false]);
  });
});
