// The rows of one item: its own row and the rows derived from it (sizes, structural components,
// walls, room finishes, typed elements, a quantity template, a second unit, drops, reinforcement),
// then the place's repetition. These are the figures that go into tenders.
import { translate } from "../../i18n";
import { itemQuantity, polygonArea, type RoomItem } from "../../plans/rooms";
import { evaluateTemplate, sizeLabel, fieldValues, type QtyTemplate } from "../../plans/formula";
import { facadeHeight, footingExcavation } from "../../plans/schedules";
import type { Meas, Point } from "../document";
import { countBreakdown } from "./inRooms";
import { roomOpenings, wallOpenings } from "./openings";
import { componentsOf, rebarRatio, sectionFromName, workOfComponent, type Section } from "./structural";
import {
  areasOf, convert, countedHits, isObj, kindOf, linesOf, measure, num, openingKind, openingSizeOf, pos, round2, round3, str,
  TONNE, UNIT_LABEL, type ConvertContext, type ScheduleRow, type Unit,
} from "./quantity";

export interface Mark { page: number; box?: [number, number, number, number]; poly?: Point[]; line?: Point[] }

export interface QtyRow {
  id: string;
  name: string;
  unit: string;
  qty: number;
  division: string;
  breakdown: string;
  note: string;
  itemId?: string;
  desc?: string;
  spec?: string;
  code?: string;
  place: string;
  placeKey: string;
  marks: Mark[];
  keep?: boolean;
  needType?: boolean;
  ref?: boolean;
  group?: string;
  std?: string;
  members?: string[];
  cards?: string[];
  fromCard?: boolean;
  codeSet?: boolean;
  tag?: string;
  size?: string;
  /** The item the row comes from. */
  card: string;
  /** The id suffix after "#", empty for the item's own row. */
  suffix: string;
  /** The finish name a room or wall row adds after the item's name. */
  finish?: string;
  /** The kind of structural work a derived row is (excavation, concrete, ...), for its standard description. */
  work?: Work;
}

export type Work = "face" | "conc" | "exc" | "form" | "formBottom" | "blind" | "fill" | "coat" | "rebar" | "wt" | "conn" | "paint" | "sheet" | "fit" | "comp";

export type { Section } from "./structural";
export { countsInRoom, countsPerRoom } from "./inRooms";
export { rebarRatio, sectionFromName } from "./structural";

export interface RowContext extends ConvertContext {
  /** Every item of the drawing (openings of walls and rooms, counts per room). */
  all: readonly Meas[];
  /** The repetition multiplier of a place key (1 when none). */
  mult: (placeKey: string) => number;
  schedule?: readonly ScheduleRow[];
  template?: (qt: string) => QtyTemplate | undefined;
  section?: (m: Meas) => Section | null;
  /** Element conversion for a second billed unit when the item has none of its own. */
  elementBill2?: (m: Meas) => { to: Unit; pc: Record<string, number> } | null;
}

export const PLACE_JOIN = " › ";

export function placeKeyOf(m: Meas): string {
  const b = str(m.bldg).trim(), f = str(m.floor).trim();
  return b || f ? `${b}|${f}` : "";
}

export function placeOf(m: Meas): string {
  return [str(m.bldg).trim(), str(m.floor).trim()].filter(Boolean).join(PLACE_JOIN);
}

const unitOf = (u: Unit) => UNIT_LABEL[u];
const validUnit = (v: unknown): v is Unit => v === "count" || v === "length" || v === "area" || v === "vol";
const fmt = (x: number) => String(round2(x));

function marksOf(m: Meas): Mark[] {
  const out: Mark[] = [];
  for (const h of countedHits(m)) out.push({ page: h.page, box: h.box });
  for (const a of areasOf(m)) out.push({ page: a.page, poly: a.poly });
  for (const l of linesOf(m)) out.push({ page: l.page, line: l.pts });
  return out;
}

