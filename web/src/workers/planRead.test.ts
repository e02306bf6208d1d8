import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import path from "node:path";
import { handlePlanRequest } from "./planRead.worker";
import { readOnMainThread } from "../plans/reader/readPlan";
import { planText, sharedFixtures } from "../plans/cad/testFixtures";
import type { PlanFacts } from "../plans/cad/facts";
import { roomTagsPlan } from "../plans/testing/hostileDrawings";

function run(kind: string, text: string, lang: "ar" | "en" = "ar") {
  const out: Record<string, unknown>[] = [];
  handlePlanRequest({ req: 7, kind, text, lang }, (m) => out.push(structuredClone(m) as Record<string, unknown>));
  return out;
}

const fixtures: [string, () => string][] = [
  ...["house.dxf", "nounits.dxf", "repeats.dxf", "schedule.dxf", "plumbing.dxf", "sheets.dxf"].map((n) => [n, () => planText(n)] as [string, () => string]),
  ...["duplex.ifc", "AC20-FZK-Haus.ifc", "IfcOpenHouse_IFC4.ifc"].map((n) => [n, () => readFileSync(path.join(sharedFixtures, "ifc", n), "utf8")] as [string, () => string]),
];

describe("plan-reading worker", () => {
  it.each(fixtures)("%s: started first, three stages, one result last; the fallback gives the same reading", async (name, text) => {
    const kind = name.endsWith(".ifc") ? "ifc" : "dxf";
    const msgs = run(kind, text());
    expect(msgs[0]).toEqual({ req: 7, started: true });
    expect(msgs.slice(1, 4).map((m) => Object.keys(m).sort())).toEqual([["req", "stage"], ["req", "stage"], ["req", "stage"]]);
    expect(msgs).toHaveLength(5);
    const last = msgs[4] as { req: number; result: unknown };
    expect(last.req).toBe(7);
    const stages: string[] = [];
    const fallback = await readOnMainThread(kind, text(), { lang: "ar", onStage: (s) => stages.push(s) });
    expect(structuredClone(fallback)).toEqual(last.result);
    expect(stages).toEqual(msgs.slice(1, 4).map((m) => m.stage));
  });

  it("refuses a PDF sent as a DXF with one error and no result", () => {
    const msgs = run("dxf", "%PDF-1.7\n%âãÏÓ\n1 0 obj\n<<>>\nendobj\n");
    expect(msgs[0]).toEqual({ req: 7, started: true });
    expect(msgs.at(-1)).toEqual({ req: 7, error: { code: "not_dxf", message: "الملف لا يبدو ملف DXF نصياً. احفظه من AutoCAD بصيغة DXF (ASCII)." } });
    expect(msgs.filter((m) => "result" in m || "error" in m)).toHaveLength(1);
  });

  it("refuses a text that is no IFC, in the language of the request", () => {
    const msgs = run("ifc", "hello", "en");
    expect(msgs.at(-1)).toEqual({ req: 7, error: { code: "not_ifc", message: "This does not look like a valid IFC file." } });
    expect(msgs[1].stage).toBe("Reading the file…");
  });

  it("reads IFC rooms from the quantity engine with their storeys", () => {
    const msgs = run("ifc", readFileSync(path.join(sharedFixtures, "ifc", "AC20-FZK-Haus.ifc"), "utf8"));
    const { facts, sentence } = (msgs.at(-1) as { result: { facts: { rooms: { name: string; area: number }[]; roomsTotal: number }; sentence: string } }).result;
    expect(facts.rooms[0]).toEqual({ name: "7 Galerie (Dachgeschoss)", area: 74.51 });
    expect(facts.roomsTotal).toBe(173.36);
    expect(sentence).toContain("كميات مقيسة من نموذج IFC");
  });

  it("treats a schedule sheet that also holds three rooms as a plan, each scheduled tag one fewer", () => {
    const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
    const text = (t: string, x: number, y: number) => pairs(0, "TEXT", 8, "T", 10, x, 20, y, 40, 0.2, 1, t);
    // room tags: a name with its written area under it
    const tag = (x: number, name: string, area: string) => text(name, x, 5) + text(area, x, 4.7);
    const body = tag(0, "Office", "12 m²") + tag(10, "Kitchen", "9.5 m²") + tag(20, "Store", "4 m²") +
      [["QTY", 100, 100], ["D1", 100, 99], ["D2", 100, 98], ["W1", 100, 97], ["D1", 1, 3], ["D1", 11, 3], ["D2", 21, 3], ["W1", 21, 1]]
        .map(([t, x, y]) => text(t as string, x as number, y as number)).join("");
    const dxf = pairs(0, "SECTION", 2, "HEADER", 9, "$INSUNITS", 70, 6, 0, "ENDSEC", 0, "SECTION", 2, "ENTITIES") + body + pairs(0, "ENDSEC", 0, "EOF");
    const { facts } = (run("dxf", dxf).at(-1) as { result: { facts: Record<string, unknown> } }).result;
    expect(facts.schedule).toBeUndefined();
    expect(facts.rooms).toEqual([{ name: "Office", area: 12 }, { name: "Kitchen", area: 9.5 }, { name: "Store", area: 4 }]);
    expect([facts.doors, facts.windows, facts.doorsFrom]).toEqual([3, 1, "tags"]);
  });
});

