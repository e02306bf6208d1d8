import { describe, expect, it } from "vitest";
import { place, zigzag } from "./testShapes";
import type { Seg } from "./match";
import { searchPages, selectionCut, selectionLabel, type PlacedText, type SymbolPages } from "./pages";
import { deleteCustomItem, listCustomItems, saveCustomItem } from "./custom";
import { blockBaseName, familyOf, fitOf } from "./families";
import { findInLibrary, LIBRARY_KEY, readLibrary, saveToLibrary, searchLibrary, type KeyStore } from "./library";

function source(pages: Record<number, { segs: Seg[]; texts: PlacedText[] }>): SymbolPages {
  return { segments: async (p) => pages[p]?.segs ?? [], texts: async (p) => pages[p]?.texts ?? [] };
}
const sym = zigzag();
const tpl = place(sym, 100, 100);
const selBox = { x0: 85, y0: 90, x1: 125, y1: 115 };

describe("search over sheets", () => {
  it("flags copies in a legend and reads the legend text of the template", async () => {
    const src = source({
      1: { segs: [...tpl, ...place(sym, 300, 100)], texts: [{ s: "Ceiling light fitting", x: 180, y: 104 }] },
      2: { segs: [...place(sym, 100, 600), ...place(sym, 500, 100)], texts: [{ s: "LEGEND:", x: 460, y: 60 }] },
    });
    const progress: number[] = [];
    const r = await searchPages(src, 1, tpl, selBox, [1, 2], { progress: (d) => progress.push(d) });
    expect(progress).toEqual([1, 2]);
    expect(r.template).toBe(10);
    expect(r.hits).toHaveLength(4);
    expect(r.hits.filter((h) => h.legend).map((h) => [h.page, Math.round(h.cx / 100)])).toEqual([[2, 5]]);
    expect(r.legend).toBe("Ceiling light fitting");
    expect(r.cut).toBeUndefined();
  });

  it("flags copies drawn in a door schedule, a column of tags with their rows", async () => {
    const rows = [1, 2, 3, 4].map((k) => ({ y: 100 + 40 * k, tag: `D${k}` }));
    const src = source({
      1: {
        segs: [...tpl, ...rows.flatMap((r) => place(sym, 640, r.y - 10)), ...place(sym, 300, 500)],
        texts: rows.flatMap((r) => [{ s: r.tag, x: 600, y: r.y, h: 7 }, { s: "900x2100", x: 720, y: r.y, h: 7 }]),
      },
    });
    const r = await searchPages(src, 1, tpl, selBox, [1]);
    expect(r.hits).toHaveLength(6);
    expect(r.hits.filter((h) => h.legend).map((h) => Math.round(h.cx))).toHaveLength(4);
    expect(r.hits.filter((h) => !h.legend).map((h) => Math.round(h.cx / 100))).toEqual([1, 3]);
  });

  it("tags each copy with its label when the labels differ, and none when all read the same", async () => {
    const segs: Seg[] = [], texts: PlacedText[] = [], same: PlacedText[] = [];
    for (let i = 0; i < 10; i++) {
      segs.push(...place(sym, 100 + i * 80, 100));
      texts.push({ s: `L-${String(i + 1).padStart(2, "0")}`, x: 110 + i * 80, y: 125 }, { s: "2x4", x: 100 + i * 80, y: 90 });
      same.push({ s: "L-01", x: 110 + i * 80, y: 125 });
    }
    const r = await searchPages(source({ 1: { segs, texts } }), 1, tpl, selBox, [1]);
    expect(r.hits.map((h) => h.tag).sort()).toEqual(["L-01", "L-02", "L-03", "L-04", "L-05", "L-06", "L-07", "L-08", "L-09", "L-10"]);
    const r2 = await searchPages(source({ 1: { segs, texts: same } }), 1, tpl, selBox, [1]);
    expect(r2.hits.some((h) => h.tag)).toBe(false);
  });

  it("weakens hits off the template's layer and strengthens weak hits carrying the label", async () => {
    const segs = [...tpl, ...place(sym, 200, 100), ...place(sym, 300, 100), ...place(sym, 400, 100, 0, false, "A-FURN"),
      ...place(sym, 500, 100).filter((_, i) => i < 8)];
    const texts = [{ s: "LT1", x: 104, y: 104 }, { s: "LT1", x: 204, y: 104 }, { s: "LT1", x: 304, y: 104 }, { s: "LT1", x: 504, y: 104 }];
    const r = await searchPages(source({ 1: { segs, texts } }), 1, tpl, selBox, [1]);
    expect(r.label).toBe("LT1");
    const at = (x: number) => r.hits.find((h) => Math.abs(h.cx - x - 4) < 20)!;
    expect(at(400).weak).toBe(true);
    expect(at(500).weak).toBeUndefined();
    expect(at(200).weak).toBeUndefined();
  });

  it("reads labels and finds a selection that cut a wall", () => {
    const texts = [{ s: "12", x: 1, y: 1 }, { s: "WL-102", x: 2, y: 2 }, { s: "far", x: 90, y: 90 }];
    expect(selectionLabel(texts, { x0: 0, y0: 0, x1: 10, y1: 10 })).toBe("WL-102");
    expect(selectionLabel([{ s: "Lamp A", x: 1, y: 1 }], { x0: 0, y0: 0, x1: 10, y1: 10 })).toBe("Lamp A");
    const wallIn: Seg[] = [{ x0: 0, y0: 0, x1: 10, y1: 0 }, { x0: 0, y0: 3, x1: 10, y1: 3 }];
    const page: Seg[] = [...wallIn, { x0: 10, y0: 0, x1: 14, y1: 0 }, { x0: 10, y0: 3, x1: 14, y1: 3 }];
    expect(selectionCut(wallIn, page)).toBe(true);
    expect(selectionCut(wallIn, wallIn)).toBe(false);
    expect(selectionCut(sym, sym)).toBe(false);
  });

  it("stops with the cancellation error", async () => {
    const cancel = { cancelled: true };
    await expect(searchPages(source({ 1: { segs: tpl, texts: [] } }), 1, tpl, selBox, [1], { cancel })).rejects.toMatchObject({ code: "search_cancelled" });
  });
});