function shapeBreakdown(m: Meas, ctx: RowContext): string {
  const kind = kindOf(m);
  const parts: string[] = [];
  if (kind === "area") {
    for (const a of areasOf(m)) {
      if (!a.name) continue;
      const mpp = ctx.scaleOf(a.page);
      const q = a.printed ?? (mpp === null ? 0 : Math.abs(polygonArea(a.poly.map(([x, y]) => ({ x, y })))) * mpp * mpp);
      parts.push(`${a.name}: ${fmt(a.sub ? -q : q)}`);
    }
  }
  if (kind === "length" && Array.isArray(m.lines)) {
    for (const l of m.lines) {
      if (!isObj(l) || !str(l.name)) continue;
      const one = linesOf({ id: "", lines: [l] })[0];
      const mpp = one ? ctx.scaleOf(one.page) : null;
      if (!one || mpp === null) continue;
      let len = 0;
      for (let i = 1; i < one.pts.length; i++) len += Math.hypot(one.pts[i]![0] - one.pts[i - 1]![0], one.pts[i]![1] - one.pts[i - 1]![1]);
      parts.push(`${str(l.name)}: ${fmt(len * mpp)}`);
    }
  }
  return parts.join(" · ");
}

function ownNote(m: Meas, ctx: RowContext): { text: string; unscaled: boolean } {
  const r = measure(m, ctx.scaleOf);
  const bits: string[] = [];
  if (r.pages.length) bits.push(translate("اللوحات: {p}", { p: r.pages.join("، ") }));
  const kind = kindOf(m);
  if (kind === "area") bits.push(translate("{n} شكلاً، المحيط {p} م", { n: r.shapes, p: fmt(r.perimeter) }));
  if (kind === "length") bits.push(translate("{n} خطاً", { n: r.shapes }));
  if (kind === "count" && r.excluded > 0) bits.push(translate("{n} موضعاً مستبعداً", { n: r.excluded }));
  if (r.unscaled) bits.push(translate("شكل على لوحة بلا مقياس لم يُحسب"));
  return { text: bits.join(" · "), unscaled: r.unscaled };
}

// ---- Rows --------------------------------------------------------------------------------------

function baseRow(m: Meas, suffix: string, name: string, unit: string, qty: number, note: string): QtyRow {
  const row: QtyRow = {
    id: suffix ? `${m.id}#${suffix}` : m.id, name, unit, qty: round2(qty), division: str(m.division), breakdown: "", note,
    place: placeOf(m), placeKey: placeKeyOf(m), marks: [], card: m.id, suffix,
  };
  const code = str(m.code).trim();
  if (code) row.code = code;
  return row;
}

