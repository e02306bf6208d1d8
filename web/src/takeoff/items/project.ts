// The project rows of a drawing: every item's rows with their descriptions, reference rows,
// rows merged by description and by finish, codes and group labels. The item list shows them,
// the exports print them and the hand-off sends them.
import { translate } from "../../i18n";
import type { Meas } from "../document";
import { isObj, kindOf, measure, pos, round2, round3, str, TONNE } from "./quantity";
import { derivedItemText, elementClass, type DerivedKind } from "../../plans/schedules";
import { allNumbersIn, itemRows, roomDoorRows, sectionFromName, type QtyRow, type RowContext, type Work } from "./rows";

/** Derived rows that make the item's own row a reference row. */
const REF_SUFFIX = /^(conc|wt|sheet|face\d*|s\d+|t\p{L}[\p{L}\p{Nd}_]*|z\d+x\d+)$/u;

export const REF_REMARK = "صف مرجعي: كميته في البنود المشتقة منه ولا يُرسل إلى المشروع.";

// The kinds of structural work that take the element's standard text.
const WORK_TEXT: Partial<Record<Work, DerivedKind>> = {
  exc: "excavation", conc: "concrete", form: "form", formBottom: "bottomForm", blind: "lean", fill: "backfill", coat: "coat", rebar: "rebar",
};

// Steel and duct work has one description whatever the member.
const PLAIN_WORK: Partial<Record<Work, string>> = {
  wt: "توريد وتركيب حديد إنشائي",
  conn: "وصلات ومسامير ولحام للحديد الإنشائي",
  paint: "دهان الحديد الإنشائي",
  sheet: "مجاري هواء من الصاج المجلفن",
  fit: "قطع ووصلات مجاري الهواء",
};

/** The standard description of a derived row of a structural element, or null. */
export function standardDescription(work: Work, itemName: string): string | null {
  const plain = PLAIN_WORK[work];
  if (plain) return plain;
  const cls = elementClass(itemName);
  const kind = WORK_TEXT[work];
  return cls && kind ? derivedItemText(kind, cls, "") : null;
}

function structuralSpec(m: Meas, row: QtyRow): string {
  const name = str(m.name);
  const size = isObj(m.size) ? m.size : null;
  if (size) {
    const dims = [pos(size.l), pos(size.w), pos(size.d)].filter((x): x is number => x !== null).map((x) => String(round2(x)));
    return `${name} ${dims.join("×")} ${"م"} (${row.unit})`;
  }
  if (row.work === "conn") return `${Math.min(50, Math.max(0, typeof m.conn === "number" ? m.conn : 10))}٪ ${name}`;
  if (row.work === "fit") return translate("{p}٪ من صاج {n}", { p: typeof m.fit === "number" ? m.fit : 15, n: name });
  if (pos(m.kgm) !== null) return `${name} ${pos(m.kgm)} كجم/م`;
  const sec = sectionFromName(m);
  if (sec?.slab) return `${name} ${round2(sec.slab * 100)} سم`;
  return name;
}

const withTag = (desc: string, row: QtyRow): string => {
  let d = desc;
  if (row.tag && !d.includes(row.tag)) d += ` ${row.tag}`;
  if (row.size && !allNumbersIn(row.size, d)) d += ` ${row.size}`;
  return d;
};

/** Descriptions and specs of one item's rows, and its reference row. */
function describe(m: Meas, rows: QtyRow[]): void {
  const isRoom = kindOf(m) === "area" && isObj(m.derive);
  const desc = str(m.desc).trim();
  const refMaker = rows.some((r) => r.suffix !== "" && REF_SUFFIX.test(r.suffix));
  for (const r of rows) {
    if (r.suffix === "") {
      if (desc && !isRoom) {
        r.desc = withTag(desc, r);
        r.spec = str(m.name) + (r.breakdown ? ` (${r.breakdown})` : "");
      }
      if (refMaker && m.own !== true) {
        r.ref = true;
        r.note = [r.note, translate(REF_REMARK)].filter(Boolean).join(" · ");
      }
    } else if (r.work) {
      const std = standardDescription(r.work, str(m.name));
      if (std) {
        r.desc = std;
        r.spec = structuralSpec(m, r);
      }
    }
  }
}

const sumRound = (unit: string, x: number) => (unit === TONNE ? round3(x) : round2(x));

/** Rows grouped by key in the order of their first member; rows without a key stay where they are. */
function groupInOrder(rows: readonly QtyRow[], keyOf: (r: QtyRow) => string | null): { groups: Map<string, QtyRow[]>; order: (QtyRow | string)[] } {
  const groups = new Map<string, QtyRow[]>();
  const order: (QtyRow | string)[] = [];
  for (const r of rows) {
    const key = keyOf(r);
    if (key === null) {
      order.push(r);
      continue;
    }
    if (!groups.has(key)) {
      groups.set(key, []);
      order.push(key);
    }
    groups.get(key)!.push(r);
  }
  return { groups, order };
}

