// Handing the drawing's project rows to the project's bill of quantities, and taking back the edits
// the user made on those lines in the project.
import type { Line } from "../../data/model";
import type { TakeoffItem } from "../../data/actions/takeoff";
import type { Meas, TakeoffState } from "../document";
import { isObj, scaleLookup, str } from "./quantity";
import { PLACE_JOIN, placeKeyOf, type QtyRow } from "./rows";
import { projectRows } from "./project";
import { builtinTemplate, type QtyTemplate } from "../../plans/formula";
import type { RowContext } from "./rows";

export const HANDOFF_DELAY_MS = 400;
export const MULT_MAX = 200;

/** The repetition multiplier of each place key: whole numbers 2-200; anything else is 1. */
export function multOf(places: TakeoffState["places"]): (key: string) => number {
  const table = isObj(places.mult) ? places.mult : {};
  return (key) => {
    if (!Object.prototype.hasOwnProperty.call(table, key)) return 1;
    const v = table[key];
    if (typeof v !== "number" || !Number.isFinite(v)) return 1;
    return Math.min(MULT_MAX, Math.max(1, Math.round(v)));
  };
}

const isTemplate = (t: unknown): t is QtyTemplate => isObj(t) && typeof t.id === "string" && (t.kind === "count" || t.kind === "length" || t.kind === "area")
  && Array.isArray(t.fields) && Array.isArray(t.outs) && t.outs.every((o) => isObj(o) && typeof o.k === "string" && typeof o.f === "string" && typeof o.name === "string" && typeof o.unit === "string");

/** The quantity template of a type: the company's own (settings `qtyTemplates`) first, else a built-in one. */
export function templateOf(qt: string, custom: unknown): QtyTemplate | undefined {
  const own = Array.isArray(custom) ? custom.find((t) => isTemplate(t) && t.id === qt) : undefined;
  return (own as QtyTemplate | undefined) ?? builtinTemplate(qt);
}

/** The project rows of a take-off state, with the scales and multipliers it keeps. */
export function rowsOfState(state: TakeoffState, extra: Partial<Omit<RowContext, "all">> = {}): QtyRow[] {
  return projectRows(state.meas, { scaleOf: scaleLookup(state.scales), mult: multOf(state.places), ...extra });
}

/** The rows that go to the project: reference rows are left out, zero rows unless kept. */
export function handOffItems(rows: readonly QtyRow[]): TakeoffItem[] {
  const out: TakeoffItem[] = [];
  for (const r of rows) {
    if (r.ref || !(r.qty > 0 || r.keep)) continue;
    const item: TakeoffItem = { id: r.id, name: r.name, unit: r.unit, qty: r.qty };
    if (r.division) item.division = r.division;
    if (r.code) item.code = r.code;
    if (r.std) item.std = r.std;
    if (r.group) item.group = r.group;
    if (r.place) item.place = r.place;
    if (r.breakdown) item.breakdown = r.breakdown;
    if (r.itemId) item.itemId = r.itemId;
    out.push(item);
  }
  return out;
}

/** What decides whether the list changed since it was last sent. */
export function signature(rows: readonly QtyRow[]): string {
  return JSON.stringify(rows.map((r) => [r.id, r.name, r.unit, r.qty, r.division, r.breakdown, r.itemId ?? "", r.group ?? "", r.ref === true, r.place, r.keep === true, r.code ?? ""]));
}

export interface HandOffOptions {
  send: (rows: QtyRow[], first: boolean) => void;
  delay?: number;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (t: unknown) => void;
}

/** Sends the rows 400 ms after the last change, at once on flush and on close. */
export class HandOff {
  private last: string | null = null;
  private pending: QtyRow[] | null = null;
  private timer: unknown = null;
  private sentOnce = false;
  private closed = false;
  /** The division last sent for each row id. */
  readonly sentDivisions = new Map<string, string>();

  constructor(private readonly opts: HandOffOptions) {}

  update(rows: QtyRow[]): void {
    if (this.closed) return;
    const sig = signature(rows);
    if (sig === this.last && this.pending === null) return;
    if (sig === this.last) {
      this.cancel();
      return;
    }
    this.pending = rows;
    this.cancel();
    this.timer = (this.opts.setTimer ?? setTimeout)(() => this.flush(), this.opts.delay ?? HANDOFF_DELAY_MS);
  }

  private cancel(): void {
    if (this.timer !== null) (this.opts.clearTimer ?? ((t) => clearTimeout(t as ReturnType<typeof setTimeout>)))(this.timer);
    this.timer = null;
    if (this.pending && signature(this.pending) === this.last) this.pending = null;
  }

  flush(): void {
    if (this.timer !== null) (this.opts.clearTimer ?? ((t) => clearTimeout(t as ReturnType<typeof setTimeout>)))(this.timer);
    this.timer = null;
    const rows = this.pending;
    if (!rows) return;
    this.pending = null;
    this.last = signature(rows);
    const first = !this.sentOnce && rows.length > 0;
    if (rows.length > 0) this.sentOnce = true;
    for (const r of rows) this.sentDivisions.set(r.id, r.division);
    this.opts.send(rows, first);
  }

