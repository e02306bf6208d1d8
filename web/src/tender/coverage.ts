// Which packages take each bill row, for supply and for installation, and what nobody takes,
// what two packages take without declared competition, and where the scope does not fit.
import { csiOf, type Numbering } from "../boq/assign";
import { effectiveTrades, type Trade } from "../boq/trades";
import { normalise } from "../data/text";
import { identity, identify, namesBuilding } from "./buildings";

export type Part = "s" | "i";
export type PackScope = "si" | "s" | "i" | "db";
export type ZoneMode = "only" | "except";

export interface Package {
  id: string;
  code: string;
  name: string;
  scope: PackScope;
  trades: string[];
  csi?: string[];
  words?: string[];
  not?: string[];
  zones?: { mode: ZoneMode; keys: string[] };
  self?: boolean;
  off?: boolean;
  group?: string;
  sent?: boolean;
  /** Written under the package's scope in its request workbooks. */
  note?: string;
}

export interface Override {
  nature?: "s" | "i" | "si";
  add?: { pkg: string; part?: Part }[];
  drop?: string[];
}

export interface CoverRow {
  id: string;
  kind: "item" | "summary";
  code: string;
  text: string;
  sheet: string;
  spec?: string;
  loc?: string;
  path: number[];
}

export interface CoverHead {
  id: string;
  text: string;
  isSheet?: boolean;
}

export interface Distribution {
  rows: readonly CoverRow[];
  heads: readonly CoverHead[];
  numbering?: string;
  assign: Readonly<Record<string, { trade: string | null; nature?: "s" | "i" | "si" }>>;
  trades: { off: string[]; custom: unknown[]; label: Record<string, string>; send?: string[] };
  pk?: { list: Package[]; fallback: boolean };
  packUser?: Readonly<Record<string, Override>>;
  headPack?: Readonly<Record<string, Override>>;
}

export interface Cover {
  pkg: string;
  parts: Part[];
  why: string;
  src: "auto" | "trade" | "user";
}

export interface Coverage {
  covers: Map<string, Cover[]>;
  needs: Map<string, Part[]>;
  uncovered: { s: string[]; i: string[] };
  overlaps: { row: string; part: Part; pkgs: string[] }[];
  scopeMismatch: { row: string; pkg: string; part: Part }[];
  outsideScope: { row: string; pkg: string; part: Part }[];
  zoneAmbiguous: string[];
  selfRows: string[];
  offCovers: { row: string; pkg: string }[];
}

export const NO_TRADE_PACKAGE = "t:?";
export const tradePackage = (trade: string) => `t:${trade}`;
export const ZONE_SHEET = "sheet:";
export const ZONE_LOC = "loc:";
export const ZONE_HEAD = "head:";
/** The trade bucket whose trades stay with the company (priced for comparison, not sent). */
export const OWN_WORK_BUCKET = "prelim";
export const PS_BUCKET = "ps";

export const partsOf = (scope: PackScope): Part[] => (scope === "s" ? ["s"] : scope === "i" ? ["i"] : ["s", "i"]);
const get = <T>(o: Readonly<Record<string, T>> | undefined, k: string): T | undefined =>
  o && Object.prototype.hasOwnProperty.call(o, k) ? o[k] : undefined;

const asTrades = (custom: unknown[]): Trade[] =>
  custom.filter((t): t is Trade => typeof t === "object" && t !== null && typeof (t as Trade).id === "string" && Array.isArray((t as Trade).csi));

/** The implicit package of every effective trade. */
export function tradePackages(d: Pick<Distribution, "trades">): Package[] {
  const send = new Set(d.trades.send ?? []);
  return effectiveTrades({ custom: asTrades(d.trades.custom), off: d.trades.off }).map((t, i) => ({
    id: tradePackage(t.id),
    code: String(i + 1).padStart(2, "0"),
    name: get(d.trades.label, t.id) || t.ar,
    scope: "si" as const,
    trades: [t.id],
    ...(t.bucket === OWN_WORK_BUCKET && !send.has(t.id) ? { self: true } : {}),
  }));
}

export function allPackages(d: Distribution): Map<string, Package> {
  const out = new Map<string, Package>();
  for (const p of tradePackages(d)) out.set(p.id, p);
  for (const p of d.pk?.list ?? []) out.set(p.id, p);
  return out;
}

const wordText = (t: string) => ` ${normalise(t).replace(/[^\p{L}\p{Nd}]+/gu, " ")} `;
/** A word is present at the start of a word of the row, or after "ال". */
export function hasWord(text: string, word: string): boolean {
  const w = normalise(word).trim();
  if (w === "") return false;
  const t = wordText(text);
  return t.includes(` ${w}`) || t.includes(` ال${w}`);
}