describe("room tags", () => {
  it("take their perimeters from the wall lines around them where the walls close, else from the area", () => {
    const dxf = roomTagsPlan();
    const { facts, extras } = (run("dxf", dxf).at(-1) as { result: { facts: PlanFacts; extras: Record<string, unknown> } }).result;
    expect(facts.rooms).toEqual([{ name: "Office", area: 12 }, { name: "Kitchen", area: 9 }, { name: "Store", area: 4 }]);
    const perimeter = new Map((extras.roomPerimeters as { name: string; perimeter_m: number }[]).map((p) => [p.name, p.perimeter_m]));
    expect(perimeter.get("Office")).toBeCloseTo(14, 0);
    expect(perimeter.get("Kitchen")).toBeCloseTo(12, 0);
    expect(perimeter.get("Store")).toBe(9); // 4.5 x the square root of 4 m²
    expect(facts.notes).toContain("مساحات الغرف من بطاقات الغرف المكتوبة في الرسم، ومحيطاتها تقديرية من المساحة، وقيس محيط 2 منها من خطوط الجدران حولها");
  });
});

describe("second room finder", () => {
  it("closes rooms from wall lines and door symbols when the reader found none, and names the one left open", () => {
    const { facts, extras } = (run("dxf", planText("walls.dxf")).at(-1) as { result: { facts: PlanFacts; extras: Record<string, unknown> } }).result;
    expect(facts.rooms.map((r) => r.name)).toEqual(["Kitchen", "Office"]);
    expect(facts.rooms[0].area).toBeCloseTo(36, 0);
    expect(facts.rooms[1].area).toBeCloseTo(24, 0);
    expect([facts.roomsCount, facts.roomsTotal]).toEqual([2, facts.rooms[0].area + facts.rooms[1].area]);
    const perimeters = extras.roomPerimeters as { name: string; perimeter_m: number }[];
    expect(perimeters.find((p) => p.name === "Kitchen")!.perimeter_m).toBeGreaterThan(22);
    expect(facts.notes).toContain("غرف لم تُغلق جدرانها في الرسم فلم تُقس: Store.");
  });
});

