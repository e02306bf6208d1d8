// Operations on the tender's packages and on the user's overrides. Each answers a new state;
// the screen keeps the old ones for undo.
import { validDivision } from "../boq/trades";
import { asciiDigits } from "../data/text";
import { tradePackages, type Distribution, type Override, type Package, type Part } from "./coverage";

export interface PackState extends Distribution {
  parties?: Record<string, string[]>;
  offers?: Record<string, Record<string, unknown>>;
}

const listOf = (s: PackState) => s.pk?.list ?? [];
const withList = <S extends PackState>(s: S, list: Package[]): S => ({ ...s, pk: { list, fallback: s.pk?.fallback !== false } });

/** "P-" and two digits, one above the highest "P-<digits>" code in use, skipping codes taken. */
export function nextCode(list: readonly Package[]): string {
  let top = 0;
  const used = new Set(list.map((p) => p.code.toLowerCase()));
  for (const p of list) {
    const m = /^p-(\d+)$/i.exec(p.code);
    if (m) top = Math.max(top, Number(m[1]));
  }
  let n = top + 1;
  while (used.has(`p-${String(n).padStart(2, "0")}`)) n++;
  return `P-${String(n).padStart(2, "0")}`;
}

export function newPackageId(list: readonly Package[], random: () => number = Math.random): string {
  const used = new Set(list.map((p) => p.id));
  for (;;) {
    let hex = "";
    for (let i = 0; i < 8; i++) hex += Math.floor(random() * 16).toString(16);
    const id = `p-${hex}`;
    if (!used.has(id)) return id;
  }
}

/** Whether a package has offers stored for it. */
export function hasOffers(s: PackState, pkg: string): boolean {
  for (const byKey of Object.values(s.offers ?? {})) for (const key of Object.keys(byKey)) if (key.endsWith(`@${pkg}`)) return true;
  return false;
}

export function splitTrade(s: PackState, trade: string, names: { s: string; i: string }, random?: () => number): PackState {
  const tp = tradePackages(s).find((p) => p.trades[0] === trade);
  if (!tp) return s;
  const list = [...listOf(s)];
  const parties = { ...(s.parties ?? {}) };
  const who = parties[tp.id] ?? [];
  for (const part of ["s", "i"] as const) {
    const p: Package = { id: newPackageId(list, random), code: nextCode(list), name: names[part], scope: part, trades: [trade] };
    list.push(p);
    parties[p.id] = [...who];
  }
  return { ...withList(s, list), parties };
}

export function duplicatePackage(s: PackState, id: string, name: string, random?: () => number): PackState {
  const list = [...listOf(s)];
  const at = list.findIndex((p) => p.id === id);
  if (at < 0) return s;
  const { group: _g, sent: _s, self: _self, ...rest } = list[at];
  list.splice(at + 1, 0, { ...rest, id: newPackageId(list, random), code: nextCode(list), name });
  return withList(s, list);
}

export function setOff(s: PackState, id: string, off: boolean): PackState {
  return withList(s, listOf(s).map((p) => (p.id !== id ? p : off ? { ...p, off: true } : (({ off: _o, ...r }) => r)(p))));
}

export function movePackage(s: PackState, id: string, to: number): PackState {
  const list = [...listOf(s)];
  const at = list.findIndex((p) => p.id === id);
  if (at < 0) return s;
  const [p] = list.splice(at, 1);
  list.splice(Math.max(0, Math.min(to, list.length)), 0, p);
  return withList(s, list);
}

export function setFallback(s: PackState, fallback: boolean): PackState {
  return { ...s, pk: { list: listOf(s), fallback } };
}

function dissolveLoneGroups(list: Package[]): Package[] {
  const count = new Map<string, number>();
  for (const p of list) if (p.group) count.set(p.group, (count.get(p.group) ?? 0) + 1);
  return list.map((p) => (p.group && count.get(p.group) === 1 ? (({ group: _g, ...r }) => r)(p) : p));
}

