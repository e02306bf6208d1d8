import { describe, expect, it } from "vitest";
import { searchPage, searchPageSync, SearchCancelled, type Seg } from "./match";
import { place, zigzag } from "./testShapes";

describe("symbol search on one page", () => {
  const sym = zigzag();

  it("finds plain, turned and mirrored copies, once each", async () => {
    const page = [...place(sym, 100, 100), ...place(sym, 300, 100, 90), ...place(sym, 100, 300, 0, true), ...place(sym, 300, 300, 33, true)];
    const hits = await searchPage(place(sym, 100, 100), page, 1);
    expect(hits).toHaveLength(4);
    expect(hits.every((h) => !h.weak && h.page === 1 && h.layer === "E-LITE")).toBe(true);
    expect(searchPageSync(place(sym, 100, 100), page, 1)).toHaveLength(4);
  });

  it("gives the corners of copies turned off the axes", async () => {
    const flag: Seg[] = [
      { x0: 0, y0: 0, x1: 20, y1: 0 }, { x0: 20, y0: 0, x1: 20, y1: 10 }, { x0: 20, y0: 10, x1: 0, y1: 10 }, { x0: 0, y0: 10, x1: 0, y1: 0 },
      { x0: 0, y0: 0, x1: 12, y1: 10 }, { x0: 16, y0: 2, x1: 18, y1: 2 },
    ];
    const hits = await searchPage(flag, [...flag, ...place(flag, 100, 0, 90), ...place(flag, 200, 0, 33)], 1);
    expect(hits).toHaveLength(3);
    const byX = hits.sort((a, b) => a.cx - b.cx);
    expect(byX[0].quad).toBeUndefined();
    expect(byX[0].box.map(Math.round)).toEqual([-2, -2, 22, 12]);
    expect(byX[1].quad).toBeUndefined();
    expect(byX[2].quad).toHaveLength(8);
    expect(byX.every((h) => !h.weak)).toBe(true);
  });

  it("keeps a copy with one of ten lines missing strong and one with four missing weak", async () => {
    const one = place(sym, 300, 100).filter((_, i) => i !== 4);
    const four = place(sym, 500, 100).filter((_, i) => ![1, 3, 5, 7].includes(i));
    const five = place(sym, 700, 100).filter((_, i) => ![1, 3, 5, 7, 9].includes(i));
    const hits = await searchPage(sym, [...sym, ...one, ...four, ...five], 1);
    const at = (x: number) => hits.find((h) => h.box[0] > x - 60 && h.box[0] < x + 60);
    expect(at(300)).toMatchObject({ score: 0.9 });
    expect(at(300)!.weak).toBeUndefined();
    expect(at(500)!.weak).toBe(true);
    expect(at(700)).toBeUndefined();
  });

  it("marks a copy among many unrelated lines weak", async () => {
    const clutter: Seg[] = [];
    for (let x = 294; x <= 312; x += 2) for (let y = 96; y <= 110; y += 4) clutter.push({ x0: x, y0: y, x1: x, y1: y + 2 });
    const hits = await searchPage(sym, [...sym, ...place(sym, 300, 100), ...clutter], 1);
    expect(hits.find((h) => h.cx > 200)!.weak).toBe(true);
    expect(hits.find((h) => h.cx < 200)!.weak).toBeUndefined();
  });

  it("stops when cancelled and finds nothing for a template under two lines", async () => {
    const page = Array.from({ length: 40 }, (_, i) => place(sym, i * 50, 0)).flat();
    await expect(searchPage(sym, page, 1, { cancel: { cancelled: true } })).rejects.toBeInstanceOf(SearchCancelled);
    expect(await searchPage(sym.slice(0, 1), page, 1)).toEqual([]);
  });
});
