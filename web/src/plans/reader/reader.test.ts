import { afterEach, describe, expect, it } from "vitest";
import { readPlan, resetWorkerState, type WorkerLike } from "./readPlan";
import { handlePlanRequest } from "../../workers/planRead.worker";
import { takeoffRequest, REQUEST_LIMIT } from "./request";
import { jsonSize } from "../../shell/text";
import { namesBack, neutralNames, type Proposal } from "./neutral";
import { groupByRoomType } from "./group";
import { IFC_PRESETS, ifcSettingsText, saveIfcSettings } from "./ifcSettings";
import { planText } from "../cad/testFixtures";
import type { PlanFacts } from "../cad/facts";

type Script = "run" | "crash-before" | "crash-after" | "fail-after" | "hang";
class FakeWorker implements WorkerLike {
  terminated = false;
  private listeners: Record<string, ((ev: never) => void)[]> = { message: [], error: [] };
  constructor(private script: Script) {}
  addEventListener(type: "message" | "error", cb: (ev: never) => void) {
    this.listeners[type].push(cb);
  }
  private emit(type: string, ev: unknown) {
    setTimeout(() => this.listeners[type].forEach((cb) => cb(ev as never)), 0);
  }
  postMessage(m: { req: number; kind: string; text: string; lang: "ar" | "en" }) {
    if (this.script === "crash-before") return this.emit("error", { message: "" });
    if (this.script === "hang") return this.emit("message", { data: { req: m.req, started: true } });
    if (this.script === "crash-after" || this.script === "fail-after") {
      this.emit("message", { data: { req: m.req, started: true } });
      return this.emit("error", { message: this.script === "crash-after" ? "" : "Uncaught TypeError: x is not a function" });
    }
    handlePlanRequest(m, (data) => this.emit("message", { data: structuredClone(data) }));
  }
  terminate() {
    this.terminated = true;
  }
}

function factory(...scripts: Script[]) {
  const made: FakeWorker[] = [];
  const f = () => {
    const w = new FakeWorker(scripts[Math.min(made.length, scripts.length - 1)]);
    made.push(w);
    return w;
  };
  return { f, made };
}

afterEach(() => resetWorkerState());

describe("readPlan", () => {
  it("reads in a worker, passes its stages and terminates it", async () => {
    const { f, made } = factory("run");
    const stages: string[] = [];
    const r = await readPlan("dxf", planText("house.dxf"), { lang: "en", onStage: (s) => stages.push(s) }, f);
    expect(r.facts.rooms).toHaveLength(4);
    expect(stages).toEqual(["Reading the file…", "Collecting drawing details…", "Reconciling the results…"]);
    expect(made[0].terminated).toBe(true);
  });

  it("fails at once on a raised abort signal, and an abort terminates the running worker", async () => {
    const { f, made } = factory("hang");
    const ctl = new AbortController();
    ctl.abort();
    await expect(readPlan("dxf", "x", { signal: ctl.signal, lang: "en" }, f)).rejects.toMatchObject({ code: "aborted" });
    expect(made).toHaveLength(0);
    const live = new AbortController();
    const p = readPlan("dxf", planText("house.dxf"), { signal: live.signal }, f);
    setTimeout(() => live.abort(), 5);
    await expect(p).rejects.toMatchObject({ code: "aborted" });
    expect(made[0].terminated).toBe(true);
    const second = factory("run");
    await readPlan("dxf", planText("house.dxf"), {}, second.f);
    expect(second.made).toHaveLength(1);
  });

  it("after a worker that crashes before starting, reads on the main thread from then on", async () => {
    const { f, made } = factory("crash-before", "run");
    const r = await readPlan("dxf", planText("house.dxf"), {}, f);
    expect(r.facts.doors).toBe(6);
    await readPlan("dxf", planText("house.dxf"), {}, f);
    expect(made).toHaveLength(1);
  });

  it("reports only the worker's crash after starting as out of memory, with the size in megabytes", async () => {
    const text = "0\nSECTION\n" + "x".repeat(5 * 1_048_576 - 20);
    await expect(readPlan("dxf", text, { lang: "en" }, factory("crash-after").f)).rejects.toMatchObject({ code: "out_of_memory", message: expect.stringContaining("5 MB") });
    await expect(readPlan("dxf", text, { lang: "en" }, factory("fail-after").f)).rejects.toEqual({ code: "read_failed", message: "Uncaught TypeError: x is not a function" });
  });

  it.each([
    ["without a SECTION in its head", "AutoCAD Binary DXF\r\n\x1a\x00" + "\x00".repeat(30_000)],
    ["with its sections named in binary", "AutoCAD Binary DXF\r\n\x1a\x00\x00\x00SECTION\x00\x02HEADER\x00\x09$ACADVER\x00\x01AC1015\x00"],
  ])("refuses a binary DXF %s with the ASCII advice", async (_, binary) => {
    await expect(readPlan("dxf", binary, { lang: "ar" }, factory("run").f)).rejects.toEqual({
      code: "not_dxf",
      message: "الملف لا يبدو ملف DXF نصياً. احفظه من AutoCAD بصيغة DXF (ASCII).",
    });
  });
});

