// The grouped rows of the BOQ table: by source sheet for mostly imported bills, else by
// division in the project's order with its categories; zone and take-off headings inside.

import type { Line, Project } from "./model";
import { orderedDivisions } from "./totals";
import { divisionId } from "./external";

export interface Origin {
  file: string;
  sheet: string;
  row: number;
}

/** The source of an imported line; older files hold only the file name as text. */
export function originOf(line: Pick<Line, "origin">): Origin | null {
  const o = line.origin as unknown;
  if (typeof o === "string") return o.trim() ? { file: o.trim(), sheet: "", row: 0 } : null;
  if (!o || typeof o !== "object") return null;
  const r = o as { file?: unknown; sheet?: unknown; row?: unknown };
  const file = typeof r.file === "string" ? r.file : "";
  if (!file) return null;
  return { file, sheet: typeof r.sheet === "string" ? r.sheet : "", row: typeof r.row === "number" ? r.row : 0 };
}

export function groupsBySheet(project: Pick<Project, "lines"> & { lineOrder?: unknown }): boolean {
  const lines = project.lines ?? [];
  if (project.lineOrder === "division") return false;
  return lines.filter((l) => originOf(l)).length * 2 > lines.length;
}

export type Row =
  | { kind: "zone"; key: string; zone: string }
  | { kind: "tk"; key: string; group: string }
  | { kind: "line"; key: string; line: Line };

export interface Group {
  key: string;
  /** The division id, or null for a sheet group. */
  division: string | null;
  label: string;
  category?: string;
  rows: Row[];
  lines: Line[];
}

export interface GroupOptions {
  zoneHidden: boolean;
  divisionName: (id: string) => string;
  sheetLabel?: (o: Origin) => string;
  /** The label of a file that has no sheets of its own (a CSV or a PDF bill). */
  fileLabel?: string;
  noOriginLabel?: string;
}

function category(line: Line): string {
  return String(line.category ?? "").trim();
}

function rowsOf(lines: readonly Line[], zoneHidden: boolean): Row[] {
  const rows: Row[] = [];
  let zone: string | null = null;
  let tk: string | undefined;
  for (const line of lines) {
    const z = String(line.zone ?? "").trim();
    if (zoneHidden && z && z !== zone) rows.push({ kind: "zone", key: `z:${line.id}`, zone: z });
    zone = z;
    if (line.tkGroup && line.tkGroup !== tk) rows.push({ kind: "tk", key: `t:${line.id}`, group: line.tkGroup });
    tk = line.tkGroup;
    rows.push({ kind: "line", key: line.id, line });
  }
  return rows;
}

/** Groups in display order; empty groups are left out. `lines` are the lines to show, in line order. */
export function groupLines(project: Project, lines: readonly Line[], opts: GroupOptions): Group[] {
  if (groupsBySheet(project)) {
    const bySheet = new Map<string, { origin: Origin; lines: Line[] }>();
    const loose: Line[] = [];
    for (const l of lines) {
      const o = originOf(l);
      if (!o) {
        loose.push(l);
        continue;
      }
      const key = `${o.file}\u0000${o.sheet}`;
      const g = bySheet.get(key);
      if (g) g.lines.push(l);
      else bySheet.set(key, { origin: o, lines: [l] });
    }
    const out: Group[] = [...bySheet.entries()].map(([key, g]) => {
      const sorted = g.lines.map((l, i) => ({ l, i, r: originOf(l)!.row })).sort((a, b) => a.r - b.r || a.i - b.i).map((x) => x.l);
      const own = g.origin.sheet && g.origin.sheet !== g.origin.file ? g.origin.sheet : "";
      const label = opts.sheetLabel?.(g.origin) ?? (own || opts.fileLabel || g.origin.file);
      return { key: `s:${key}`, division: null, label, rows: rowsOf(sorted, opts.zoneHidden), lines: sorted };
    });
    if (loose.length) out.push({ key: "s:", division: null, label: opts.noOriginLabel ?? "", rows: rowsOf(loose, opts.zoneHidden), lines: loose });
    return out;
  }
  const byDivision = new Map<string, Line[]>();
  for (const l of lines) {
    const id = divisionId(l.division);
    const list = byDivision.get(id);
    if (list) list.push(l);
    else byDivision.set(id, [l]);
  }
  const labels = (project.divisionLabels ?? {}) as Record<string, unknown>;
  const out: Group[] = [];
  for (const id of orderedDivisions(project.divisionOrder)) {
    const mine = byDivision.get(id);
    if (!mine) continue;
    const label = typeof labels[id] === "string" && (labels[id] as string).trim() ? (labels[id] as string) : opts.divisionName(id);
    // Lines without a category first, then each category in order of first appearance.
    const cats: string[] = [];
    for (const l of mine) if (!cats.includes(category(l))) cats.push(category(l));
    cats.sort((a, b) => (a === "" ? -1 : b === "" ? 1 : 0));
    if (opts.zoneHidden && cats.some((c) => c)) {
      for (const c of cats) {
        const ls = mine.filter((l) => category(l) === c);
        out.push({ key: `d:${id}:${c}`, division: id, category: c, label: c ? `${label} — ${c}` : label, rows: rowsOf(ls, true), lines: ls });
      }
      continue;
    }
    const ordered = cats.flatMap((c) => mine.filter((l) => category(l) === c));
    out.push({ key: `d:${id}`, division: id, label, rows: rowsOf(ordered, opts.zoneHidden), lines: ordered });
  }
  return out;
}

/** The divisions in displayed order, each once, whatever categories split them. */
export function shownDivisionOrder(groups: readonly Pick<Group, "division">[]): string[] {
  const out: string[] = [];
  for (const g of groups) if (g.division && !out.includes(g.division)) out.push(g.division);
  return out;
}
