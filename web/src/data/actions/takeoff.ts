// Synchronising the lines of one drawing's take-off with its measured items.

import { DEFAULT_DIVISION } from "../../analysis/model/divisions";
import { divisionOfDescription } from "../../pricing/classify";
import { type CompanyDb, hasPositiveRate, type Item, type Line, newId, type Project, zeroRates } from "../model";
import { pricing } from "../pricingRules";
import { change } from "../store";
import { hasOwn, replaceProject, without } from "./common";
import { takeoffKey, TK_PREFIX } from "./lines";

/** One measured item of a take-off as it is handed to the project. */
export interface TakeoffItem {
  id: string;
  name: string;
  unit: string;
  qty: number;
  division?: string;
  code?: string;
  /** The standard description of the work. */
  std?: string;
  group?: string;
  place?: string;
  breakdown?: string;
  itemId?: string;
  excluded?: boolean;
}

// What a line takes over from the priced line it replaces.
const PRICING_KEYS = ["rates", "rateSources", "wastePct", "materialCalc", "laborCalc", "fullPrice", "itemId"] as const;

function wording(db: CompanyDb, std: string | undefined): string | undefined {
  const map = db.settings.descMap;
  return std && hasOwn(map, std) && typeof map![std] === "string" ? map![std] : undefined;
}

function describe(db: CompanyDb, item: TakeoffItem): string {
  return wording(db, item.std) ?? item.name;
}

function itemIdOfKey(key: string, prefix: string): string {
  return key.slice(prefix.length);
}

function close(line: Line, item: TakeoffItem): boolean {
  if (line.qtyPending === true) return true;
  return Math.abs((line.qty ?? 0) - item.qty) <= Math.max(0.01, Math.abs(item.qty) * 0.01);
}

function sameText(a: string | undefined, b: string | undefined): boolean {
  return (a ?? "").trim() === (b ?? "").trim();
}

function setOrDrop<K extends string>(line: Line, key: K, value: unknown): void {
  if (value === undefined || value === "") delete (line as Record<string, unknown>)[key];
  else (line as Record<string, unknown>)[key] = value;
}

/** Follows the item: texts, quantity, division and the take-off fields (step 3.4). */
function follow(db: CompanyDb, line: Line, item: TakeoffItem): Line {
  const next: Line = { ...line };
  const stdChanged = (line.stdDesc ?? "") !== (item.std ?? "");
  if (!(line.descEdited === true && !stdChanged)) {
    next.description = describe(db, item);
    if (stdChanged) delete next.descEdited;
  }
  next.unit = item.unit;
  next.qty = item.qty;
  if (item.division) next.division = item.division;
  setOrDrop(next, "stdDesc", item.std);
  setOrDrop(next, "breakdown", item.breakdown);
  setOrDrop(next, "tkGroup", item.group);
  if (line.tkNameEdited !== true) setOrDrop(next, "tkName", item.name);
  if ((line.zone ?? "") === (line.tkPlace ?? "")) setOrDrop(next, "zone", item.place);
  setOrDrop(next, "tkPlace", item.place);
  // A code the user never edited is the one the take-off sent last.
  if ((line.code ?? "") === (line.tkCode ?? "")) {
    next.code = item.code ?? "";
    setOrDrop(next, "tkCode", item.code);
  }
  delete next.qtyPending;
  delete next.orphan;
  return next;
}

function link(db: CompanyDb, line: Line, item: TakeoffItem, pricingNow: boolean, city: string): Line {
  if (!item.itemId) return line.tkItem ? without(line, ["itemId", "tkItem"]) : line;
  let next: Line = { ...line, itemId: item.itemId, tkItem: true };
  if (pricingNow && !hasPositiveRate(next)) {
    const libItem = db.items.find((i: Item) => i.id === item.itemId);
    if (libItem) {
      const lib = pricing().libraryRates(libItem, db, city);
      if (lib.used) next = { ...next, rates: { ...lib.rates }, rateSources: { ...lib.rateSources } };
    }
  }
  return next;
}

