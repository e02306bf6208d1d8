// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { emptyState } from "../document";
import { newItem } from "../measure/items";
import { libraryToItems } from "../count/rules";
import { activeElementOf, canvasToolsOf, disciplineNow, panelToolsOf, divisionsOf, resetDiscipline, setDiscipline } from "./active";
import { DISC_KEY, elementById } from "./catalogue";

afterEach(() => {
  localStorage.clear();
  resetDiscipline();
});

const el = (id: string) => elementById(id)!;

describe("the active catalogue element", () => {
  it.each([
    // element, ready item chosen, what new items get
    ["door", 0, { id: "door", name: "باب خشب داخلي 90×210 سم", desc: "باب خشب داخلي 90×210 سم", code: "D1", qt: "dw", division: "architectural" }],
    ["door", null, { id: "door", name: "باب خشب داخلي 90×210 سم", qt: "dw", division: "architectural" }],
    ["floor", 2, { id: "floor", name: "أرضيات", desc: "رخام", division: "finishes" }],
    ["paint", null, { id: "paint", name: "دهان بلاستيك", division: "finishes", wallsOnly: true }],
  ] as const)("%s with ready item %s", (id, chosen, want) => {
    const e = el(id);
    expect(activeElementOf(e, chosen === null ? undefined : e.items[chosen])).toEqual(want);
  });

  it("new items measured with it carry its name, code and division", () => {
    const e = el("door");
    const m = newItem("count", [], 1, emptyState().places, activeElementOf(e, e.items[1]));
    expect(m).toMatchObject({ kind: "count", el: "door", name: "باب خشب رئيسي 120×240 سم", code: "D2", division: "architectural" });
  });

  it.each([
    // element, canvas tools, counting panel tools
    ["floor", ["poly", "arect", "acircle", "circle3", "pick", "room"], ["area"]],
    ["door", ["count"], ["similar", "pick"]],
    ["railing", ["line"], ["length"]],
    ["cable", ["line"], ["length"]],
  ] as const)("%s is measured with %j and the panel's %j", (id, tools, panel) => {
    expect(canvasToolsOf(el(id))).toEqual(tools);
    expect(panelToolsOf(el(id))).toEqual(panel);
  });
});

describe("the discipline setting", () => {
  it("is remembered, read back, and falls back to architecture on anything unknown", () => {
    expect(disciplineNow()).toBe("arch");
    setDiscipline("elec");
    expect(localStorage.getItem(DISC_KEY)).toBe("elec");
    resetDiscipline();
    expect(disciplineNow()).toBe("elec");
    localStorage.setItem(DISC_KEY, "<script>");
    resetDiscipline();
    expect(disciplineNow()).toBe("arch");
  });

  it("library counting keeps to the discipline's divisions", () => {
    const sym = (id: string, division: string) => ({ id, name: id, division } as never);
    const hit = { page: 1, cx: 0, cy: 0, box: [0, 0, 1, 1] } as never;
    const found = [{ sym: sym("a", "architectural"), hits: [hit] }, { sym: sym("b", "finishes"), hits: [hit] }, { sym: sym("c", "electrical"), hits: [hit] }];
    expect(divisionsOf("arch")).toEqual(["architectural", "finishes"]);
    const r = libraryToItems([], found, divisionsOf("arch"), 1);
    expect(r.meas.map((m) => m.libId)).toEqual(["a", "b"]);
    expect(libraryToItems([], found, divisionsOf("elec"), 1).meas.map((m) => m.libId)).toEqual(["c"]);
  });
});
