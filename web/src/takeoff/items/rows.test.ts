import { describe, expect, it } from "vitest";
import type { Meas, Point } from "../document";
import { projectRows } from "./project";
import { countsInRoom, itemRows, rebarRatio, type QtyRow, type RowContext } from "./rows";
import { builtinTemplate } from "../../plans/formula";

const cm = () => 0.01;
const rect = (x: number, y: number, w: number, h: number): Point[] => [[x, y], [x + w, y], [x + w, y + h], [x, y + h]];
const hit = (cx: number, cy: number, page = 1) => ({ page, cx, cy, box: [cx - 5, cy - 5, cx + 5, cy + 5] });
const ctx = (all: Meas[], extra: Partial<RowContext> = {}): RowContext => ({ scaleOf: cm, all, mult: () => 1, ...extra });
const rowsOf = (m: Meas, all: Meas[] = [m], extra: Partial<RowContext> = {}) => itemRows(m, ctx(all, extra));
const byId = (rows: QtyRow[], id: string) => rows.find((r) => r.id === id);

const footing = (id: string, extra: Partial<Meas> = {}): Meas => ({
  id, name: "قاعدة F1", kind: "count", division: "structural", code: "F1",
  hits: [hit(0, 0), hit(100, 0), hit(200, 0)],
  size: {
    l: 2, w: 1.5, d: 0.6, ex: 1.5,
    items: [
      { name: "خرسانة", basis: "vol" },
      { name: "حفر", basis: "vol", add: 0.3, exc: true },
      { name: "شدة", basis: "perim" },
      { name: "خرسانة نظافة", basis: "area", add: 0.1 },
      { name: "ردم", basis: "fill" },
    ],
  },
  ...extra,
});