export function syncProjectTakeoff(db: CompanyDb, p: Project, drawingKey: string, items: readonly TakeoffItem[], source: string): Project {
  const prefix = `${TK_PREFIX}${drawingKey}:`;
  const pricingNow = !p.qtyStage || p.qtyStage.status === "ready";
  const city = (typeof p.city === "string" && p.city.trim()) || db.settings.city;
  const skipped = new Set(p.tkSkip ?? []);
  const coming = items.filter((i) => !i.excluded && !skipped.has(takeoffKey(drawingKey, i.id)));
  const comingIds = new Set(coming.map((i) => i.id));

  // A line keyed to another drawing is taken over only from an earlier revision of this
  // drawing (or a drawing no longer listed): item ids of two live drawings may coincide.
  const drawings = Array.isArray(p.drawings) ? p.drawings : [];
  const listed = new Set(drawings.map((d) => d.key));
  const earlier = new Set<string>();
  for (let d = drawings.find((x) => x.key === drawingKey); d?.prev && !earlier.has(d.prev); d = drawings.find((x) => x.key === d!.prev)) earlier.add(d.prev);
  const mayRevise = (key: string): boolean => {
    if (!key.startsWith(TK_PREFIX) || key.startsWith(prefix)) return false;
    const rest = key.slice(TK_PREFIX.length);
    const drawing = rest.slice(0, rest.indexOf(":"));
    return earlier.has(drawing) || !listed.has(drawing);
  };

  const lines = [...p.lines];
  const claimed = new Set<number>();
  // Priced lines of this drawing whose item is gone: a new item of the same work may take their prices.
  const leftovers: number[] = [];
  lines.forEach((l, i) => {
    if (l.srcKey?.startsWith(prefix) && !comingIds.has(itemIdOfKey(l.srcKey, prefix)) && hasPositiveRate(l)) leftovers.push(i);
  });
  const reused = new Set<number>();
  const added: Line[] = [];

  for (const item of coming) {
    const key = takeoffKey(drawingKey, item.id);
    let at = lines.findIndex((l, i) => !claimed.has(i) && l.srcKey === key);
    if (at < 0) at = lines.findIndex((l, i) => !claimed.has(i) && l.srcKey?.endsWith(`:${item.id}`) === true && mayRevise(l.srcKey));
    const description = describe(db, item);
    if (at < 0) {
      at = lines.findIndex((l, i) => !claimed.has(i) && !l.srcKey && sameText(l.description, description) && sameText(l.unit, item.unit) && close(l, item));
      if (at >= 0) lines[at] = { ...lines[at]!, qtySource: source };
    }
    if (at >= 0) {
      claimed.add(at);
      const line = follow(db, { ...lines[at]!, srcKey: key }, item);
      lines[at] = link(db, line, item, pricingNow, city);
      continue;
    }
    const from = leftovers.find((i) => !reused.has(i) && sameText(lines[i]!.description, description) && sameText(lines[i]!.unit, item.unit));
    let line: Line = {
      id: newId(),
      division: item.division || (from !== undefined ? lines[from]!.division : "") || divisionOfDescription(description) || DEFAULT_DIVISION,
      // Empty until the take-off's code is followed below, which also records it as the take-off's.
      code: "",
      description,
      unit: item.unit,
      qty: item.qty,
      rates: zeroRates(),
      srcKey: key,
      qtySource: source,
    };
    if (from !== undefined) {
      reused.add(from);
      const old = lines[from]! as Record<string, unknown>;
      for (const k of PRICING_KEYS) if (old[k] !== undefined) (line as Record<string, unknown>)[k] = structuredClone(old[k]);
    } else {
      line.fresh = true;
      if (!item.division) line.noDiv = true;
    }
    line = link(db, follow(db, line, item), item, pricingNow, city);
    added.push(line);
  }

  const out: Line[] = [];
  lines.forEach((l, i) => {
    if (claimed.has(i) || !l.srcKey?.startsWith(prefix) || comingIds.has(itemIdOfKey(l.srcKey, prefix))) {
      out.push(l);
      return;
    }
    // Its item is gone: a priced line not reused stays as an orphan, anything else goes.
    if (hasPositiveRate(l) && !reused.has(i)) out.push({ ...without(l, ["srcKey"]), orphan: true });
  });
  out.push(...added);

  const same = out.length === p.lines.length && out.every((l, i) => l === p.lines[i] || JSON.stringify(l) === JSON.stringify(p.lines[i]));
  if (same) return p;
  const next: Project = { ...p, lines: out };
  if (p.qtyStage?.status === "ready") next.qtyStage = { ...p.qtyStage, status: "draft" };
  return next;
}

/** Synchronises the lines of one drawing's take-off (`source` names the drawing for the quantity source). */
export function syncTakeoff(projectId: string, drawingKey: string, items: readonly TakeoffItem[], source: string): void {
  change((db) => {
    const p = db.projects.find((x) => x.id === projectId);
    if (!p) return [db, undefined];
    const next = syncProjectTakeoff(db, p, drawingKey, items, source);
    return [next === p ? db : replaceProject(db, next), undefined];
  });
}