const ifcFacts = (rooms: { name: string; area: number }[]): PlanFacts => ({ kind: "ifc", doors: 1, windows: 1, rooms, roomsCount: rooms.length, roomsTotal: 0, notes: [] });

describe("AI take-off request", () => {
  it("drops the symbols sheet when the request would pass 900 KiB with it", () => {
    const facts: PlanFacts = { ...ifcFacts([{ name: "Office", area: 12 }]), kind: "dxf", doorNames: { "DOOR-90": 1 } };
    const sheet = "data:image/png;base64," + "A".repeat(1_200_000);
    const r = takeoffRequest(facts, { symbolsSheet: sheet, roomPerimeters: [{ name: "Office", perimeter_m: 14 }] }, "s", "plan.dxf");
    expect(r.symbols_sheet).toBeUndefined();
    expect(r.facts.doorNames).toEqual({ "DOOR-90": 1 });
    expect((r.facts.rooms as unknown[])[0]).toEqual({ name: "Office", area: 12, perimeter: 14 });
    expect(jsonSize(r)).toBeLessThanOrEqual(REQUEST_LIMIT);
  });

  it("measures the request as the service receives it, with Arabic names escaped", () => {
    // Well under the limit as UTF-8, but three times over once every Arabic letter travels as \uXXXX.
    const names = Object.fromEntries(Array.from({ length: 20_000 }, (_, i) => [`باب خشبي مفرد ${i}`, 1]));
    const facts: PlanFacts = { ...ifcFacts([]), kind: "dxf", doorNames: names };
    expect(new TextEncoder().encode(JSON.stringify(facts)).length).toBeLessThan(REQUEST_LIMIT);
    const r = takeoffRequest(facts, {}, "s", "a.dxf");
    expect(r.facts.doorNames).toBeUndefined();
    expect(jsonSize(r)).toBeLessThanOrEqual(REQUEST_LIMIT);
  });

  it("drops the door and window names next, and fails with the size error when nothing fits", () => {
    const names = Object.fromEntries(Array.from({ length: 40_000 }, (_, i) => [`DOOR-TYPE-${i}-xxxxxxxx`, 1]));
    const facts: PlanFacts = { ...ifcFacts([]), kind: "dxf", doorNames: names };
    expect(takeoffRequest(facts, {}, "s", "a.dxf").facts.doorNames).toBeUndefined();
    const huge: PlanFacts = { ...facts, notes: ["x".repeat(1_000_000)] };
    expect(() => takeoffRequest(huge, {}, "s", "a.dxf", { lang: "en" })).toThrow();
    try {
      takeoffRequest(huge, {}, "s", "a.dxf");
    } catch (e) {
      expect(e).toEqual({ code: "too_large", message: "نتيجة قراءة الملف أكبر من حد الموقع (١ ميغابايت). ارفع PDF للوحة المطلوبة." });
    }
  });

  it("sends IFC rooms under neutral names and maps the names back", () => {
    const real = [{ name: "Schlafzimmer (Erdgeschoss)", area: 21.4 }, { name: "Bad", area: 6 }, { name: "Galerie", area: 30 }];
    const r = takeoffRequest(ifcFacts(real), { texts: ["C.H 2.70", "Galerie"] }, "s", "haus.ifc", { ifc: true });
    expect(r.source_name).toBe("ifc");
    expect((r.facts.rooms as { name: string }[]).map((x) => x.name)).toEqual(["bedroom 1 (Erdgeschoss)", "bath 2", "room 3"]);
    expect(r.facts.texts).toEqual(["C.H 2.70"]);
    expect(r.description).toContain("bedroom 1 (Erdgeschoss)");
    const neutral = neutralNames(ifcFacts(real), {}).facts.rooms;
    const back = namesBack([{ key: "room2-tiles", description: "بلاط bath 2", basis: "bath 2: 6" }, { key: "walls", description: "bath 2" }], neutral, real);
    expect(back).toEqual([{ key: "room2-tiles", description: "بلاط Bad", basis: "Bad: 6" }, { key: "walls", description: "bath 2" }]);
  });
});