/** Zone keys of a row: headings, sheet and location that name one building. */
export function zoneKeys(d: Distribution, row: CoverRow): string[] {
  const keys: string[] = [];
  for (const i of row.path) {
    const h = d.heads[i];
    if (h && !h.isSheet) {
      const id = identify(h.text);
      if (id && "id" in id) keys.push(ZONE_HEAD + h.id);
    }
  }
  const sheetId = identify(row.sheet);
  if (sheetId && "id" in sheetId) keys.push(ZONE_SHEET + normalise(row.sheet));
  if (row.loc && namesBuilding(row.loc)) keys.push(ZONE_LOC + normalise(row.loc));
  return keys;
}

/** The identity behind a zone key (the building it names, else its text). */
const identities = new WeakMap<Distribution, Map<string, string>>();

export function keyIdentity(d: Distribution, key: string): string {
  let known = identities.get(d);
  if (!known) identities.set(d, (known = new Map()));
  let id = known.get(key);
  if (id === undefined) known.set(key, (id = identityOf(d, key)));
  return id;
}

function identityOf(d: Distribution, key: string): string {
  if (key.startsWith(ZONE_HEAD)) {
    const h = d.heads.find((x) => x.id === key.slice(ZONE_HEAD.length));
    return h ? identity(h.text) : "~" + key;
  }
  if (key.startsWith(ZONE_SHEET)) return identity(key.slice(ZONE_SHEET.length));
  if (key.startsWith(ZONE_LOC)) return identity(key.slice(ZONE_LOC.length));
  return "~" + key;
}

interface RowCode {
  digits: string;
  fromText: boolean;
}

function rowCsi(d: Distribution, row: CoverRow): RowCode | null {
  const mode = (d.numbering ?? "unknown") as Numbering;
  const spec = row.spec ? csiOf(row.spec, "", "csi", true) : null;
  if (spec) return { digits: spec, fromText: false };
  const code = csiOf(row.code, "", mode, false);
  if (code) return { digits: code, fromText: false };
  const m = /^(\d{2}) (\d{2}) (\d{2})(?=$|\s|-|:|\.|\))/.exec(row.text.trim());
  const text = m ? csiOf(`${m[1]} ${m[2]} ${m[3]}`, "", "csi", true) : csiOf("", row.text, mode, false);
  return text ? { digits: text, fromText: true } : null;
}

interface Match {
  pkg: Package;
  score: number;
  why: string;
  textCsi: boolean;
}

/** How well an explicit package takes a row; null when it does not. */
export function matchPackage(d: Distribution, row: CoverRow, p: Package, trade: string | null, zones: string[], code: RowCode | null): Match | null {
  if (p.off) return null;
  if ((p.not ?? []).some((w) => hasWord(row.text, w))) return null;
  let extra = 0;
  if (p.words?.length) {
    if (!p.words.some((w) => hasWord(row.text, w))) return null;
    extra += 3;
  }
  if (p.zones) {
    const keys = new Set(p.zones.keys);
    const ids = new Set(p.zones.keys.map((k) => keyIdentity(d, k)));
    const inside = zones.some((z) => keys.has(z) || ids.has(keyIdentity(d, z)));
    if (p.zones.mode === "only" ? !inside : inside) return null;
    extra += 2;
  }
  let csiScore = 0;
  let csiCode = "";
  if (code) {
    for (const c of p.csi ?? []) {
      const digits = c.replace(/\D/g, "");
      if (digits === "" || !code.digits.startsWith(digits)) continue;
      const s = code.fromText ? 5 : digits.length * 10;
      if (s > csiScore) {
        csiScore = s;
        csiCode = c;
      }
    }
  }
  const tradeScore = trade !== null && p.trades.includes(trade) ? 5 : 0;
  const base = Math.max(csiScore, tradeScore);
  if (base === 0) return null;
  const byCsi = csiScore >= tradeScore && csiScore > 0;
  return { pkg: p, score: base + extra, why: byCsi ? `csi:${csiCode}` : `trade:${trade}`, textCsi: byCsi && !!code?.fromText && tradeScore === 0 };
}

/** The row's scope parts: its own override, the nearest heading override with a scope, its assignment. */
export function rowNeeds(d: Distribution, row: CoverRow): Part[] {
  const own = get(d.packUser, row.id)?.nature;
  if (own) return partsOf(own);
  for (let k = row.path.length - 1; k >= 0; k--) {
    const h = d.heads[row.path[k]];
    const n = h ? get(d.headPack, h.id)?.nature : undefined;
    if (n) return partsOf(n);
  }
  return partsOf(get(d.assign, row.id)?.nature ?? "si");
}

interface Taker {
  pkg: string;
  level: number;
  why: string;
  src: Cover["src"];
}

const memo = new WeakMap<Distribution, Coverage>();