function memoryStore(): KeyStore & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) };
}

describe("symbol library", () => {
  it("updates one entry when the same symbol is saved at another scale, and finds it", () => {
    const store = memoryStore();
    saveToLibrary(tpl, 50, { name: "Light", unit: "عدد", division: "electrical" }, store, 1000);
    const twice = place(sym.map((s) => ({ x0: s.x0 / 2, y0: s.y0 / 2, x1: s.x1 / 2, y1: s.y1 / 2 })), 10, 10, 90);
    const list = saveToLibrary(twice, 100, { name: "Ceiling light", unit: "عدد", division: "electrical" }, store, 2000);
    expect(list).toHaveLength(1);
    expect(list[0]).toMatchObject({ name: "Ceiling light", uses: 2, at: new Date(2000).toISOString() });
    expect(list[0].id).toMatch(/^sym[0-9a-z]+$/);
    expect(findInLibrary(place(sym, 0, 0, 0, true), 50, list)?.id).toBe(list[0].id);
    expect(findInLibrary(place(sym, 0, 0), 200, list)).toBeNull();
    expect(saveToLibrary(tpl, 50, { name: "  ", unit: "", division: "" }, store)).toHaveLength(1);
  });

  it("keeps the 300 most used entries and reads bad content as empty", () => {
    const store = memoryStore();
    const entry = (i: number, uses: number) => ({ id: `s${i}`, name: `n${i}`, unit: "", division: "", segs: [[0, 0, i + 1, 0], [0, 0, 0, i + 1]], w: i + 1, h: i + 1, uses, at: "" });
    store.setItem(LIBRARY_KEY, JSON.stringify(Array.from({ length: 300 }, (_, i) => entry(i, 5))));
    const long = [{ x0: 0, y0: 0, x1: 5000, y1: 0 }, { x0: 0, y0: 0, x1: 0, y1: 7000 }];
    const out = saveToLibrary(long, 1, { name: "new", unit: "", division: "" }, store);
    expect(out).toHaveLength(300);
    expect(out.some((e) => e.name === "new")).toBe(false);
    store.setItem(LIBRARY_KEY, "{not json");
    expect(readLibrary(store)).toEqual([]);
    store.setItem(LIBRARY_KEY, JSON.stringify([{ id: 1 }, entry(1, 1)]));
    expect(readLibrary(store).map((e) => e.id)).toEqual(["s1"]);
  });

  it("searches its entries on sheets with a scale only", async () => {
    const store = memoryStore();
    const list = saveToLibrary(tpl, 50, { name: "Light", unit: "", division: "" }, store);
    const pages: Record<number, Seg[]> = { 1: [...tpl, ...place(sym, 300, 300, 45)], 2: place(sym, 0, 0) };
    const r = await searchLibrary(async (p) => pages[p], [1, 2], (p) => (p === 1 ? 50 : null), undefined, list);
    expect(r).toHaveLength(1);
    expect(r[0].hits.map((h) => h.page)).toEqual([1, 1]);
  });
});