describe("group by room type", () => {
  it("merges the proposals of rooms of one type into one line with its breakdown", () => {
    const rooms = [{ name: "Bedroom 1", area: 12 }, { name: "Bedroom 2", area: 14 }, { name: "Kitchen", area: 9 }];
    const p = (n: number, qty: number, confidence: number): Proposal => ({ key: `room${n}-floor`, description: `بلاط أرضية ${rooms[n - 1].name}`, qty, unit: "م²", confidence });
    const out = groupByRoomType([p(1, 12, 0.9), p(2, 14.005, 0.7), p(3, 9, 0.8)], rooms);
    expect(out).toEqual([
      { key: "room1-floor-g", description: "بلاط أرضية Bedroom (2)", qty: 26.01, unit: "م²", confidence: 0.7, basis: "Bedroom 1: 12، Bedroom 2: 14.005" },
      p(3, 9, 0.8),
    ]);
  });
});

describe("IFC export settings", () => {
  it("writes the two presets as two-space JSON and saves through the save service", async () => {
    const s = JSON.parse(ifcSettingsText(IFC_PRESETS[0]));
    expect([s.Name, s.IFCVersion, s.ExportBaseQuantities, s.TessellationLevelOfDetail]).toEqual(["Brisotane - IFC4 Reference View", 25, true, 0.5]);
    expect(JSON.parse(ifcSettingsText(IFC_PRESETS[1])).IFCVersion).toBe(21);
    expect(ifcSettingsText(IFC_PRESETS[1])).toContain('\n  "IFCVersion": 21,');
    const saved: string[] = [];
    expect(await saveIfcSettings(1, async (name, text) => (saved.push(text), name))).toBe("Brisotane-IFC2x3-Coordination-View-2.0.json");
    expect(JSON.parse(saved[0]).Name).toBe("IFC2x3 Coordination View 2.0");
    expect(await saveIfcSettings(0, async () => Promise.reject(new Error("disk full")))).toBeNull();
  });
});

describe("readPlanFile", () => {
  it("reads a picked file's text through the native command and reads it by its extension", async () => {
    const { readPlanFile, planKindOf } = await import("./readPlanFile");
    const asked: unknown[] = [];
    const r = await readPlanFile({ readText: async (f) => (asked.push(f), planText("house.dxf")) }, { path: "/plans/House.DXF", name: "House.DXF" });
    expect(asked).toEqual([{ path: "/plans/House.DXF", name: "House.DXF" }]);
    expect(r.facts.kind).toBe("dxf");
    expect([planKindOf("a.ifc"), planKindOf("b.dwg")]).toEqual(["ifc", null]);
  });
});
