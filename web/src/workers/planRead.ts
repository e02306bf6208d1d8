// The plan-reading pipeline: file text -> plan facts, extras and the facts sentence. The worker runs it, and so does
// the main-thread fallback, from this one module, so both give the same result.
import type { PlanFilesModule } from "../plans/cad/planFiles";
import type { DxfFacts, PlanFacts, Room } from "../plans/cad/facts";
import type { DxfExtras } from "../plans/cad/scan";
import { stepIndex } from "../plans/cad/ifc";
import { quantities, type QuantityResult } from "../plans/cad/ifcQuantities";
import { quantitySentence } from "../plans/cad/ifcSentence";
import { description } from "../plans/cad/sentence";
import { curtainWall, isCurtainName, linearBlocks, roomTags, sheetType } from "../plans/cad/workerExtras";
import { dxfModel } from "../plans/cad/dxfModel";
import { drawingUnit, naturalSort, round2 } from "../plans/cad/dxf";
import { arabicCounts } from "../i18n/agreement";
import { traceRooms } from "../plans/cad/roomFinder";
import { DOOR_NAME, WINDOW_NAME } from "../plans/cad/words";
import { asideNote, openingsAside, type OpeningsAside } from "../plans/cad/openingsAside";
import { symbolsLine, symbolsSheet } from "../plans/cad/symbolsSheet";

export type Lang = "ar" | "en";
export type StageKey = "reading" | "extras" | "reconciling";
export interface PlanReading { facts: PlanFacts; extras: Record<string, unknown>; sentence: string }

const STAGES: Record<StageKey, Record<Lang, string>> = {
  reading: { ar: "قراءة الملف…", en: "Reading the file…" },
  extras: { ar: "جمع تفاصيل الرسم…", en: "Collecting drawing details…" },
  reconciling: { ar: "مطابقة النتائج…", en: "Reconciling the results…" },
};
export const stageText = (key: StageKey, lang: Lang) => STAGES[key][lang];

export const MESSAGES = {
  not_ifc: { ar: "الملف لا يبدو ملف IFC صالحاً.", en: "This does not look like a valid IFC file." },
  not_dxf: { ar: "الملف لا يبدو ملف DXF نصياً. احفظه من AutoCAD بصيغة DXF (ASCII).", en: "This does not look like a text DXF file. Save it from AutoCAD as DXF (ASCII)." },
  no_reader: { ar: "تعذّر تحميل قارئ المخططات.", en: "Could not load the plan reader." },
} as const;

export class PlanReadError extends Error {
  constructor(readonly code: keyof typeof MESSAGES | string, message: string) {
    super(message);
  }
}

export function checkKind(kind: string, text: string, lang: Lang) {
  if (kind === "ifc" && !/ISO-10303-21|IFC/i.test(text.slice(0, 4000))) throw new PlanReadError("not_ifc", MESSAGES.not_ifc[lang]);
  // A binary DXF names its sections too ("SECTION" and a NUL), so its sentinel refuses it as well.
  if (kind === "dxf" && (!text.slice(0, 20_000).includes("SECTION") || text.startsWith("AutoCAD Binary DXF")))
    throw new PlanReadError("not_dxf", MESSAGES.not_dxf[lang]);
}

export interface Reading { kind: string; text: string; lang: Lang; mod: PlanFilesModule; facts?: PlanFacts; extras: Record<string, unknown>; engine?: QuantityResult | null; aside?: OpeningsAside }

export function readStep(r: Reading) {
  if (!r.mod) throw new PlanReadError("no_reader", MESSAGES.no_reader[r.lang]);
  checkKind(r.kind, r.text, r.lang);
  r.facts = r.kind === "dxf" ? r.mod.dxf(r.text) : r.mod.ifc(r.text);
}

