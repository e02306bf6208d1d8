import { describe, expect, it } from "vitest";
import type { Meas } from "../document";
import { checkDefinitions, codeVariants, definitionsOf } from "./codeDefs";

const item = (id: string, extra: Partial<Meas> = {}): Meas => ({ id, name: id, kind: "count", ...extra });

describe("code definitions", () => {
  it("changing the colour of D1 recolours every D1 item and reports the definition for other drawings", () => {
    const meas = [item("a", { code: "D1", color: "#111111" }), item("b", { code: "d1 ", color: "#111111" }), item("c", { code: "W1", color: "#111111" })];
    const seen = definitionsOf(meas);
    const edited = meas.map((m) => (m.id === "a" ? { ...m, color: "#222222" } : m));
    const r = checkDefinitions(seen, edited);
    expect(r.meas.map((m) => m.color)).toEqual(["#222222", "#222222", "#111111"]);
    expect(r.changed).toEqual([{ code: "D1", desc: "", color: "#222222", mk: "sq", mks: "m" }]);
    expect(r.followed).toBe(1);
  });

  it("an item given a known code takes its definition, from this drawing or else from another", () => {
    const meas = [item("a", { code: "D1", desc: "باب خشب", color: "#111111" }), item("b")];
    const seen = definitionsOf(meas);
    const r = checkDefinitions(seen, [meas[0]!, { ...meas[1]!, code: "D1" }]);
    expect(r.meas[1]).toMatchObject({ desc: "باب خشب", color: "#111111" });
    expect(r.adopted).toBe(1);
    const other = checkDefinitions(new Map(), [item("x", { code: "W9" })], (c) => (c === "W9" ? { code: "W9", desc: "نافذة", color: "#333333", mk: "ci", mks: "l" } : null));
    expect(other.meas[0]).toMatchObject({ desc: "نافذة", mk: "ci", mks: "l" });
  });

  it("lists codes with more than one variant, most frequent first", () => {
    const v = codeVariants([
      { name: "p1", meas: [item("a", { code: "D1", color: "#111111" }), item("b", { code: "D1", color: "#111111" }), item("w", { code: "W1" })] },
      { name: "p2", meas: [item("c", { code: "d1", color: "#222222" }), item("w", { code: "W1" })] },
    ]);
    expect(v).toHaveLength(1);
    expect(v[0]!.variants.map((x) => [x.def.color, x.count, x.drawings])).toEqual([["#111111", 2, ["p1"]], ["#222222", 1, ["p2"]]]);
  });
});