describe("door and window names", () => {
  it("leaves door hardware out of the door count", () => {
    const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
    const ins = (name: string, x: number) => pairs(0, "INSERT", 8, "A-DOOR", 2, name, 10, x, 20, 0);
    const dxf = pairs(0, "SECTION", 2, "ENTITIES") + ins("DOOR-90", 0) + ins("DOOR-90", 5) + ins("DOOR-HANDLE", 0) + ins("WIN-1", 9) + pairs(0, "ENDSEC", 0, "EOF");
    const { facts } = (run("dxf", dxf).at(-1) as { result: { facts: Record<string, unknown> } }).result;
    expect([facts.doors, facts.doorNames, facts.windows]).toEqual([2, { "DOOR-90": 2 }, 1]);
  });

  it("counts a door block wherever it is inserted, and adds door blocks the reader missed", () => {
    const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
    const ins = (name: string, layer: string, x: number) => pairs(0, "INSERT", 8, layer, 2, name, 10, x, 20, 0);
    const block = (name: string) => pairs(0, "BLOCK", 8, "0", 2, name, 70, 0, 10, 0, 20, 0, 0, "LINE", 8, "0", 10, 0, 20, 0, 11, 0.9, 21, 0, 0, "ENDBLK", 8, "0");
    const dxf = pairs(0, "SECTION", 2, "BLOCKS") + block("SF-915") + block("W-12") + block("SHELF") + pairs(0, "ENDSEC", 0, "SECTION", 2, "ENTITIES") +
      // Two leaves on the door layer and one left on layer 0: the same door block.
      ins("SF-915", "A-DOOR", 0) + ins("SF-915", "A-DOOR", 5) + ins("SF-915", "0", 10) +
      // A window block on the door layer stays a window; furniture on layer 0 is no door.
      ins("W-12", "A-DOOR", 20) + ins("SHELF", "0", 30) + ins("SHELF", "0", 31) + pairs(0, "ENDSEC", 0, "EOF");
    const { facts } = (run("dxf", dxf).at(-1) as { result: { facts: Record<string, unknown> } }).result;
    expect([facts.doors, facts.doorNames, facts.windows, facts.windowNames]).toEqual([3, { "SF-915": 3 }, 1, { "W-12": 1 }]);
  });

  it("sets curtain-wall pieces on a glazing layer apart from the windows and names them in the sentence", () => {
    const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
    const ins = (name: string, x: number) => pairs(0, "INSERT", 8, "A-GLAZING", 2, name, 10, x, 20, 0);
    const block = (name: string) => pairs(0, "BLOCK", 8, "0", 2, name, 70, 0, 10, 0, 20, 0, 0, "LINE", 8, "0", 10, 0, 20, 0, 11, 1.2, 21, 0, 0, "ENDBLK", 8, "0");
    const dxf = pairs(0, "SECTION", 2, "BLOCKS") + block("WIN-1200") + block("Curtain Wall Panel") + pairs(0, "ENDSEC", 0, "SECTION", 2, "ENTITIES") +
      ins("WIN-1200", 0) + ins("WIN-1200", 5) + [10, 11.2, 12.4, 13.6, 14.8].map((x) => ins("Curtain Wall Panel", x)).join("") + pairs(0, "ENDSEC", 0, "EOF");
    const { facts, extras, sentence } = (run("dxf", dxf).at(-1) as { result: { facts: Record<string, unknown>; extras: Record<string, unknown>; sentence: string } }).result;
    expect([facts.windows, facts.windowNames]).toEqual([2, { "WIN-1200": 2 }]);
    expect(extras.curtainWall).toEqual({ parts: 5, types: ["Curtain Wall Panel"] });
    expect(sentence).toContain("جدار ستائري مرسوم بقطع (5 قطعة من 1 نوع: Curtain Wall Panel)؛ لا تُعدّ شبابيك");
  });
});