/** The rows of one item, in order, before the drawing's merging. */
export function itemRows(m: Meas, ctx: RowContext): QtyRow[] {
  const kind = kindOf(m);
  if (!kind || m.pending === true) return [];
  const measured = measure(m, ctx.scaleOf);
  const name = str(m.name).trim() || translate("بند");
  let rows: QtyRow[] = [];
  const concrete: QtyRow[] = [];

  // 1. The item's own row.
  const bill: Unit = validUnit(m.bill) && m.bill !== kind ? m.bill : kind;
  const conv = bill === kind ? { qty: measured.qty, note: "" } : convert(m, bill, ctx);
  const own = ownNote(m, ctx);
  const keep = kind !== "count" && own.unscaled;
  let ownRow: QtyRow | null = null;
  if (measured.qty > 0 || keep) {
    ownRow = baseRow(m, "", name, unitOf(bill), conv?.qty ?? 0, [conv?.note, own.text].filter(Boolean).join(" · "));
    ownRow.marks = marksOf(m);
    ownRow.breakdown = shapeBreakdown(m, ctx) || (kind === "count" ? countBreakdown(m, ctx.all) : "");
    const lib = str(m.itemId);
    if (lib) ownRow.itemId = lib;
    if (str(m.desc).trim()) ownRow.desc = str(m.desc).trim();
    if (keep) ownRow.keep = true;
    rows.push(ownRow);
  }
  if (!ownRow) return [];

  // 2. Area items billed by count: one row per size.
  if (kind === "area" && bill === "count") {
    const sizes = new Map<string, number>();
    for (const a of areasOf(m)) {
      const mpp = ctx.scaleOf(a.page);
      if (a.sub || mpp === null) continue;
      let longest = 0;
      for (let i = 0; i < a.poly.length; i++) {
        const p = a.poly[i]!, q = a.poly[(i + 1) % a.poly.length]!;
        longest = Math.max(longest, Math.hypot(q[0] - p[0], q[1] - p[1]));
      }
      const area = Math.abs(polygonArea(a.poly.map(([x, y]) => ({ x, y }))));
      const L = Math.round(longest * mpp * 100), W = longest > 0 ? Math.round((area / longest) * mpp * 100) : 0;
      const key = `${L}×${W}`;
      sizes.set(key, (sizes.get(key) ?? 0) + 1);
    }
    if (sizes.size === 1) {
      ownRow.name = `${name} ${[...sizes.keys()][0]} ${"سم"}`;
    } else if (sizes.size > 1) {
      rows = [...sizes].map(([s, n], i) => {
        const r = { ...ownRow!, ...baseRow(m, `z${s.replace("×", "x")}`, `${name} ${s} سم`, unitOf("count"), n, translate("{n} شكلاً بمقاس {s} سم من الرسم.", { n, s })) };
        r.marks = i === 0 ? ownRow!.marks : [];
        delete r.itemId;
        return r;
      });
      ownRow = rows[0]!;
      ownRow.suffix = ownRow.id.slice(m.id.length + 1);
    }
  }

  // 3. Counted structural elements with a component set.
  const size = isObj(m.size) ? m.size : null;
  if (kind === "count" && size) {
    const l = pos(size.l) ?? 0, w = pos(size.w) ?? 0, d = pos(size.d) ?? 0, ex = pos(size.ex);
    const comps = componentsOf(size);
    const n = measured.qty;
    const footing = { l, w, d };
    const exc = comps.find((c) => c.exc);
    comps.forEach((c, i) => {
      const L = l + 2 * c.add, W = w + 2 * c.add, D = c.exc && ex !== null ? ex : d;
      const depth = c.exc && ex !== null ? ex : undefined;
      let per = 0, unit = "م²", note = "";
      if (c.basis === "fill") {
        // What the excavation takes out less the element itself goes back in.
        per = exc ? footingExcavation(footing, exc.add, "volume", { depth: ex ?? undefined, lean: true }) : 0;
        unit = "م³";
      } else if (c.basis === "vol") {
        per = footingExcavation(footing, c.add, "volume", { depth });
        unit = "م³";
        note = `${n} × ${fmt(L)} × ${fmt(W)} × ${fmt(D)}`;
      } else if (c.basis === "area") {
        per = footingExcavation(footing, c.add, "area");
        note = `${n} × ${fmt(L)} × ${fmt(W)}`;
      } else if (c.basis === "perim" || c.basis === "perimBottom") {
        per = footingExcavation(footing, c.add, "form", { depth }) + (c.basis === "perimBottom" ? footingExcavation(footing, c.add, "area") : 0);
        note = translate("{n} × محيط ({l} + {w}) × 2 × العمق {d}", { n, l: fmt(L), w: fmt(W), d: fmt(D) });
      }
      const r = baseRow(m, `s${i}`, `${name} - ${c.name}`, unit, n * per, note);
      r.work = workOfComponent(c);
      r.finish = c.name;
      rows.push(r);
      if (r.work === "conc") concrete.push(r);
    });
  }

  // 4. Walls.
  const wall = isObj(m.wall) ? m.wall : null;
  if (kind === "length" && wall) {
    const h = pos(wall.h) ?? 3, t = pos(wall.t) ?? 20;
    const ops = wallOpenings(m, ctx);
    const o = ops.reduce((s, x) => s + x.n * x.w * x.h, 0);
    const H = Math.max(0, measured.qty * h - o);
    let note = translate("الطول {l} م × الارتفاع {h} م − فتحات {o} م²", { l: fmt(measured.qty), h: fmt(h), o: fmt(o) });
    const dflt = ops.filter((x) => x.dflt).map((x) => x.name);
    if (dflt.length) note += ` ${translate("(مقاس افتراضي لـ{n}: راجعه)", { n: dflt.join("، ") })}`;
    const add = (suffix: string, finish: string, q: number) => {
      const r = baseRow(m, suffix, `${name} - ${finish}`, "م²", q, note);
      r.finish = finish;
      r.work = "face";
      rows.push(r);
    };
    if (wall.block !== false && wall.block !== 0) add("face0", translate("بلوك {t} سم", { t: fmt(t) }), H);
    const plaster = num(wall.plaster) ?? 0, paint = num(wall.paint) ?? 0;
    if (plaster > 0) add("face1", plaster === 2 ? translate("لياسة (وجهان)") : translate("لياسة"), H * plaster);
    if (paint > 0) add("face2", paint === 2 ? translate("دهان (وجهان)") : translate("دهان"), H * paint);
  }

  // 5. Rooms.
  const d = isObj(m.derive) ? m.derive : null;
  if (kind === "area" && d) {
    const P = measured.perimeter, A = measured.qty;
    const h = pos(d.h) ?? 3;
    const ops = roomOpenings(m, d, ctx);
    const O = (num(d.open) ?? 0) + ops.reduce((s, x) => s + x.n * x.w * Math.max(0, Math.min(x.sill + x.h, h) - Math.max(x.sill, 0)), 0);
    const D = ops.filter((x) => x.sill < 0.05).reduce((s, x) => s + x.n * x.w, 0);
    const finishRow = (suffix: string, finish: string, unit: string, q: number, note: string, itemId?: string) => {
      const r = baseRow(m, suffix, `${name} - ${finish}`, unit, q, note);
      r.finish = finish;
      if (itemId) r.itemId = itemId;
      if (!r.division) r.needType = true;
      return r;
    };
    if (d.wallsOnly === true) {
      ownRow.qty = round2(Math.max(0, P * h - O));
      ownRow.note = translate("المحيط {p} م × الارتفاع {h} م − فتحات {o} م².", { p: fmt(P), h: fmt(h), o: fmt(O) });
    } else {
      const typeItems: RoomItem[] = Array.isArray(d.items) ? d.items.filter((x): x is RoomItem => isObj(x) && typeof x.name === "string" && (x.basis === "area" || x.basis === "perim" || x.basis === "walls")) : [];
      const descs = isObj(d.descs) ? d.descs : {};
      if (typeItems.length) {
        typeItems.forEach((it, i) => {
          const q = itemQuantity(it, { area: A, perim: P, h, openings: ops.map((o) => ({ n: o.n, w: o.w, h: o.h, sill: o.sill })) });
          if (q <= 0) return;
          const unit = it.basis === "perim" ? "م.ط" : "م²";
          const r = finishRow(`r${i}`, it.name, unit, q, "", typeof it.itemId === "string" ? it.itemId : undefined);
          const desc = str(it.desc) || str(Object.prototype.hasOwnProperty.call(descs, it.name) ? descs[it.name] : "");
          if (desc) r.desc = desc;
          rows.push(r);
        });
      } else {
        if (d.ceil === true) rows.push(finishRow("ceil", translate("سقف"), "م²", A, translate("مساحة الغرفة نفسها.")));
        if (d.skirt === true) rows.push(finishRow("skirt", translate("وزرة"), "م.ط", Math.max(0, P - D), translate("المحيط {p} م − الأبواب {d} م", { p: fmt(P), d: fmt(D) })));
        if (d.walls === true) rows.push(finishRow("walls", translate("جدران"), "م²", Math.max(0, P * h - O), translate("المحيط {p} م × الارتفاع {h} م − فتحات {o} م².", { p: fmt(P), h: fmt(h), o: fmt(O) })));
      }
      const floor = str(d.floor).trim() || translate("أرضية");
      ownRow.name = `${name} - ${floor}`;
      ownRow.finish = floor;
      if (!ownRow.division) ownRow.needType = true;
    }
  }

  // 6. Typed elements.
  const sec = ctx.section?.(m) ?? sectionFromName(m);
  const kgm = pos(m.kgm) ?? sec?.steel?.kgm ?? null;
  if (kind === "area" && sec?.slab) {
    const t = sec.slab;
    const r = baseRow(m, "conc", `${name} - ${translate("خرسانة")}`, "م³", measured.qty * t, translate("المساحة {a} م² × السماكة {t} م.", { a: fmt(measured.qty), t: fmt(t) }));
    r.work = "conc";
    rows.push(r);
    concrete.push(r);
    if (sec.slabForm) {
      const f = baseRow(m, "form", `${name} - ${translate("شدة قاع")}`, "م²", measured.qty, "");
      f.work = "formBottom";
      rows.push(f);
    }
  }
  if (kind === "length" && sec?.beam) {
    const { w, h, form } = sec.beam;
    const r = baseRow(m, "conc", `${name} - ${translate("خرسانة")}`, "م³", measured.qty * w * h, translate("الطول {l} م × {w} × {h} م", { l: fmt(measured.qty), w: fmt(w), h: fmt(h) }));
    r.work = "conc";
    rows.push(r);
    concrete.push(r);
    const f = baseRow(m, "form", `${name} - ${translate("شدة")}`, "م²", measured.qty * form, "");
    f.work = "form";
    rows.push(f);
  }
  if (kind === "length" && kgm !== null) {
    const t = round3((measured.qty * kgm) / 1000);
    const source = pos(m.kgm) !== null ? translate("وزن كتبته") : translate("من جدول المقاطع");
    const r = baseRow(m, "wt", `${name} - ${translate("وزن")}`, TONNE, 0, `${fmt(measured.qty)} م × ${kgm} كجم/م (${source})`);
    r.qty = t;
    r.work = "wt";
    rows.push(r);
    const connPct = Math.min(50, Math.max(0, num(m.conn) ?? 10));
    if (connPct > 0) {
      const c = baseRow(m, "conn", `${name} - ${translate("وصلات")}`, TONNE, 0, `${connPct}٪ × ${t}`);
      c.qty = round3((t * connPct) / 100);
      c.work = "conn";
      rows.push(c);
    }
    if (sec?.steel?.paint) {
      const p = baseRow(m, "paint", `${name} - ${translate("دهان")}`, "م²", measured.qty * sec.steel.paint, "");
      p.work = "paint";
      rows.push(p);
    }
  }
  if (kind === "length" && sec?.duct) {
    const sheet = measured.qty * sec.duct;
    const r = baseRow(m, "sheet", `${name} - ${translate("صاج")}`, "م²", sheet, translate("الطول {l} م × محيط المقطع {p} م.", { l: fmt(measured.qty), p: fmt(sec.duct) }));
    r.work = "sheet";
    rows.push(r);
    const fit = num(m.fit) ?? 15;
    if (/مجرى/.test(name) && fit > 0) {
      const f = baseRow(m, "fit", `${name} - ${translate("قطع ووصلات")}`, "م²", (round2(sheet) * fit) / 100, translate("{p}٪ من صاج {n}", { p: fit, n: name }));
      f.work = "fit";
      rows.push(f);
    }
  }

  // 7. Applied quantity template.
  const qt = str(m.qt);
  const tpl = qt ? ctx.template?.(qt) : undefined;
  if (tpl && tpl.kind === kind) {
    const area = kind === "area" ? measured.qty : 0;
    const values = fieldValues(tpl, isObj(m.tv) ? m.tv : null);
    const lines = evaluateTemplate(tpl, { q: measured.qty, n: kind === "count" ? measured.qty : measured.shapes, len: kind === "length" ? measured.qty : 0, area, per: measured.perimeter }, isObj(m.tv) ? m.tv : null)
      .filter((r) => !r.aux && r.err === undefined && r.qty > 0);
    const byCount = m.tb === "count" || (m.tb === undefined && tpl.bill === "count");
    const label = str(m.desc).trim() || name;
    if (byCount && tpl.bill === "count") {
      ownRow.breakdown = lines.map((r) => `${r.name} ${fmt(r.qty)} ${r.unit}`).join(" ");
      const tag = str(m.code).trim();
      const sizeText = sizeLabel(tpl, values);
      if (tag) ownRow.tag = tag;
      if (sizeText) ownRow.size = sizeText;
      if (tag && !ownRow.name.includes(tag)) ownRow.name += ` ${tag}`;
      if (sizeText && !allNumbersIn(sizeText, ownRow.name)) ownRow.name += ` ${sizeText}`;
      if (openingKind(m) && openingSizeOf(m, ctx.schedule).dflt) {
        ownRow.note = translate("مقاس افتراضي لم يُقرأ من جدول الأبواب والنوافذ: افتح ملف الجدول في المشروع، أو اكتب المقاس في بطاقة البند.");
      }
    } else {
      for (const r of lines) {
        const row = baseRow(m, `t${r.k}`, `${label} - ${r.name}`, r.unit, r.qty, r.note);
        rows.push(row);
      }
    }
  }

  // 8. Second billed unit.
  const own2 = validUnit(m.bill2) ? { to: m.bill2, pc: null } : null;
  const el2 = own2 ? null : ctx.elementBill2?.(m) ?? null;
  const second = own2 ?? el2;
  if (second && second.to !== bill) {
    let withPc: Meas = el2 ? { ...m, pc: { ...(isObj(m.pc) ? m.pc : {}), ...el2.pc } } : m;
    // A facade, cladding or glass railing measured by its length may say its height in its words.
    const pc = isObj(withPc.pc) ? withPc.pc : {};
    if (second.to === "area" && kind === "length" && pos(pc.w) === null) {
      const h = facadeHeight(`${str(m.name)} ${str(m.desc)}`);
      if (h !== null && h > 0) withPc = { ...withPc, pc: { ...pc, w: h } };
    }
    const c = convert(withPc, second.to, ctx);
    if (c && c.qty > 0) rows.push(baseRow(m, "u2", `${name} (${unitOf(second.to)})`, unitOf(second.to), c.qty, c.note));
  }

  // 9. Vertical drops.
  const drop = pos(m.drop);
  if (kind === "count" && drop !== null && measured.qty > 0) {
    rows.push(baseRow(m, "drop", `${name} - ${translate("نزلات رأسية")}`, "م.ط", measured.qty * drop, `${measured.qty} × ${fmt(drop)} م`));
  }

  // 10. Reinforcement from concrete rows.
  const ratio = rebarRatio(m);
  if (ratio > 0) {
    concrete.forEach((c, i) => {
      const r = baseRow(m, `rb${i}`, `${name} - ${translate("حديد تسليح")}`, TONNE, 0, `${fmt(c.qty)} م³ × ${ratio} كجم/م³`);
      r.qty = round3((c.qty * ratio) / 1000);
      r.work = "rebar";
      rows.push(r);
    });
  }

  // 12. Repetition of the place.
  const E = ctx.mult(ownRow.placeKey);
  if (E > 1) {
    for (const r of rows) {
      r.qty = r.unit === TONNE ? round3(r.qty * E) : round2(r.qty * E);
      r.note = [r.note, translate("مكرر {e} مرات", { e: E })].filter(Boolean).join(" · ");
      r.breakdown = [r.breakdown, translate("× {e} (تكرار المكان)", { e: E })].filter(Boolean).join(" ");
    }
  }
  return rows.filter((r) => r === ownRow || r.qty > 0 || r.keep);
}

