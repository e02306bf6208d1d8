// Views over a coverage: the map of groups against packages, the list of zones the packages can be
// limited to, and what an edited package would take before it is saved.
import {
  ZONE_HEAD, ZONE_LOC, ZONE_SHEET, coverage, keyIdentity, zoneKeys, type Coverage, type Distribution, type Package, type Part,
} from "./coverage";

export type Mark = "si" | "s" | "i" | "mixed";

export interface MapCell {
  n: number;
  mark: Mark;
  ids: string[];
  s: number;
  i: number;
  both: number;
}

export interface MapGroup {
  key: string;
  label: string;
  items: number;
  cells: Map<string, MapCell>;
  uncovered: string[];
  overlap: string[];
  split: string[];
  review: string[];
}

export interface RowGroup {
  key: string;
  label: string;
  rows: readonly string[];
}

export const TRADE_COLUMN = "t:*";

export interface ReviewHints {
  /** Rows with a scope conflict or hint from recognition. */
  scopeDoubt?: ReadonlySet<string>;
  /** Rows whose trade assignment the user confirmed or whose scope the user set. */
  settled?: ReadonlySet<string>;
}

export function coverageMap(cov: Coverage, groups: readonly RowGroup[], hints: ReviewHints = {}): MapGroup[] {
  const unc = new Set([...cov.uncovered.s, ...cov.uncovered.i]);
  const over = new Set(cov.overlaps.map((o) => o.row));
  return groups.map((g) => {
    const out: MapGroup = { key: g.key, label: g.label, items: 0, cells: new Map(), uncovered: [], overlap: [], split: [], review: [] };
    for (const id of g.rows) {
      const needs = cov.needs.get(id);
      if (!needs) continue;
      out.items++;
      const covers = cov.covers.get(id) ?? [];
      const byCol = new Map<string, Set<Part>>();
      for (const c of covers) {
        const col = c.pkg.startsWith("t:") ? TRADE_COLUMN : c.pkg;
        const set = byCol.get(col) ?? new Set<Part>();
        for (const p of c.parts) set.add(p);
        byCol.set(col, set);
      }
      for (const [col, parts] of byCol) {
        const cell = out.cells.get(col) ?? { n: 0, mark: "si" as Mark, ids: [], s: 0, i: 0, both: 0 };
        cell.n++;
        cell.ids.push(id);
        if (parts.size === 2) cell.both++;
        else if (parts.has("s")) cell.s++;
        else cell.i++;
        out.cells.set(col, cell);
      }
      if (unc.has(id)) out.uncovered.push(id);
      if (over.has(id)) out.overlap.push(id);
      const sTakers = covers.filter((c) => c.parts.includes("s")).map((c) => c.pkg).sort().join();
      const iTakers = covers.filter((c) => c.parts.includes("i")).map((c) => c.pkg).sort().join();
      if (needs.length === 1 || sTakers !== iTakers) out.split.push(id);
      if (unc.has(id) || over.has(id) || cov.scopeMismatch.some((m) => m.row === id) || hints.scopeDoubt?.has(id) || !hints.settled?.has(id))
        out.review.push(id);
    }
    for (const cell of out.cells.values()) {
      const kinds = [cell.both > 0, cell.s > 0, cell.i > 0].filter(Boolean).length;
      cell.mark = kinds > 1 ? "mixed" : cell.s > 0 ? "s" : cell.i > 0 ? "i" : "si";
    }
    return out;
  });
}

export interface Zone {
  key: string;
  label: string;
  from: "heading" | "sheet" | "location";
  rows: number;
  ident: string;
  alias: string[];
}

/** One entry per building the tender names, with the other keys that name the same one. */
export function zoneList(d: Distribution): Zone[] {
  const byIdent = new Map<string, { keys: Map<string, { label: string; rows: number; from: Zone["from"] }> }>();
  for (const row of d.rows) {
    if (row.kind !== "item") continue;
    for (const key of zoneKeys(d, row)) {
      const ident = keyIdentity(d, key);
      const entry = byIdent.get(ident) ?? { keys: new Map() };
      byIdent.set(ident, entry);
      const k = entry.keys.get(key);
      if (k) k.rows++;
      else {
        const from: Zone["from"] = key.startsWith(ZONE_HEAD) ? "heading" : key.startsWith(ZONE_SHEET) ? "sheet" : "location";
        const label = from === "heading" ? d.heads.find((h) => ZONE_HEAD + h.id === key)?.text ?? key
          : from === "sheet" ? row.sheet : row.loc ?? key.slice(ZONE_LOC.length);
        entry.keys.set(key, { label, rows: 1, from });
      }
    }
  }
  const out: Zone[] = [];
  for (const [ident, { keys }] of byIdent) {
    const list = [...keys.entries()];
    const labels = [...new Set(list.map(([, v]) => v.label))];
    let total = 0;
    for (const [, v] of list) total += v.rows;
    out.push({
      key: list[0][0],
      label: labels.slice(0, 3).join("، ") + (labels.length > 3 ? "…" : ""),
      from: list[0][1].from,
      rows: total,
      ident,
      alias: list.slice(1).map(([k]) => k),
    });
  }
  return out;
}

export interface EditPreview {
  takes: { s: string[]; i: string[] };
  /** Rows it takes for one part while other packages take the other, most frequent first. */
  onePart: { part: Part; others: string[]; rows: string[] }[];
  overlaps: { row: string; part: Part; pkgs: string[] }[];
}

/** What the package would take if the edit were saved. */
export function previewEdit(d: Distribution, edited: Package): EditPreview {
  const list = d.pk?.list ?? [];
  const next: Distribution = {
    ...d,
    pk: { list: list.some((p) => p.id === edited.id) ? list.map((p) => (p.id === edited.id ? edited : p)) : [...list, edited], fallback: d.pk?.fallback !== false },
  };
  const cov = coverage(next);
  const takes = { s: [] as string[], i: [] as string[] };
  const groups = new Map<string, { part: Part; others: string[]; rows: string[] }>();
  for (const [row, covers] of cov.covers) {
    const mine = covers.find((c) => c.pkg === edited.id);
    if (!mine) continue;
    for (const p of mine.parts) takes[p].push(row);
    const needs = cov.needs.get(row) ?? [];
    if (mine.parts.length === 1 && needs.length === 2) {
      const other: Part = mine.parts[0] === "s" ? "i" : "s";
      const others = covers.filter((c) => c.pkg !== edited.id && c.parts.includes(other)).map((c) => c.pkg).sort();
      const key = `${mine.parts[0]}|${others.join()}`;
      const g = groups.get(key) ?? { part: mine.parts[0], others, rows: [] };
      g.rows.push(row);
      groups.set(key, g);
    }
  }
  return {
    takes,
    onePart: [...groups.values()].sort((a, b) => b.rows.length - a.rows.length),
    overlaps: cov.overlaps.filter((o) => o.pkgs.includes(edited.id)),
  };
}
