import { describe, expect, it } from "vitest";
import { classify } from "./classify";
import { learnPrefix, PREFIX_LIMIT, readPrefixes, writePrefixes } from "./learn";

describe("learning drawing-code prefixes", () => {
  it("learns an unknown prefix when the packages now taking the drawing own one discipline, and uses it next time", () => {
    const cls = classify("QX-204 layout.pdf", undefined);
    expect(cls.discipline).not.toBe("mech");
    const map = learnPrefix(new Map(), cls, [{ id: "hvac" }])!;
    expect([...map]).toEqual([["QX", "mech"]]);
    expect(classify("QX-310.pdf", undefined, map).discipline).toBe("mech");
    expect(learnPrefix(map, cls, [{ id: "hvac" }])).toBeNull();
    // Takers of two disciplines, no prefix, or an excluded one teach nothing.
    expect(learnPrefix(new Map(), cls, [{ id: "hvac" }, { id: "elec" }])).toBeNull();
    expect(learnPrefix(new Map(), classify("A-101.pdf", undefined), [{ id: "hvac" }])).toBeNull();
    expect(learnPrefix(new Map(), classify("SK-101.pdf", undefined), [{ id: "hvac" }])).toBeNull();
  });

  it("keeps the newest 500 and reads back only well-formed entries", () => {
    let map = new Map<string, "mech">();
    for (let i = 0; i < PREFIX_LIMIT + 3; i++) map = learnPrefix(map, { ...classify("x.pdf", undefined), unk: `Q${String.fromCharCode(65 + (i % 26))}${String.fromCharCode(65 + Math.floor(i / 26) % 26)}` }, [{ id: "hvac" }]) as Map<string, "mech"> ?? map;
    expect(map.size).toBe(PREFIX_LIMIT);
    const store = new Map<string, string>();
    const storage = { getItem: (k: string) => store.get(k) ?? null, setItem: (k: string, v: string) => void store.set(k, v) };
    writePrefixes(storage, map);
    expect(readPrefixes(storage).size).toBe(PREFIX_LIMIT);
    store.set("brs-dwg-prefixes", JSON.stringify([["QX", "mech"], ["bad", "mech"], ["ZZ", "nonsense"], "x"]));
    expect([...readPrefixes(storage)]).toEqual([["QX", "mech"]]);
    store.set("brs-dwg-prefixes", "{");
    expect(readPrefixes(storage).size).toBe(0);
  });
});