/** True when every number of `text` already appears in `target`. */
export function allNumbersIn(text: string, target: string): boolean {
  const nums = text.match(/\d+(?:\.\d+)?/g) ?? [];
  const have = new Set(target.match(/\d+(?:\.\d+)?/g) ?? []);
  return nums.length > 0 && nums.every((n) => have.has(n));
}

/** Doors found along rooms, one count row per width; a door at one place in two rooms counts once. */
export function roomDoorRows(all: readonly Meas[], ctx: Pick<RowContext, "scaleOf" | "mult">, division = "architectural"): QtyRow[] {
  const seen: { page: number; x: number; y: number }[] = [];
  const widths = new Map<string, { n: number; place: string; placeKey: string }>();
  const extras = new Map<string, { n: number; name: string; place: string; placeKey: string }>();
  for (const m of all) {
    if (kindOf(m) !== "area" || m.pending === true || !isObj(m.derive)) continue;
    const d = m.derive;
    const E = ctx.mult(placeKeyOf(m));
    const first = areasOf(m)[0];
    if (d.noAuto !== true && Array.isArray(d.autoDoors)) {
      const at = Array.isArray(d.autoDoorAt) ? d.autoDoorAt : [];
      d.autoDoors.forEach((w, i) => {
        const width = pos(w);
        if (width === null) return;
        const p = at[i];
        const mpp = first ? ctx.scaleOf(first.page) : null;
        if (Array.isArray(p) && num(p[0]) !== null && num(p[1]) !== null && first) {
          const x = p[0] as number, y = p[1] as number;
          const dup = seen.some((s) => s.page === first.page && mpp !== null && Math.hypot(s.x - x, s.y - y) * mpp <= 0.3);
          if (dup) return;
          seen.push({ page: first.page, x, y });
        }
        const key = `${placeKeyOf(m)}\n${(Math.round(width / 0.05) * 0.05).toFixed(2)}`;
        const e = widths.get(key) ?? { n: 0, place: placeOf(m), placeKey: placeKeyOf(m) };
        e.n += E;
        widths.set(key, e);
      });
    }
    if (Array.isArray(d.extra)) {
      for (const x of d.extra) {
        if (!isObj(x)) continue;
        const n = pos(x.n), w = pos(x.w), h = pos(x.h);
        if (n === null || w === null) continue;
        const nm = str(x.name).trim() || translate("فتحة");
        const key = `${placeKeyOf(m)}\n${nm}\n${fmt(w)}×${fmt(h ?? 0)}`;
        const e = extras.get(key) ?? { n: 0, name: `${nm} ${fmt(w)}×${fmt(h ?? 0)}`, place: placeOf(m), placeKey: placeKeyOf(m) };
        e.n += n * E;
        extras.set(key, e);
      }
    }
  }
  const rows: QtyRow[] = [];
  let i = 0;
  for (const [key, e] of widths) {
    const w = key.split("\n")[1]!;
    rows.push({
      id: `doors#w${i++}`, name: translate("باب بعرض {w} م", { w: String(Number(w)) }), unit: UNIT_LABEL.count, qty: e.n, division,
      breakdown: "", note: translate("أبواب وُجدت على حدود الغرف"), place: e.place, placeKey: e.placeKey, marks: [], card: "", suffix: `w${i}`,
    });
  }
  for (const e of extras.values()) {
    rows.push({
      id: `doors#x${i++}`, name: e.name, unit: UNIT_LABEL.count, qty: round2(e.n), division, breakdown: "", note: translate("فتحات كُتبت على الغرف"),
      place: e.place, placeKey: e.placeKey, marks: [], card: "", suffix: `x${i}`,
    });
  }
  return rows;
}