export function extrasStep(r: Reading) {
  const f = r.facts!;
  try {
    if (r.kind === "dxf") {
      const x = r.mod.planExtras("dxf", r.text, { rooms: f.rooms, doors: f.doors, windows: f.windows }) as DxfExtras;
      const texts = dxfModel(r.text).texts.map((t) => t.text);
      x.sheetType = sheetType(x, texts);
      const model = dxfModel(r.text);
      r.aside = openingsAside(model, x.unitMetres ?? drawingUnit(model).metres);
      for (const k of ASIDE_FIELDS) if (r.aside[k]) x[k] = r.aside[k];
      const lin = linearBlocks(r.text, x.unitMetres);
      if (lin.linear.length) {
        x.linearBlocks = lin.linear;
        const linear = new Set(lin.linear.map((l) => l.name));
        if (x.blocks) x.blocks = x.blocks.filter((b) => !linear.has(b.name));
      }
      if (lin.railing) x.railing = lin.railing;
      const tags = roomTags(r.text);
      if (tags.length >= 2) x.roomTags = tags;
      if (lin.linear.length) x.extraLines = ["عناصر طولية مرسومة بقطع رموز (تُسعّر بالمتر الطولي لا بالعدد، وقطعها ليست بنوداً): " + lin.linear.slice(0, 10).map((l) => `${l.name} ${l.length_m} م (${l.pieces} قطعة)`).join("، ")];
      if (lin.railing) ((x.extraLines as string[]) ??= []).push(`درابزين ${lin.railing.length_m} م.ط (يُسعّر بالمتر الطولي لا بالعدد)`);
      const sheet = symbolsSheet(r.text, model, x.blocks ?? []);
      if (sheet) {
        x.symbolsSheet = sheet.image;
        x.symbolsNumbered = sheet.symbols;
        ((x.extraLines as string[]) ??= []).push(symbolsLine(sheet));
      }
      const cw = curtainWall(r.text);
      if (cw) {
        x.curtainWall = cw;
        ((x.extraLines as string[]) ??= []).push(`جدار ستائري مرسوم بقطع (${cw.parts} قطعة من ${cw.types.length} نوع: ${cw.types.slice(0, 6).join("، ")})؛ لا تُعدّ شبابيك`);
      }
      r.extras = x;
    } else {
      const x = r.mod.planExtras(r.kind, r.text) as Record<string, unknown>;
      r.engine = quantities(stepIndex(r.text));
      if (r.engine) x.ifc = r.engine;
      r.extras = x;
    }
  } catch {
    r.extras = {};
    r.engine = null;
  }
}

const ASIDE_FIELDS = ["bubbles", "doorMarks", "innerDoors", "strayOpenings", "revitSkip", "legend"] as const;
const CLEARED_BY_TRADE = ["railing", "linearBlocks", "roomTags", "roomPerimeters", "curtainWall", ...ASIDE_FIELDS];

// Takes the marks, parts, strays, other views and legend symbols off the names they were counted under.
function setAside(f: PlanFacts & Partial<DxfFacts>, a: OpeningsAside): boolean {
  let changed = false;
  for (const [field, less, from] of [["doorNames", a.less.doors, f.doorsFrom], ["windowNames", a.less.windows, f.windowsFrom]] as const) {
    if (from !== "blocks") continue;
    const names: Record<string, number> = Object.create(null);
    for (const [n, c] of Object.entries(f[field] ?? {})) {
      const left = a.dropped.includes(n) ? 0 : c - (less.get(n) ?? 0);
      if (left !== c) changed = true;
      if (left > 0) names[n] = left;
    }
    f[field] = names;
  }
  return changed;
}

const HARDWARE = /hinge|handle|lock|closer|fitting|hardware|knob|stopper|كالون|مقبض|مفصل|قفل/i;

// A block is the same door wherever it is inserted: the scanner's count of a door block (by its name, or its
// main layer when the name says nothing of windows) replaces a smaller count of the reader's, and a door block
// the reader missed altogether is added. Only while the counts are still the sums of the names, so counts
// taken from tags or trimmed by the trade are left alone.
function addMissedNames(f: PlanFacts & Partial<DxfFacts>, x: DxfExtras): boolean {
  let changed = false;
  const sum = (m: Record<string, number>) => Object.values(m).reduce((a, b) => a + b, 0);
  for (const [field, count, from, own, other] of [
    ["doorNames", "doors", "doorsFrom", DOOR_NAME, WINDOW_NAME],
    ["windowNames", "windows", "windowsFrom", WINDOW_NAME, DOOR_NAME],
  ] as const) {
    const names: Record<string, number> = Object.assign(Object.create(null), f[field] ?? {});
    if (f[from] === "tags" || f[count] !== sum(names)) continue;
    const elsewhere = f[field === "doorNames" ? "windowNames" : "doorNames"] ?? {};
    let added = false;
    for (const b of x.blocksAll ?? []) {
      const layer = b.layer ?? "";
      if (HARDWARE.test(b.name) || Object.hasOwn(elsewhere, b.name)) continue;
      const named = own.test(b.name) && !other.test(b.name);
      if (!named && !(own.test(layer) && !other.test(b.name) && !other.test(layer))) continue;
      if ((names[b.name] ?? 0) >= b.count) continue;
      names[b.name] = b.count;
      added = true;
    }
    if (!added) continue;
    f[field] = names;
    f[count] = sum(names);
    f[from] = "blocks";
    changed = true;
  }
  return changed;
}

