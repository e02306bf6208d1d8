import { describe, expect, it, vi } from "vitest";
import { syncTakeoff } from "../../data/actions";
import { freshStoreEachTest } from "../../data/actions/freshStore.testing";
import { current, load } from "../../data/store";
import { emptyCompany, line, memoryBackend, project } from "../../data/testing";
import { emptyState, type Meas, type Point, type TakeoffState } from "../document";
import { TAKEOFF_FLUSH_EVENT } from "../events";
import { applyHandBack, handBackOf, HandOff, handOffItems, multOf, rowsOfState, templateOf } from "./handoff";
import { linkProject, sourceLabel } from "./sync";
import { FakeSession } from "./testing";

const rect = (x: number, y: number, w: number, h: number): Point[] => [[x, y], [x + w, y], [x + w, y + h], [x, y + h]];
const hit = (cx: number) => ({ page: 1, cx, cy: 0, box: [cx - 1, -1, cx + 1, 1] });
// At 1:100 one point is 25.4/72 × 100 mm; 2834.6 points are 100 m.
const M = 72 / 25.4 / 100 * 1000;

function stateWith(meas: Meas[], extra: Partial<TakeoffState> = {}): TakeoffState {
  return { ...emptyState(), scales: new Map([[1, 100]]), meas, ...extra };
}


describe("place multipliers", () => {
  it.each<[unknown, number]>([[4, 4], [250, 200], [1.4, 1], [2.6, 3], [-3, 1], ["5", 1], [Number.NaN, 1]])("%s gives %s", (v, e) => {
    expect(multOf({ bldgs: [], cur: null, folded: [], mult: { "A|1": v } })("A|1")).toBe(e);
  });

  it("an item on a floor with multiplier 4 hands off four times its quantity", () => {
    const m: Meas = { id: "a", name: "بلاط", kind: "area", division: "finishes", bldg: "A", floor: "1", areas: [{ page: 1, poly: rect(0, 0, 10 * M, 5 * M) }] };
    const rows = rowsOfState(stateWith([m], { places: { bldgs: [], cur: null, folded: [], mult: { "A|1": 4 } } }));
    expect(handOffItems(rows)).toEqual([expect.objectContaining({ id: "a", qty: 200, unit: "م²", place: "A › 1", division: "finishes" })]);
  });
});