describe("doors set aside", () => {
  const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
  const line = (x1: number, y1: number, x2: number, y2: number, layer = "0") => pairs(0, "LINE", 8, layer, 10, x1, 20, y1, 11, x2, 21, y2);
  const arc = (r: number) => pairs(0, "ARC", 8, "0", 10, 0, 20, 0, 40, r, 50, 0, 51, 90);
  const block = (name: string, body: string) => pairs(0, "BLOCK", 8, "0", 2, name, 70, 0, 10, 0, 20, 0) + body + pairs(0, "ENDBLK", 8, "0");
  const ins = (name: string, x: number, y: number) => pairs(0, "INSERT", 8, "A-DOOR", 2, name, 10, x, 20, y);
  const revit = "M_Door-Single-Flush-0915 x 2134mm-294385-";
  const blocks =
    block("DOOR-90", line(0, 0, 0.9, 0) + arc(0.9)) +
    block("DOOR-LEAF", line(0, 0, 0.8, 0)) +
    block("DOOR-TAG", pairs(0, "CIRCLE", 8, "0", 10, 0, 20, 0, 40, 0.3) + pairs(0, "ATTDEF", 8, "0", 10, 0, 20, 0, 40, 0.2, 1, "D", 2, "NO")) +
    block("Door Number", pairs(0, "ATTDEF", 8, "0", 10, 0, 20, 0, 40, 0.2, 1, "1", 2, "NO")) +
    block("DOOR SAMPLE", line(0, 0, 0.9, 0) + arc(0.9)) +
    block(revit + "Level 1", line(0, 0, 0.9, 0) + arc(0.9)) +
    block(revit + "Section 1", line(0, 0, 0.9, 0) + arc(0.9));
  const walls = line(0, 0, 10, 0, "A-WALL") + line(10, 0, 10, 10, "A-WALL") + line(10, 10, 0, 10, "A-WALL") + line(0, 10, 0, 0, "A-WALL");
  const entities = walls +
    ins("DOOR-90", 0, 5) + ins("DOOR-90", 10, 5) + ins("DOOR-LEAF", 0, 5) +
    ins("DOOR-TAG", 5, 5) + ins("DOOR-TAG", 6, 5) + ins("Door Number", 5, 6) + ins("DOOR SAMPLE", 3, 3) +
    ins(revit + "Level 1", 5, 0) + ins(revit + "Section 1", 40, 0) +
    ins("DOOR-90", 30, 30) + // left off the plan
    pairs(0, "TEXT", 8, "A-ANNO", 10, 50, 20, 0, 40, 0.25, 1, "LEGEND") + ins("DOOR-90", 51, -2);
  const dxf = pairs(0, "SECTION", 2, "HEADER", 9, "$INSUNITS", 70, 6, 0, "ENDSEC", 0, "SECTION", 2, "BLOCKS") + blocks +
    pairs(0, "ENDSEC", 0, "SECTION", 2, "ENTITIES") + entities + pairs(0, "ENDSEC", 0, "EOF");

  it("leaves out tag bubbles, marks, leaves inside doors, strays, Revit's other views, legend symbols and sample blocks", () => {
    const { facts, extras } = (run("dxf", dxf).at(-1) as { result: { facts: PlanFacts & Record<string, unknown>; extras: Record<string, unknown> } }).result;
    expect(facts.doorNames).toEqual({ "DOOR-90": 2, "M_Door-Single-Flush-0915 x 2134mm": 1 });
    expect(facts.doors).toBe(3);
    expect(extras.bubbles).toEqual([{ name: "DOOR-TAG", count: 2 }]);
    expect(extras.doorMarks).toEqual([{ name: "Door Number", count: 1 }]);
    expect(extras.innerDoors).toEqual([{ name: "DOOR-LEAF", count: 1 }]);
    expect(extras.strayOpenings).toEqual([{ name: "DOOR-90", count: 1 }]);
    // the section view's block has its own name, told apart by the reader
    expect(extras.revitSkip).toEqual([{ name: "M_Door-Single-Flush-0915 x 2134mm ~2", count: 1 }]);
    expect(extras.legend).toEqual([{ name: "DOOR-90", count: 1 }]);
    const note = facts.notes.find((n) => n.startsWith("لم تُعدّ هذه الكتل"))!;
    expect(note).toContain("رموز في مفتاح الرموز: DOOR-90 ×1");
    expect(note).toContain("كتل مفتاح أو نموذج: DOOR SAMPLE");
  });

  it("keeps every door of a plain plan, a text beside them being no legend title", () => {
    const plain = pairs(0, "SECTION", 2, "HEADER", 9, "$INSUNITS", 70, 6, 0, "ENDSEC", 0, "SECTION", 2, "BLOCKS") + block("DOOR-90", line(0, 0, 0.9, 0) + arc(0.9)) +
      pairs(0, "ENDSEC", 0, "SECTION", 2, "ENTITIES") + walls + ins("DOOR-90", 0, 5) + ins("DOOR-90", 10, 5) + ins("DOOR-90", 5, 0) +
      pairs(0, "TEXT", 8, "A-ANNO", 10, 4, 20, 6, 40, 0.25, 1, "KITCHEN") + pairs(0, "ENDSEC", 0, "EOF");
    const { facts, extras } = (run("dxf", plain).at(-1) as { result: { facts: PlanFacts & Record<string, unknown>; extras: Record<string, unknown> } }).result;
    expect([facts.doors, facts.doorNames]).toEqual([3, { "DOOR-90": 3 }]);
    expect(facts.notes.some((n) => n.startsWith("لم تُعدّ هذه الكتل"))).toBe(false);
    expect(["bubbles", "doorMarks", "innerDoors", "strayOpenings", "revitSkip", "legend"].filter((k) => k in extras)).toEqual([]);
  });
});