  close(): void {
    this.flush();
    this.closed = true;
  }
}

// ---- Edits handed back from the project --------------------------------------------------------

export interface HandBack {
  boqDescs: Map<string, string>;
  boqNames: Map<string, string>;
  boqZones: Map<string, string>;
  boqDivs: Map<string, string>;
  boqCodes: Map<string, string>;
}

/** The edits on the project's lines of this drawing, keyed by row id. */
export function handBackOf(lines: readonly Line[], drawingKey: string): HandBack {
  const prefix = `tk:${drawingKey}:`;
  const out: HandBack = { boqDescs: new Map(), boqNames: new Map(), boqZones: new Map(), boqDivs: new Map(), boqCodes: new Map() };
  for (const l of lines) {
    if (typeof l.srcKey !== "string" || !l.srcKey.startsWith(prefix)) continue;
    const id = l.srcKey.slice(prefix.length);
    const rec = l as Record<string, unknown>;
    if (l.descEdited === true && str(l.description).trim()) out.boqDescs.set(id, str(l.description).trim());
    if (rec.tkNameEdited === true && str(rec.tkName).trim()) out.boqNames.set(id, str(rec.tkName).trim());
    const zone = str(l.zone).trim();
    if (zone && zone !== str(rec.tkPlace).trim()) out.boqZones.set(id, zone);
    if (str(l.division)) out.boqDivs.set(id, str(l.division));
    const code = str(l.code).trim();
    if (code && code !== str(rec.tkCode).trim()) out.boqCodes.set(id, code);
  }
  return out;
}

const ownRowOf = (r: QtyRow) => r.suffix === "" || (r.members?.length ?? 0) > 0;

/**
 * Applies the handed-back edits to the items behind each row; each pair is applied once (`applied`
 * remembers them for the opening of the workspace). A value for an own row wins over a derived row's.
 * Answers the new item list, or null when nothing changed.
 */
export function applyHandBack(meas: readonly Meas[], rows: readonly QtyRow[], back: HandBack, applied: Set<string>, sentDivisions: ReadonlyMap<string, string>): Meas[] | null {
  const byId = new Map(rows.map((r) => [r.id, r] as const));
  const edits = new Map<string, { own: boolean; patch: Record<string, unknown> }[]>();
  const add = (row: QtyRow, field: string, value: string, patch: (m: Meas) => Record<string, unknown> | null) => {
    const pair = `${field}\n${row.id}\n${value}`;
    if (applied.has(pair)) return;
    applied.add(pair);
    const targets = row.members?.length ? row.members : row.cards?.length ? row.cards : row.card ? [row.card] : [];
    for (const id of targets) {
      const m = meas.find((x) => x.id === id);
      const p = m ? patch(m) : null;
      if (!p) continue;
      edits.set(id, [...(edits.get(id) ?? []), { own: ownRowOf(row), patch: p }]);
    }
  };
  for (const [id, v] of back.boqDescs) {
    const r = byId.get(id);
    if (r && ownRowOf(r)) add(r, "desc", v, () => ({ desc: v }));
  }
  for (const [id, v] of back.boqNames) {
    const r = byId.get(id);
    if (!r || r.suffix !== "") continue;
    add(r, "name", v, (m) => {
      // The part the row's name adds after the item's name is not the item's.
      const added = r.name.startsWith(str(m.name)) ? r.name.slice(str(m.name).length) : "";
      const name = added && v.endsWith(added) ? v.slice(0, v.length - added.length).trim() : v;
      return name ? { name } : null;
    });
  }
  for (const [id, v] of back.boqZones) {
    const r = byId.get(id);
    if (!r) continue;
    add(r, "zone", v, () => {
      const byKey = meas.find((x) => placeKeyOf(x) === v);
      if (byKey) return { bldg: str(byKey.bldg), floor: str(byKey.floor) };
      const parts = v.split("›").map((s) => s.trim());
      return parts.length === 2 && parts[0] && parts[1] ? { bldg: parts[0], floor: parts[1] } : null;
    });
  }
  for (const [id, v] of back.boqDivs) {
    const r = byId.get(id);
    if (!r || v === sentDivisions.get(id) || v === r.division) continue;
    add(r, "div", v, () => ({ division: v }));
  }
  for (const [id, v] of back.boqCodes) {
    const r = byId.get(id);
    if (!r || r.id.startsWith("fin#")) continue;
    add(r, "code", v, () => ({ code: v, codeSet: true }));
  }
  if (edits.size === 0) return null;
  return meas.map((m) => {
    const list = edits.get(m.id);
    if (!list) return m;
    // Derived rows first, so that an own row's value is applied last and wins.
    const ordered = [...list.filter((e) => !e.own), ...list.filter((e) => e.own)];
    return ordered.reduce<Meas>((acc, e) => ({ ...acc, ...e.patch }), m);
  });
}

export const placeText = (bldg: string, floor: string): string => [bldg, floor].filter(Boolean).join(PLACE_JOIN);