export function coverage(d: Distribution): Coverage {
  const hit = memo.get(d);
  if (hit) return hit;
  const packs = allPackages(d);
  const explicit = (d.pk?.list ?? []).filter((p) => !p.off);
  const fallback = d.pk?.fallback !== false;
  const psTrades = new Set(effectiveTrades({ custom: asTrades(d.trades.custom) }).filter((t) => t.bucket === PS_BUCKET).map((t) => t.id));
  const res: Coverage = {
    covers: new Map(), needs: new Map(), uncovered: { s: [], i: [] }, overlaps: [], scopeMismatch: [], outsideScope: [],
    zoneAmbiguous: [], selfRows: [], offCovers: [],
  };
  const onlyZoneTrades = new Set<string>();
  for (const p of explicit) if (p.zones?.mode === "only") for (const t of p.trades) onlyZoneTrades.add(t);

  for (const row of d.rows) {
    if (row.kind !== "item") continue;
    const needs = rowNeeds(d, row);
    res.needs.set(row.id, needs);
    const trade = get(d.assign, row.id)?.trade ?? null;
    const tradePkg = trade !== null && packs.has(tradePackage(trade)) ? tradePackage(trade) : null;
    const ps = trade !== null && psTrades.has(trade);
    const taken: Record<Part, Taker[]> = { s: [], i: [] };
    const zones = zoneKeys(d, row);
    let ambiguous = false;

    if (explicit.length > 0) {
      const code = rowCsi(d, row);
      const matches = explicit.map((p) => matchPackage(d, row, p, trade, zones, code)).filter((m): m is Match => m !== null);
      for (const part of needs) {
        let cands = matches.filter((m) => partsOf(m.pkg.scope).includes(part));
        const sent = cands.filter((m) => !m.pkg.self);
        if (ps || sent.length) cands = sent;
        if (cands.length) {
          const top = Math.max(...cands.map((m) => m.score));
          const best = cands.filter((m) => m.score === top);
          for (const m of best) taken[part].push({ pkg: m.pkg.id, level: 0, why: m.why, src: "auto" });
          const tradeSent = tradePkg !== null && !packs.get(tradePkg)!.self;
          if (best.some((m) => m.textCsi) && tradeSent && !best.some((m) => m.pkg.id === tradePkg))
            taken[part].push({ pkg: tradePkg!, level: 0, why: `trade:${trade}`, src: "trade" });
        } else if (tradePkg !== null && (fallback || ps)) {
          taken[part].push({ pkg: tradePkg, level: 0, why: `trade:${trade}`, src: "trade" });
        }
      }
      if (zones.length === 0 && trade !== null && onlyZoneTrades.has(trade)) ambiguous = true;
    } else if (tradePkg !== null) {
      for (const part of needs) taken[part].push({ pkg: tradePkg, level: 0, why: `trade:${trade}`, src: "trade" });
    }

    // The user's overrides: headings outermost first, then the row's own.
    const overrides: Override[] = [];
    for (const i of row.path) {
      const h = d.heads[i];
      const o = h ? get(d.headPack, h.id) : undefined;
      if (o) overrides.push(o);
    }
    const own = get(d.packUser, row.id);
    if (own) overrides.push(own);
    overrides.forEach((o, k) => {
      const level = k + 1;
      for (const id of o.drop ?? []) for (const part of ["s", "i"] as Part[]) taken[part] = taken[part].filter((t) => t.pkg !== id);
      for (const a of o.add ?? []) {
        const p = packs.get(a.pkg);
        if (!p) continue;
        const scope = partsOf(p.scope);
        const parts: Part[] = a.part ? [a.part] : scope;
        for (const part of parts) {
          if (!scope.includes(part)) {
            res.outsideScope.push({ row: row.id, pkg: p.id, part });
            continue;
          }
          if (!needs.includes(part)) {
            res.scopeMismatch.push({ row: row.id, pkg: p.id, part });
            continue;
          }
          taken[part] = taken[part].filter((t) => t.level >= level || (p.group !== undefined && packs.get(t.pkg)?.group === p.group));
          taken[part] = taken[part].filter((t) => t.pkg !== p.id);
          taken[part].push({ pkg: p.id, level, why: "user", src: "user" });
        }
        ambiguous = false;
      }
    });

    const list = new Map<string, Cover>();
    let self = false;
    for (const part of ["s", "i"] as Part[]) {
      const live: Taker[] = [];
      for (const t of taken[part]) {
        const p = packs.get(t.pkg);
        if (!p) continue;
        if (p.off) {
          if (!res.offCovers.some((x) => x.row === row.id && x.pkg === p.id)) res.offCovers.push({ row: row.id, pkg: p.id });
          continue;
        }
        live.push(t);
        if (p.self) self = true;
        const c = list.get(p.id);
        if (c) {
          if (!c.parts.includes(part)) c.parts.push(part);
        } else list.set(p.id, { pkg: p.id, parts: [part], why: t.why, src: t.src });
      }
      if (needs.includes(part) && live.length === 0) res.uncovered[part].push(row.id);
      const sent = live.map((t) => packs.get(t.pkg)!).filter((p) => !p.self);
      const groups = new Set(sent.map((p) => p.group ?? `#${p.id}`));
      if (sent.length >= 2 && groups.size > 1) res.overlaps.push({ row: row.id, part, pkgs: sent.map((p) => p.id) });
    }
    res.covers.set(row.id, [...list.values()]);
    if (ambiguous) res.zoneAmbiguous.push(row.id);
    if (self) res.selfRows.push(row.id);
  }
  memo.set(d, res);
  return res;
}