describe("symbol families", () => {
  it.each([
    ["Xref-A|DOOR_SINGLE*U12", null, "door"], ["NORTH ARROW", "0", "annotation"], ["level-mark", null, "annotation"],
    ["FHC-1", null, "cab"], ["F-SD", null, "alarm"], ["FA1", null, "alarm"], ["C12", null, "col"], ["Block 7", "E-LITE", "light"],
    ["Block 7", "M-HVAC-EQUIP", "equip"], ["xyz", "A-DIMS", "annotation"], ["xyz", "abc", null], ["مخارج هواء", null, "term"],
  ] as const)("%s on %s is %s", (b, l, fam) => expect(familyOf(b, l)).toBe(fam));

  it("judges the fit of a block for an item kind", () => {
    expect(fitOf("door", "DOOR-90", "A-DOOR")).toEqual({ fit: "yes", fam: "door" });
    expect(fitOf("door", "WINDOW-1", null)).toEqual({ fit: "no", fam: "window" });
    expect(fitOf("fix", "FLOOR DRAIN", "0")).toEqual({ fit: "unknown", fam: "drain" });
    expect(fitOf("fix", "FLOOR DRAIN", "P-SANITARY")).toMatchObject({ fit: "yes" });
    expect(fitOf("other", "DOOR", null).fit).toBeNull();
    expect(fitOf("door", "qqq", null).fit).toBeNull();
    expect(blockBaseName("a|b|WC*U3")).toBe("WC");
  });
});

describe("custom item definitions", () => {
  it("replaces by discipline, mode and name, keeps 30 per discipline and drops bad entries", () => {
    const store = memoryStore();
    expect(saveCustomItem({ disc: "elec", name: " ", mode: "pt", tool: "count" }, store)).toEqual([]);
    const a = saveCustomItem({ disc: "elec", name: " Socket ", mode: "pt", tool: "count", desc: "x".repeat(300) }, store, 1);
    expect(a[0]).toMatchObject({ name: "Socket", id: "u1" });
    expect(a[0].desc).toHaveLength(200);
    const b = saveCustomItem({ disc: "elec", name: "Socket", mode: "pt", tool: "count" }, store, 2);
    expect(b.map((e) => e.id)).toEqual(["u1"]);
    for (let i = 0; i < 35; i++) saveCustomItem({ disc: "elec", name: `n${i}`, mode: "len", tool: "line" }, store, 10 + i);
    saveCustomItem({ disc: "arch", name: "Door", mode: "pt", tool: "count" }, store, 100);
    const list = listCustomItems(store);
    expect(list.filter((e) => e.disc === "elec")).toHaveLength(30);
    expect(list[0].name).toBe("Door");
    expect(deleteCustomItem(list[0].id, store).some((e) => e.name === "Door")).toBe(false);
    store.setItem("brs-custom-items", JSON.stringify([{ name: 3, mode: "pt", id: "a" }, { name: "ok", mode: "bad", id: "b" }, { name: "ok", mode: "area", id: "c" }]));
    expect(listCustomItems(store).map((e) => e.id)).toEqual(["c"]);
  });
});
