import { describe, expect, it } from "vitest";
import { CUSTOM_ITEMS_KEY } from "../../plans/symbols";
import { OLD_USER_ELEMENTS_KEY, removeUserElement, saveUserElement, userElements } from "./userElements";

function memory(seed: Record<string, string> = {}) {
  const m = new Map(Object.entries(seed));
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
}

describe("the user's own elements are the custom item definitions", () => {
  it("keeps the drawing method as the definition's tool over the three measurement modes", () => {
    const s = memory();
    for (const mode of ["pt", "area", "length", "cable"] as const) saveUserElement({ disc: "elec", name: `عنصر ${mode}`, mode }, s);
    const stored = JSON.parse(s.getItem(CUSTOM_ITEMS_KEY)!) as { name: string; mode: string; tool: string; id: string; at: string }[];
    expect(stored.map((c) => [c.name, c.mode, c.tool])).toEqual([
      ["عنصر cable", "len", "cable"], ["عنصر length", "len", "length"], ["عنصر area", "area", "area"], ["عنصر pt", "pt", "pt"],
    ]);
    expect(new Set(stored.map((c) => c.id)).size).toBe(4);
    for (const c of stored) expect(c.id).toMatch(/^u[0-9a-z]+$/);
    expect(userElements(s).map((u) => u.mode)).toEqual(["cable", "length", "area", "pt"]);
  });

  it("saving the same discipline, mode and name replaces it first, keeping its id; an empty name saves nothing", () => {
    const s = memory();
    const first = saveUserElement({ disc: "elec", name: " كشاف ", mode: "pt" }, s);
    expect(first.notice).toBe("حُفظ «كشاف» في عناصر كهرباء، ويظهر في الشريط في كل المشاريع.");
    saveUserElement({ disc: "elec", name: "مروحة", mode: "pt" }, s);
    const again = saveUserElement({ disc: "elec", name: "كشاف", mode: "pt", desc: "كشاف LED" }, s);
    expect(again.list.map((u) => [u.name, u.desc])).toEqual([["كشاف", "كشاف LED"], ["مروحة", undefined]]);
    expect(again.list[0]!.id).toBe(first.list[0]!.id);
    // The same name drawn another way is another definition.
    expect(saveUserElement({ disc: "elec", name: "كشاف", mode: "length" }, s).list).toHaveLength(3);
    expect(saveUserElement({ disc: "elec", name: "   ", mode: "pt" }, s).list).toHaveLength(3);
  });

  it("keeps the newest 30 per discipline and cuts names to 60 and descriptions to 200 characters", () => {
    const s = memory();
    saveUserElement({ disc: "arch", name: "معماري", mode: "area" }, s);
    for (let i = 0; i < 35; i++) saveUserElement({ disc: "elec", name: `نقطة ${i}`, mode: "pt" }, s);
    const list = userElements(s);
    expect(list.filter((u) => u.disc === "elec")).toHaveLength(30);
    expect(list.filter((u) => u.disc === "elec")[0]!.name).toBe("نقطة 34");
    expect(list.some((u) => u.disc === "arch")).toBe(true);
    const long = saveUserElement({ disc: "arch", name: "أ".repeat(80), mode: "pt", desc: "ب".repeat(300) }, s).list[0]!;
    expect([long.name.length, long.desc!.length]).toEqual([60, 200]);
  });

  it("elements kept by older versions move over once and stay in their order", () => {
    const s = memory({ [OLD_USER_ELEMENTS_KEY]: JSON.stringify([
      { id: "a", disc: "elec", name: "كشاف", mode: "pt", desc: "LED" },
      { id: "b", disc: "nope", name: "x", mode: "pt" },
      { id: "c", disc: "site", name: "بردورة", mode: "cable" },
    ]) });
    expect(userElements(s).map((u) => [u.disc, u.name, u.mode, u.desc])).toEqual([["site", "بردورة", "cable", undefined], ["elec", "كشاف", "pt", "LED"]]);
    // Removing one does not bring it back from the old list.
    const list = userElements(s);
    const r = removeUserElement(list, list[1]!.id, s)!;
    expect(r.question).toBe("حذف «كشاف» من عناصر كهرباء؟ البنود المرسومة به تبقى كما هي.");
    expect(r.remove().map((u) => u.name)).toEqual(["بردورة"]);
    expect(userElements(s).map((u) => u.name)).toEqual(["بردورة"]);
    expect(removeUserElement(list, "none", s)).toBeNull();
  });

  it("unreadable stored lists count as empty", () => {
    expect(userElements(memory({ [CUSTOM_ITEMS_KEY]: "{bad" }))).toEqual([]);
    expect(userElements(memory({ [OLD_USER_ELEMENTS_KEY]: "{bad" }))).toEqual([]);
  });
});