describe("rows of one item", () => {
  it("the own row carries unit, place, marks, breakdown of named shapes and the sheets", () => {
    const m: Meas = {
      id: "a", name: "بلاط", kind: "area", division: "finishes", bldg: "A", floor: "أرضي", itemId: "lib1",
      areas: [{ page: 1, poly: rect(0, 0, 400, 300), name: "صالة" }, { page: 1, poly: rect(0, 0, 100, 100), sub: true, name: "عمود" }],
    };
    const [r] = rowsOf(m);
    expect(r).toMatchObject({ id: "a", unit: "م²", qty: 11, place: "A › أرضي", placeKey: "A|أرضي", breakdown: "صالة: 12 · عمود: -1", itemId: "lib1" });
    expect(r!.marks).toHaveLength(2);
    expect(r!.note).toMatch(/اللوحات: 1/);
  });

  it("a pending or empty item gives no rows; an unscaled shape keeps a zero row", () => {
    expect(rowsOf({ id: "p", kind: "count", hits: [hit(0, 0)], pending: true })).toEqual([]);
    expect(rowsOf({ id: "e", kind: "count", hits: [] })).toEqual([]);
    const r = itemRows({ id: "u", kind: "length", lines: [{ page: 2, pts: [[0, 0], [10, 0]] }] }, ctx([], { scaleOf: () => null }));
    expect(r).toHaveLength(1);
    expect(r[0]).toMatchObject({ qty: 0, keep: true });
  });

  it("counts are listed per room, the smallest room holding each position", () => {
    const rooms: Meas = { id: "r", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 1000, 1000), name: "صالة" }, { page: 1, poly: rect(0, 0, 200, 200), name: "حمام" }] };
    const points: Meas = { id: "c", name: "إنارة", kind: "count", hits: [hit(50, 50), hit(500, 500), hit(600, 600), hit(5000, 5000)] };
    expect(rowsOf(points, [rooms, points])[0]!.breakdown).toBe("حمام: 1 · صالة: 2 · خارج الغرف: 1");
  });

  it("a room lists the count items whose positions it holds, the smallest room winning", () => {
    const hall: Meas = { id: "h", name: "صالة", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 1000, 1000) }] };
    const bath: Meas = { id: "b", name: "حمام", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 200, 200) }] };
    const lights: Meas = { id: "l", name: "إنارة", kind: "count", hits: [hit(50, 50), hit(500, 500), hit(600, 600)], off: [2] };
    const waiting: Meas = { id: "w", name: "سماعة", kind: "count", pending: true, hits: [hit(500, 500)] };
    const all = [hall, bath, lights, waiting];
    expect(countsInRoom(hall, all).map(({ item, n }) => [item.id, n])).toEqual([["l", 1]]);
    expect(countsInRoom(bath, all).map(({ item, n }) => [item.id, n])).toEqual([["l", 1]]);
  });

  it("an area billed by count gives one row per size", () => {
    const tiles: Meas = { id: "t", name: "بلاطة", kind: "area", bill: "count", areas: [{ page: 1, poly: rect(0, 0, 60, 60) }, { page: 1, poly: rect(100, 0, 60, 60) }, { page: 1, poly: rect(0, 100, 120, 60) }] };
    const rows = rowsOf(tiles);
    expect(rows.map((r) => [r.name, r.qty, r.unit])).toEqual([["بلاطة 60×60 سم", 2, "عدد"], ["بلاطة 120×60 سم", 1, "عدد"]]);
    expect(rows[1]!.note).toBe("شكل واحد بمقاس 120×60 سم من الرسم.");
    expect(rows.map((r) => r.id)).toEqual(["t#z60x60", "t#z120x60"]);
    const one = rowsOf({ ...tiles, areas: (tiles.areas as unknown[]).slice(0, 2) });
    expect(one.map((r) => [r.name, r.qty])).toEqual([["بلاطة 60×60 سم", 2]]);
  });

  it("a footing's component set gives concrete, excavation, formwork, blinding and backfill", () => {
    const rows = rowsOf(footing("f"));
    const q = (s: string) => byId(rows, `f#${s}`)?.qty;
    expect(q("s0")).toBe(5.4); // 3 × 2 × 1.5 × 0.6
    expect(q("s1")).toBe(24.57); // 3 × 2.6 × 2.1 × 1.5: // widened 0.3 each side, excavation depth
    expect(q("s2")).toBe(12.6); // 3 × 2 × (2 + 1.5) × 0.6
    expect(q("s3")).toBe(round(3 * 2.2 * 1.7));
    expect(q("s4")).toBe(round(3 * (2.6 * 2.1 * 1.5 - 2 * 1.5 * 0.6)));
    expect(byId(rows, "f#s2")!.note).toMatch(/3 × محيط \(2 \+ 1.5\) × 2 × العمق 0.6/);
    // Reinforcement at the footing ratio of 90 kg/m³ from the concrete.
    expect(byId(rows, "f#rb0")).toMatchObject({ unit: "طن", qty: 0.486 });
  });

  it.each<[string, number]>([["عمود C1", 180], ["رقبه عمود", 180], ["كمرة B1", 140], ["ميدة", 110], ["لبشه", 110], ["قاعدة", 90], ["خزان", 100]])("rebar ratio of %s", (name, k) => {
    expect(rebarRatio({ id: "x", name })).toBe(k);
  });

  it("a 5 m wall 3 m high with one default-size door gives 13.11 m² of blockwork", () => {
    const wall: Meas = { id: "w", name: "جدار", kind: "length", wall: { t: 20, h: 3, block: true, plaster: 2, paint: 0 }, lines: [{ page: 1, pts: [[0, 0], [500, 0]] }] };
    const door: Meas = { id: "d", name: "باب", kind: "count", hits: [hit(250, 20), hit(250, 200)] };
    const rows = rowsOf(wall, [wall, door]);
    expect(byId(rows, "w#face0")).toMatchObject({ name: "جدار - بلوك 20 سم", qty: 13.11 });
    expect(byId(rows, "w#face0")!.note).toMatch(/فتحات 1.89 م².*مقاس افتراضي لـباب/);
    expect(byId(rows, "w#face1")).toMatchObject({ name: "جدار - لياسة (وجهان)", qty: 26.22 });
    expect(byId(rows, "w#face2")).toBeUndefined();
    // Excluded by the wall: no openings.
    expect(byId(rowsOf({ ...wall, noOps: ["d"] }, [wall, door]), "w#face0")!.qty).toBe(15);
  });

  it("a room of perimeter 14 m, 3 m high with 2.1 m² of openings has 39.9 m² of walls", () => {
    const room: Meas = { id: "r", name: "غرفة", kind: "area", division: "finishes", derive: { ceil: true, skirt: true, walls: true, h: 3, open: 2.1 }, areas: [{ page: 1, poly: rect(0, 0, 400, 300) }] };
    const rows = rowsOf(room);
    expect(rows.map((r) => [r.name, r.qty])).toEqual([["غرفة - أرضية", 12], ["غرفة - سقف", 12], ["غرفة - وزرة", 14], ["غرفة - جدران", 39.9]]);
  });

  it("a room whose written area was chosen keeps its skirting and walls from the traced outline", () => {
    const room: Meas = { id: "r", name: "غرفة", kind: "area", derive: { ceil: true, skirt: true, walls: true, h: 3 }, areas: [{ page: 1, poly: rect(0, 0, 400, 300), printed: 12.5 }] };
    const rows = rowsOf(room);
    expect(rows.map((r) => [r.name, r.qty])).toEqual([["غرفة - أرضية", 12.5], ["غرفة - سقف", 12.5], ["غرفة - وزرة", 14], ["غرفة - جدران", 42]]);
  });

  it("room doors take off skirting and wall area; a window inside counts from 1 m sill", () => {
    const room: Meas = { id: "r", name: "غرفة", kind: "area", derive: { skirt: true, walls: true, h: 3, autoDoors: [0.9] }, areas: [{ page: 1, poly: rect(0, 0, 400, 300) }] };
    const win: Meas = { id: "w", name: "شباك", kind: "count", hits: [hit(100, 1), hit(2000, 2000)] };
    const rows = rowsOf(room, [room, win]);
    expect(byId(rows, "r#skirt")!.qty).toBe(13.1);
    // 42 − 0.9 × 2.1 − 1.2 × 1.5
    expect(byId(rows, "r#walls")!.qty).toBe(38.31);
    expect(byId(rows, "r")!.needType).toBe(true);
    const only = rowsOf({ ...room, derive: { wallsOnly: true, h: 3, autoDoors: [0.9], noAuto: true } }, [room]);
    expect(only.map((r) => r.qty)).toEqual([42]);
  });

  it("a room type gives its own rows", () => {
    const room: Meas = { id: "r", name: "حمام", kind: "area", derive: { rt: "حمام", h: 3, items: [{ name: "سيراميك جدران", basis: "walls", from: 0, to: 2.4 }, { name: "وزرة", basis: "perim", itemId: "L9" }] }, areas: [{ page: 1, poly: rect(0, 0, 200, 200) }] };
    const rows = rowsOf(room);
    expect(rows.map((r) => [r.name, r.qty, r.itemId])).toEqual([["حمام - أرضية", 4, undefined], ["حمام - سيراميك جدران", 19.2, undefined], ["حمام - وزرة", 8, "L9"]]);
  });

  it("typed elements: slab concrete, steel weight with connections, duct sheet with fittings", () => {
    const slab = rowsOf({ id: "s", name: "بلاطة مسطحة 30 سم", kind: "area", areas: [{ page: 1, poly: rect(0, 0, 1000, 500) }] });
    expect(byId(slab, "s#conc")).toMatchObject({ qty: 15, unit: "م³" });
    expect(byId(slab, "s#form")!.qty).toBe(50);
    expect(byId(slab, "s#rb0")!.qty).toBe(1.5);
    const steel = rowsOf({ id: "b", name: "IPE 300", kind: "length", kgm: 42.2, conn: 5, lines: [{ page: 1, pts: [[0, 0], [1000, 0]] }] });
    expect(byId(steel, "b#wt")).toMatchObject({ qty: 0.422, unit: "طن" });
    expect(byId(steel, "b#conn")!.qty).toBe(0.021);
    const duct = rowsOf({ id: "d", name: "مجرى هواء 300×200 مم", kind: "length", lines: [{ page: 1, pts: [[0, 0], [1000, 0]] }] });
    expect(byId(duct, "d#sheet")!.qty).toBe(10);
    expect(byId(duct, "d#fit")).toMatchObject({ qty: 1.5, note: "15٪ من صاج مجرى هواء 300×200 مم" });
  });

  it("second unit, vertical drops and the place multiplier", () => {
    const pts: Meas = { id: "p", name: "إنارة", kind: "count", bill2: "length", pc: { l: 6 }, drop: 1.5, bldg: "A", floor: "1", hits: [hit(0, 0), hit(10, 0)] };
    const rows = rowsOf(pts, [pts], { mult: (k) => (k === "A|1" ? 4 : 1) });
    expect(rows.map((r) => [r.id, r.qty])).toEqual([["p", 8], ["p#u2", 48], ["p#drop", 12]]);
    expect(rows[0]!.note).toMatch(/4/);
  });

  it("a facade measured by length takes the height its words give for its area, unless a height is typed", () => {
    const line = [{ page: 1, pts: [[0, 0], [1000, 0]] as [number, number][] }];
    const facade = rowsOf({ id: "f", name: "تكسية واجهة حجر ارتفاع 3 م", kind: "length", bill2: "area", lines: line });
    expect(byId(facade, "f#u2")!.qty).toBe(30);
    const typed = rowsOf({ id: "g", name: "تكسية واجهة حجر ارتفاع 3 م", kind: "length", bill2: "area", pc: { w: 2 }, lines: line });
    expect(byId(typed, "g#u2")!.qty).toBe(20);
    // Words that name no facade give no height.
    expect(byId(rowsOf({ id: "h", name: "سور ارتفاع 3 م", kind: "length", bill2: "area", lines: line }), "h#u2")).toBeUndefined();
  });

  it("an applied template gives its lines as rows", () => {
    const tpl = builtinTemplate("manhole");
    expect(tpl).toBeDefined();
    const m: Meas = { id: "t", name: "غرفة تفتيش", kind: tpl!.kind, qt: "manhole", hits: [hit(0, 0), hit(10, 0)], lines: [{ page: 1, pts: [[0, 0], [500, 0]] }], areas: [{ page: 1, poly: rect(0, 0, 100, 100) }] };
    const rows = rowsOf(m, [m], { template: (id) => (id === "manhole" ? tpl : undefined) });
    const lines = rows.filter((r) => r.suffix.startsWith("t"));
    if (tpl!.bill === "count") expect(rows[0]!.breakdown.length).toBeGreaterThan(0);
    else expect(lines.length).toBeGreaterThan(0);
    for (const r of lines) expect(r.qty).toBeGreaterThan(0);
  });
});