// Door and window names sorted by what they are: a "window" whose name says door moves to the doors, fittings,
// hardware and curtain-wall pieces leave both, and the counts are the sums of the names.
function regroupOpenings(f: PlanFacts & Partial<DxfFacts>, curtain: boolean) {
  // keyed by block names from the file: no prototype to collide with
  const doors: Record<string, number> = Object.create(null), windows: Record<string, number> = Object.create(null);
  for (const [n, c] of Object.entries(f.doorNames ?? {})) if (!HARDWARE.test(n)) doors[n] = (doors[n] ?? 0) + c;
  for (const [n, c] of Object.entries(f.windowNames ?? {})) {
    if (HARDWARE.test(n) || (curtain && isCurtainName(n))) continue; // curtain-wall pieces are no windows
    const into = DOOR_NAME.test(n) && !WINDOW_NAME.test(n) ? doors : windows;
    into[n] = (into[n] ?? 0) + c;
  }
  const sum = (m: Record<string, number>) => Object.values(m).reduce((a, b) => a + b, 0);
  if (f.doorsFrom === "blocks") {
    f.doorNames = doors;
    f.doors = sum(doors);
  }
  if (f.windowsFrom === "blocks") {
    f.windowNames = windows;
    f.windows = sum(windows);
  }
}

// The perimeter of each room tag measured from the wall lines closed around it, where they close.
function tagPerimeters(r: Reading, x: Record<string, unknown>, tags: Room[]): (number | undefined)[] {
  const m = dxfModel(r.text);
  const found = traceRooms(m, (x.unitMetres as number | undefined) ?? drawingUnit(m).metres);
  const left = [...(found?.rooms ?? [])];
  return tags.map((t) => {
    const at = left.findIndex((f) => f.name === t.name && (f.perimeter ?? 0) > 0);
    return at < 0 ? undefined : left.splice(at, 1)[0]!.perimeter;
  });
}

// On a plan sheet without room tags: rooms closed by the wall lines, when they are clearly more than the reader's.
function secondRoomFinder(r: Reading, f: PlanFacts, x: Record<string, unknown>): boolean {
  const m = dxfModel(r.text);
  const unit = (x.unitMetres as number | undefined) ?? drawingUnit(m).metres;
  const found = traceRooms(m, unit);
  if (!found) return false;
  const mine = f.rooms.length, theirs = found.rooms.length;
  if (!(theirs > mine && (mine < 3 || (theirs >= 3 * mine && theirs >= 10)))) return false;
  const names = new Set(found.rooms.map((t) => t.name));
  const perimeters = new Map(((x.roomPerimeters as { name: string; perimeter_m: number }[] | undefined) ?? []).map((p) => [p.name, p.perimeter_m]));
  const keptOwn = f.rooms.filter((t) => !names.has(t.name));
  f.rooms = [...found.rooms.map((t) => ({ name: t.name, area: t.area })), ...keptOwn].sort((a, b) => b.area - a.area);
  x.roomPerimeters = [
    ...found.rooms.map((t) => ({ name: t.name, perimeter_m: t.perimeter ?? 0 })),
    ...keptOwn.filter((t) => perimeters.has(t.name)).map((t) => ({ name: t.name, perimeter_m: perimeters.get(t.name)! })),
  ];
  f.notes = [...f.notes, arabicCounts("الغرف من الجدران المرسومة حولها ({n} غرفة)، ومساحاتها ومحيطاتها مقيسة من خطوط الجدران.", { n: String(theirs) })];
  if (found.open.length) f.notes.push("غرف لم تُغلق جدرانها في الرسم فلم تُقس: " + found.open.join("، ") + ".");
  return true;
}