function stripPackage(o: Readonly<Record<string, Override>> | undefined, id: string, keepScopeOnly: boolean) {
  if (!o) return o;
  const out: Record<string, Override> = {};
  for (const [k, v] of Object.entries(o)) {
    const next: Override = keepScopeOnly ? (v.nature ? { nature: v.nature } : {}) : { ...v };
    if (!keepScopeOnly) {
      if (next.add) next.add = next.add.filter((a) => a.pkg !== id);
      if (next.drop) next.drop = next.drop.filter((p) => p !== id);
      if (next.add?.length === 0) delete next.add;
      if (next.drop?.length === 0) delete next.drop;
    }
    if (Object.keys(next).length) out[k] = next;
  }
  return out;
}

export type DeleteRefusal = "sent" | "offers" | "missing";

/** Deleting a package never exported and without offers; the last explicit one returns to trade mode. */
export function deletePackage(s: PackState, id: string): PackState | DeleteRefusal {
  const p = listOf(s).find((x) => x.id === id);
  if (!p) return "missing";
  if (p.sent) return "sent";
  if (hasOffers(s, id)) return "offers";
  const list = dissolveLoneGroups(listOf(s).filter((x) => x.id !== id));
  const parties = { ...(s.parties ?? {}) };
  delete parties[id];
  const last = list.length === 0;
  return {
    ...withList(s, list),
    parties,
    packUser: stripPackage(s.packUser, id, last),
    headPack: stripPackage(s.headPack, id, last),
  };
}

export function groupPackages(s: PackState, ids: readonly string[]): PackState {
  const list = listOf(s);
  const chosen = list.filter((p) => ids.includes(p.id));
  if (chosen.length < 2) return s;
  const group = chosen.find((p) => p.group)?.group ?? `g-${chosen[0].id}`;
  return withList(s, list.map((p) => (ids.includes(p.id) ? { ...p, group } : p)));
}

export function ungroupPackage(s: PackState, id: string): PackState {
  return withList(s, dissolveLoneGroups(listOf(s).map((p) => (p.id === id ? (({ group: _g, ...r }) => r)(p) : p))));
}

/** A typed list of MasterFormat codes: 2, 4 or 6 digits with a valid division, stored as spaced pairs. */
export function parseCsiList(input: string): { codes: string[]; invalid: string[] } {
  const codes: string[] = [];
  const invalid: string[] = [];
  for (const raw of String(input ?? "").split(/[,\u060C;\u061B\r\n]+/)) {
    const entry = raw.trim();
    if (entry === "") continue;
    const d = asciiDigits(entry).replace(/[\s.\-_]/g, "");
    if (/^\d+$/.test(d) && [2, 4, 6].includes(d.length) && validDivision(d)) {
      const code = d.match(/\d\d/g)!.join(" ");
      if (!codes.includes(code)) codes.push(code);
    } else invalid.push(entry);
  }
  return { codes, invalid };
}

export type PackageProblem =
  | "name" | "code" | "code_bad" | "code_used" | "code_locked" | "no_scope" | "trade_unknown" | "zones_empty" | "zone_unknown";