const round = (x: number) => Math.round(x * 100) / 100;

describe("project rows", () => {
  const pctx = { scaleOf: cm, mult: () => 1 };

  it("a counted footing sends its derived rows; its own count row is a reference unless marked own", () => {
    const rows = projectRows([footing("f")], pctx);
    const own = rows.find((r) => r.cards?.includes("f") && r.suffix === "" || r.id === "f");
    expect(own?.ref).toBe(true);
    expect(rows.filter((r) => !r.ref).map((r) => r.name)).toEqual(expect.arrayContaining(["خرسانة مسلحة للقواعد", "حفر للقواعد", "ردم حول القواعد"]));
    const kept = projectRows([footing("f", { own: true })], pctx);
    expect(kept.find((r) => r.id === "f")?.ref).toBeUndefined();
    expect(rows.find((r) => r.name === "حفر للقواعد")).toMatchObject({ code: "F1", breakdown: "قاعدة F1 2×1.5×0.6 م (م³)" });
  });

  it("reinforcement of two items with one standard description is one row summed to 3 decimals", () => {
    const a = footing("a", { name: "قاعدة F1" });
    const b = footing("b", { name: "قاعدة F2", code: "F2", hits: [hit(0, 0)] });
    const rows = projectRows([a, b], pctx);
    const rebar = rows.filter((r) => r.unit === "طن");
    expect(rebar).toHaveLength(1);
    expect(rebar[0]).toMatchObject({ std: "حديد تسليح للقواعد، توريد وقص وتركيب", qty: 0.648, breakdown: "قاعدة F1: 0.486 · قاعدة F2: 0.162", cards: ["a", "b"] });
    expect(rebar[0]!.id.startsWith("std#")).toBe(true);
    expect(rebar[0]!.code).toBeUndefined();
  });

  it("floor rows of three rooms with one finish are one row with a part per room", () => {
    const room = (id: string, name: string, x: number): Meas => ({ id, name, kind: "area", division: "finishes", itemId: "tile", derive: { floor: "بورسلان" }, areas: [{ page: 1, poly: rect(x, 0, 300, 300) }] });
    const rows = projectRows([room("r1", "نوم 1", 0), room("r2", "نوم 2", 400), room("r3", "صالة", 800)], pctx);
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ name: "بورسلان", qty: 27, breakdown: "نوم 1: 9 · نوم 2: 9 · صالة: 9", itemId: "tile", cards: ["r1", "r2", "r3"] });
    expect(rows[0]!.marks).toHaveLength(3);
  });

  it("an item's description and tag become the row's description; one code is kept, with its origin", () => {
    const d1: Meas = { id: "d1", name: "باب", desc: "باب خشب", code: "D1", codeSet: true, kind: "count", hits: [hit(0, 0), hit(10, 0)] };
    const d2: Meas = { id: "d2", name: "باب", desc: "باب خشب", code: "D1", kind: "count", hits: [hit(30, 0)] };
    const rows = projectRows([d1, d2], pctx);
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ name: "باب خشب", qty: 3, code: "D1", codeSet: true, members: ["d1", "d2"], fromCard: true });
  });

  it("derived rows that are not merged carry the item's group label", () => {
    const pts: Meas = { id: "p", name: "إنارة", kind: "count", drop: 2, hits: [hit(0, 0)] };
    const rows = projectRows([pts], pctx);
    expect(rows.find((r) => r.id === "p#drop")?.group).toBe("إنارة: 1 عدد");
    expect(rows.find((r) => r.id === "p")?.group).toBeUndefined();
  });

  it("doors found along two rooms at one place count once", () => {
    const room = (id: string): Meas => ({ id, name: id, kind: "area", derive: { autoDoors: [0.92], autoDoorAt: [[100, 0]] }, areas: [{ page: 1, poly: rect(0, 0, 300, 300) }] });
    const rows = projectRows([room("a"), room("b")], pctx);
    const doors = rows.filter((r) => r.id.startsWith("doors#"));
    expect(doors).toHaveLength(1);
    expect(doors[0]).toMatchObject({ qty: 1, division: "architectural", name: "باب بعرض 0.9 م" });
  });
});