export function reconcileStep(r: Reading): PlanReading {
  const before = r.facts!;
  const { facts: rec, trade } = r.mod.reconcilePlan(before, r.extras as DxfExtras);
  const f = rec as PlanFacts & Partial<DxfFacts> & Record<string, unknown>;
  const x = r.extras;
  let roomsChanged = f.rooms !== before.rooms && (f.rooms.length !== before.rooms.length);
  if (r.kind === "dxf") {
    const type = x.sheetType as string;
    if (["structural", "electrical", "plumbing", "hvac"].includes(type)) {
      f.doors = f.windows = 0;
      f.doorNames = f.windowNames = {};
      if (f.rooms.length) roomsChanged = true;
      f.rooms = [];
      for (const k of CLEARED_BY_TRADE) delete x[k];
    } else if (["section", "elevation", "detail", "schedule"].includes(type)) {
      f.doors = f.windows = 0;
      f.doorNames = f.windowNames = {};
    } else if (!(Array.isArray(x.roomTags) && (x.roomTags as Room[]).length >= 2)) {
      if (secondRoomFinder(r, f, x)) roomsChanged = true;
    } else {
      const tags = x.roomTags as Room[];
      f.rooms = tags.map((t) => ({ name: t.name, area: t.area }));
      const measured = tagPerimeters(r, x, tags);
      x.roomPerimeters = tags.map((t, i) => ({ name: t.name, perimeter_m: measured[i] ?? t.perimeter }));
      const n = measured.filter((v) => v !== undefined).length;
      f.notes = [...f.notes, "مساحات الغرف من بطاقات الغرف المكتوبة في الرسم، ومحيطاتها تقديرية من المساحة" +
        (n ? "، وقيس محيط " + n + " منها من خطوط الجدران حولها" : "")];
      roomsChanged = true;
    }
    const cleared = ["structural", "electrical", "plumbing", "hvac", "section", "elevation", "detail", "schedule"].includes(type);
    if (!cleared && !trade && !f.schedule) addMissedNames(f, x as DxfExtras);
    if (r.aside && type === "plan" && setAside(f, r.aside)) {
      const note = asideNote(r.aside);
      if (note) f.notes = [...f.notes, note];
    }
    if (f.doorsFrom === "blocks" || f.windowsFrom === "blocks") regroupOpenings(f, !!x.curtainWall);
    // A schedule sheet that also holds a plan: the tags count, less the one entry each type has in the table.
    if (f.schedule && f.rooms.length >= 3) {
      const types = new Set(f.schedule.types);
      delete f.schedule;
      f.notes = f.notes.filter((n) => !n.startsWith("الملف لوحة جدول أبواب ونوافذ"));
      const less = (tags: Record<string, number> | undefined) => {
        const out: Record<string, number> = Object.create(null);
        for (const [t, c] of Object.entries(tags ?? {})) if (c - (types.has(t) ? 1 : 0) > 0) out[t] = c - (types.has(t) ? 1 : 0);
        return out;
      };
      const tagSource = x as DxfExtras;
      const doorTags = less(tagSource.doorTags), windowTags = less(tagSource.windowTags);
      f.doorTags = doorTags;
      f.windowTags = windowTags;
      f.doors = Object.values(doorTags).reduce((a, b) => a + b, 0);
      f.windows = Object.values(windowTags).reduce((a, b) => a + b, 0);
      f.doorsFrom = f.doors ? "tags" : "none";
      f.windowsFrom = f.windows ? "tags" : "none";
      f.notes.push("الملف يجمع جدول أبواب ونوافذ ومسقطاً: عُدّت الأبواب والنوافذ من علاماتها، وطُرح من كل نوع إدخاله في الجدول (" + [...types].sort(naturalSort).join("، ") + ").");
    }
  }
  const engine = r.engine;
  const spaces = engine?.spaces?.filter((s) => s.area > 0 && !/roof|site|^سطح|^الموقع/i.test(s.name)) ?? [];
  if (r.kind !== "dxf" && spaces.length && spaces.length >= before.rooms.length) {
    f.rooms = spaces.slice(0, 40).map((s) => ({ name: s.storey ? `${s.name} (${s.storey})` : s.name, area: s.area }));
    f.notes = f.notes.filter((n) => n !== "الملف يحتوي غرفا بلا مساحات مخزنة.");
    const all = engine!.spacesAll;
    f.roomsCount = all ? all.rooms : spaces.length;
    f.roomsTotal = all ? all.roomsArea : round2(spaces.reduce((a, s) => a + s.area, 0));
  } else if (roomsChanged) {
    f.roomsCount = f.rooms.length;
    f.roomsTotal = round2(f.rooms.reduce((a, s) => a + s.area, 0));
  }
  if (f.rooms.length > 40) f.rooms = f.rooms.slice(0, 40);
  const extraLines = x.extraLines as string[] | undefined;
  if (extraLines?.length && r.kind === "dxf") {
    const base = (f.extrasSentence as string | undefined) ?? "";
    const extra = extraLines.join(". ");
    if (!base.includes(extra)) f.extrasSentence = base ? `${base}. ${extra}` : extra;
  }
  f.description = description(f);
  let text = r.mod.sentence(f);
  if (engine) text += " " + quantitySentence(engine);
  return { facts: f, extras: x, sentence: text };
}

// The whole reading at once (the worker); `stage` hears each of the three steps before it runs.
export function readPlan(mod: PlanFilesModule, kind: string, text: string, lang: Lang, stage: (t: string) => void): PlanReading {
  const r: Reading = { kind, text, lang, mod, extras: {} };
  stage(stageText("reading", lang));
  readStep(r);
  stage(stageText("extras", lang));
  extrasStep(r);
  stage(stageText("reconciling", lang));
  return reconcileStep(r);
}