describe("hand-off list", () => {
  it("leaves reference rows out and keeps zero rows only when kept", () => {
    const rows = rowsOfState(stateWith([
      { id: "f", name: "قاعدة", kind: "count", hits: [hit(0)], size: { l: 1, w: 1, d: 0.5, items: [{ name: "خرسانة", basis: "vol" }] } },
      { id: "u", name: "بلاط", kind: "area", areas: [{ page: 2, poly: rect(0, 0, 10, 10) }] },
    ]));
    const items = handOffItems(rows);
    expect(items.map((i) => [i.id.startsWith("std#") ? "std" : i.id, i.qty])).toEqual([["std", 0.5], ["std", 0.045], ["u", 0]]);
  });

  it("sends 400 ms after the last change, once per change of the list, at once on flush", () => {
    vi.useFakeTimers();
    try {
      const sent: [number, boolean][] = [];
      const h = new HandOff({ send: (rows, first) => sent.push([rows.length, first]) });
      const rows = rowsOfState(stateWith([{ id: "c", name: "إنارة", kind: "count", hits: [hit(0)] }]));
      h.update(rows);
      vi.advanceTimersByTime(399);
      expect(sent).toEqual([]);
      h.update(rowsOfState(stateWith([{ id: "c", name: "إنارة", kind: "count", hits: [hit(0)] }])));
      vi.advanceTimersByTime(399);
      expect(sent).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(sent).toEqual([[1, true]]);
      h.update(rows);
      vi.advanceTimersByTime(1000);
      expect(sent).toHaveLength(1);
      h.update(rowsOfState(stateWith([{ id: "c", name: "إنارة", kind: "count", hits: [hit(0), hit(5)] }])));
      h.flush();
      expect(sent).toEqual([[1, true], [1, false]]);
      h.update([]);
      h.close();
      expect(sent).toEqual([[1, true], [1, false], [0, false]]);
      h.update(rows);
      vi.advanceTimersByTime(1000);
      expect(sent).toHaveLength(3);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("linked to the project", () => {
  freshStoreEachTest();

  it("items become the project's take-off lines; a flush sends at once; nothing goes while reverting", async () => {
    await load(memoryBackend(emptyCompany({ projects: [project("p", [])] })));
    const events = new EventTarget();
    const session = new FakeSession(stateWith([{ id: "c", name: "إنارة", code: "L", kind: "count", division: "electrical", hits: [hit(0), hit(5), hit(9)], off: [2] }]));
    let reverting = false;
    const firsts: number[] = [];
    const copies: number[] = [];
    const linked = linkProject(session, {
      projectId: "p", drawingKey: "dk", drawingName: "الدور الأرضي.pdf", sync: syncTakeoff, reverting: () => reverting,
      keepCopy: () => copies.push(1), firstSent: () => firsts.push(1), lines: () => current().projects[0]!.lines, events,
    });
    events.dispatchEvent(new Event(TAKEOFF_FLUSH_EVENT));
    expect(current().projects[0]!.lines).toEqual([expect.objectContaining({ srcKey: "tk:dk:c", qty: 2, unit: "عدد", code: "L", division: "electrical", qtySource: "مخطط: الدور الأرضي" })]);
    expect([firsts.length, copies.length]).toEqual([1, 1]);

    reverting = true;
    session.change({ meas: [] });
    linked.flush();
    expect(current().projects[0]!.lines).toHaveLength(1);
    reverting = false;
    session.change({ meas: [{ id: "c", name: "إنارة", kind: "count", hits: [hit(0)] }] });
    linked.close();
    expect(current().projects[0]!.lines).toEqual([expect.objectContaining({ srcKey: "tk:dk:c", qty: 1 })]);
    expect(firsts).toHaveLength(1);
  });

  it("edits made on the project's lines come back to the items once", async () => {
    const lines = [
      line("l1", { srcKey: "tk:dk:a", description: "بلاط بورسلان", descEdited: true, division: "finishes", zone: "B › 2", tkPlace: "", code: "T1", tkCode: "" } as never),
      line("l2", { srcKey: "tk:dk:b", tkName: "دهان جديد", tkNameEdited: true, division: "x" } as never),
    ];
    await load(memoryBackend(emptyCompany({ projects: [project("p", lines)] })));
    const a: Meas = { id: "a", name: "بلاط", desc: "بلاط", kind: "area", division: "finishes", areas: [{ page: 1, poly: rect(0, 0, M, M) }] };
    const b: Meas = { id: "b", name: "دهان", kind: "area", division: "paint", areas: [{ page: 1, poly: rect(0, 0, M, M) }] };
    const session = new FakeSession(stateWith([a, b]));
    const back = handBackOf(current().projects[0]!.lines, "dk");
    const rows = rowsOfState(session.state);
    // Row "a" merged by its description: the merged row lists it as a member.
    const merged = rows.find((r) => r.members?.includes("a"))!;
    back.boqDescs.set(merged.id, "بلاط بورسلان");
    back.boqZones.set(merged.id, "B › 2");
    back.boqCodes.set(merged.id, "T1");
    const applied = new Set<string>();
    const next = applyHandBack(session.state.meas, rows, back, applied, new Map())!;
    expect(next.find((m) => m.id === "a")).toMatchObject({ desc: "بلاط بورسلان", bldg: "B", floor: "2", code: "T1", codeSet: true });
    expect(next.find((m) => m.id === "b")).toMatchObject({ name: "دهان جديد", division: "x" });
    expect(applyHandBack(next, rows, back, applied, new Map())).toBeNull();
  });

  it("items of a template type hand off the company template's lines", async () => {
    const tpl = { id: "c:door", label: "باب", kind: "count", fields: [{ k: "w", label: "العرض", unit: "م", def: 0.9 }], outs: [{ k: "leaf", name: "ضلفة", unit: "م²", f: "Q*w*2" }] };
    await load(memoryBackend(emptyCompany({ projects: [project("p", [])], settings: { ...emptyCompany().settings, qtyTemplates: [{ id: "c:bad", kind: "count" }, tpl] } as never })));
    expect(templateOf("c:bad", current().settings.qtyTemplates)).toBeUndefined();
    expect(templateOf("manhole", "not a list")?.id).toBe("manhole");
    const session = new FakeSession(stateWith([{ id: "d", name: "باب", kind: "count", qt: "c:door", tv: { w: 1 }, hits: [hit(0), hit(5)] }]));
    const linked = linkProject(session, { projectId: "p", drawingKey: "dk", drawingName: "a.pdf", sync: syncTakeoff, reverting: () => false, events: new EventTarget() });
    linked.close();
    // The template's lines make the item's own count a reference row, which stays out of the bill.
    expect(current().projects[0]!.lines.map((l) => [l.srcKey, l.description, l.qty, l.unit])).toEqual([["tk:dk:d#tleaf", "باب - ضلفة", 4, "م²"]]);
  });

  it("names the source by the drawing without its extension", () => {
    expect(sourceLabel("plan.v2.pdf")).toBe("مخطط: plan.v2");
    expect(sourceLabel("مخطط")).toBe("مخطط: مخطط");
  });
});