const BAD_CODE = /[\\/:*?"<>|]/;

/** Problems of an edited package; `before` is the stored one when it is an edit. */
export function validatePackage(s: PackState, p: Package, knownZones: ReadonlySet<string>): PackageProblem[] {
  const out: PackageProblem[] = [];
  const before = listOf(s).find((x) => x.id === p.id);
  if (p.name.trim() === "") out.push("name");
  const code = p.code.trim();
  if (code === "") out.push("code");
  else if (code.length > 12 || BAD_CODE.test(code) || /[. ]$/.test(p.code)) out.push("code_bad");
  else if (listOf(s).some((x) => x.id !== p.id && x.code.toLowerCase() === code.toLowerCase())) out.push("code_used");
  if (before && before.code !== p.code && (before.sent || hasOffers(s, p.id))) out.push("code_locked");
  const used = [s.packUser, s.headPack].some((o) => Object.values(o ?? {}).some((v) => v.add?.some((a) => a.pkg === p.id)));
  if (p.trades.length === 0 && (p.csi ?? []).length === 0 && !used) out.push("no_scope");
  const trades = new Set(tradePackages(s).map((t) => t.trades[0]));
  if (p.trades.some((t) => !trades.has(t))) out.push("trade_unknown");
  if (p.zones && p.zones.keys.length === 0) out.push("zones_empty");
  if (p.zones && p.zones.keys.some((k) => !knownZones.has(k))) out.push("zone_unknown");
  return out;
}

// ---- Overrides ----

export type Target = { row: string } | { head: string };

function edit<S extends PackState>(s: S, target: Target, change: (o: Override) => Override): S {
  const field = "row" in target ? "packUser" : "headPack";
  const key = "row" in target ? target.row : target.head;
  const map = { ...(s[field] ?? {}) } as Record<string, Override>;
  const before = Object.prototype.hasOwnProperty.call(map, key) ? map[key] : {};
  const next = change({ ...before });
  if (next.add?.length === 0) delete next.add;
  if (next.drop?.length === 0) delete next.drop;
  if (Object.keys(next).length) map[key] = next;
  else delete map[key];
  return { ...s, [field]: map };
}

export function setNature<S extends PackState>(s: S, target: Target, nature: "s" | "i" | "si" | null): S {
  return edit(s, target, (o) => {
    if (nature) o.nature = nature;
    else delete o.nature;
    return o;
  });
}

export function dropPackage<S extends PackState>(s: S, target: Target, pkg: string): S {
  return edit(s, target, (o) => ({
    ...o,
    add: (o.add ?? []).filter((a) => a.pkg !== pkg),
    drop: [...(o.drop ?? []).filter((p) => p !== pkg), pkg],
  }));
}

/** Adds a package; a part is kept only when the row's other adds already split it. */
export function addPackage<S extends PackState>(s: S, target: Target, pkg: string, part?: Part): S {
  return edit(s, target, (o) => {
    const others = (o.add ?? []).filter((a) => a.pkg !== pkg);
    const split = others.some((a) => a.part !== undefined);
    return { ...o, add: [...others, part && split ? { pkg, part } : { pkg }], drop: (o.drop ?? []).filter((p) => p !== pkg) };
  });
}

export function moveToPackage<S extends PackState>(s: S, target: Target, pkg: string): S {
  const p = [...listOf(s), ...tradePackages(s)].find((x) => x.id === pkg);
  const covers = new Set<Part>(p ? (p.scope === "s" ? ["s"] : p.scope === "i" ? ["i"] : ["s", "i"]) : ["s", "i"]);
  return edit(s, target, (o) => {
    const add: { pkg: string; part?: Part }[] = [];
    for (const a of o.add ?? []) {
      if (a.pkg === pkg) continue;
      const parts = (a.part ? [a.part] : (["s", "i"] as Part[])).filter((x) => !covers.has(x));
      if (parts.length === 2) add.push({ pkg: a.pkg });
      else if (parts.length === 1) add.push({ pkg: a.pkg, part: parts[0] });
    }
    add.push({ pkg });
    return { ...o, add, drop: (o.drop ?? []).filter((x) => x !== pkg) };
  });
}

/** A heading back to automatic: its own and every override below it lose the kind that was reset. */
export function resetHeading<S extends PackState>(s: S, head: string, what: "nature" | "packages"): S {
  const index = s.heads.findIndex((h) => h.id === head);
  if (index < 0) return s;
  const below = new Set<string>([head]);
  const rows = new Set<string>();
  for (const r of s.rows) {
    const at = r.path.indexOf(index);
    if (at < 0) continue;
    rows.add(r.id);
    for (const i of r.path.slice(at + 1)) if (s.heads[i]) below.add(s.heads[i].id);
  }
  const clear = (o: Override): Override => {
    const n = { ...o };
    if (what === "nature") delete n.nature;
    else {
      delete n.add;
      delete n.drop;
    }
    return n;
  };
  let out = s;
  for (const h of below) out = edit(out, { head: h }, clear);
  for (const r of rows) out = edit(out, { row: r }, clear);
  return out;
}