function mergeByDescription(rows: QtyRow[], items: ReadonlyMap<string, Meas>): QtyRow[] {
  const { groups, order } = groupInOrder(rows, (r) => {
    if (!r.desc) return null;
    const own = r.suffix === "";
    return [r.desc + (r.place ? ` @ ${r.place}` : ""), r.unit, r.division, own ? `#${str(items.get(r.card)?.code).trim()}` : ""].join("|");
  });
  return order.map((o) => {
    if (typeof o !== "string") return o;
    const members = groups.get(o)!;
    const first = members[0]!;
    const merged: QtyRow = {
      id: `std#${o}`, name: first.desc!, std: first.desc!, desc: first.desc!, unit: first.unit, division: first.division,
      qty: 0, breakdown: "", note: "", place: first.place, placeKey: first.placeKey, marks: [], card: first.card, suffix: "std",
      members: members.filter((r) => r.suffix === "").map((r) => r.id),
      cards: [...new Set(members.map((r) => r.card).filter(Boolean))],
    };
    if (members.some((r) => r.suffix === "")) merged.fromCard = true;
    if (members.some((r) => r.keep)) merged.keep = true;
    if (members.every((r) => r.ref)) merged.ref = true;
    if (members.length === 1) {
      merged.qty = first.qty;
      merged.breakdown = first.spec || first.breakdown;
      merged.note = first.note;
      merged.marks = first.marks;
      merged.work = first.work;
      merged.suffix = first.suffix === "" ? "" : first.suffix;
      if (first.tag) merged.tag = first.tag;
    } else {
      merged.qty = sumRound(first.unit, members.reduce((s, r) => s + r.qty, 0));
      merged.breakdown = members.map((r) => `${str(items.get(r.card)?.name) || r.name}: ${r.qty}`).join(" · ");
      merged.note = translate("مجموع {n} بنود بالوصف نفسه: {list}", { n: members.length, list: members.map((r) => str(items.get(r.card)?.name) || r.name).join("، ") });
      merged.marks = members.flatMap((r) => r.marks);
    }
    return merged;
  });
}

function mergeFinishes(rows: QtyRow[], items: ReadonlyMap<string, Meas>): QtyRow[] {
  const { groups, order } = groupInOrder(rows, (r) => {
    const m = items.get(r.card);
    const finishItem = m && ((kindOf(m) === "area" && isObj(m.derive)) || (kindOf(m) === "length" && isObj(m.wall)));
    return !finishItem || !r.finish || r.std ? null : [r.finish, r.place, r.unit, r.division, r.itemId ?? ""].join("|");
  });
  return order.map((o) => {
    if (typeof o !== "string") return o;
    const members = groups.get(o)!;
    if (members.length === 1) return members[0]!;
    const first = members[0]!;
    const merged: QtyRow = {
      id: `fin#${o}`, name: first.finish!, finish: first.finish, unit: first.unit, division: first.division,
      qty: round2(members.reduce((s, r) => s + r.qty, 0)),
      breakdown: members.map((r) => `${str(items.get(r.card)?.name) || r.name}: ${r.qty}`).join(" · "),
      note: translate("مجموع {n} غرف أو جدران", { n: members.length }),
      place: first.place, placeKey: first.placeKey, marks: members.flatMap((r) => r.marks), card: first.card, suffix: "fin",
      cards: [...new Set(members.map((r) => r.card))],
    };
    if (first.itemId) merged.itemId = first.itemId;
    if (members.some((r) => r.keep)) merged.keep = true;
    if (members.every((r) => r.ref)) merged.ref = true;
    if (members.some((r) => r.needType)) merged.needType = true;
    return merged;
  });
}

/** The project rows of the drawing's items, in list order. */
export function projectRows(all: readonly Meas[], ctx: Omit<RowContext, "all">): QtyRow[] {
  const full: RowContext = { ...ctx, all };
  const items = new Map(all.map((m) => [m.id, m] as const));
  const own = new Map<string, QtyRow>();
  let rows: QtyRow[] = [];
  for (const m of all) {
    const r = itemRows(m, full);
    describe(m, r);
    const mine = r.find((x) => x.suffix === "" || x.id === m.id);
    if (mine) own.set(m.id, mine);
    rows.push(...r);
  }
  rows.push(...roomDoorRows(all, full));
  rows = mergeByDescription(rows, items);
  rows = mergeFinishes(rows, items);

  for (const r of rows) {
    const cards = r.cards ?? (r.card ? [r.card] : []);
    const codes = new Set(cards.map((id) => str(items.get(id)?.code).trim()).filter(Boolean));
    if (codes.size === 1) {
      r.code = [...codes][0]!;
      if (cards.some((id) => items.get(id)?.codeSet === true && str(items.get(id)?.code).trim() === r.code)) r.codeSet = true;
    } else delete r.code;
    const m = items.get(r.card);
    if (m && !r.std && !r.cards && r.suffix !== "") {
      const o = own.get(m.id);
      const q = o?.qty ?? measure(m, ctx.scaleOf).qty;
      r.group = `${str(m.desc).trim() || str(m.name)}: ${q} ${o?.unit ?? ""}`.trim();
    }
  }
  return rows;
}
