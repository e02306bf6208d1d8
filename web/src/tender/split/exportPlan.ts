// Which files an export writes: one request workbook per contractor of a trade, holding only that
// trade's rows; a trade without a contractor gets one file without a contractor name. Own-work
// trades stay at home unless the user sends them out. The request workbooks themselves can come from
// elsewhere: anything giving this plan's shape plugs into the export.
import { safeRelPath } from "../names";

export interface PlanRow {
  id: string;
  kind: "item" | "summary";
}

export interface PlanPackage {
  id: string;
  code: string;
  name: string;
  self?: boolean;
}

export interface PlanFile {
  pkg: string;
  /** Contractor id, null for the file without a contractor name. */
  party: string | null;
  rel: string;
  rows: string[];
}

export interface ExportPlan {
  files: PlanFile[];
  /** Packages whose file names could not be made within the path rules. */
  failed: string[];
}

export const REQUEST_BUDGET = 120;

export interface PlanInput {
  rows: readonly PlanRow[];
  packages: readonly PlanPackage[];
  /** Row id → package id; rows not here are not sent. */
  packageOf: (rowId: string) => string | null;
  /** When a row can go to several packages (explicit packages): all of them. */
  packagesOf?: (rowId: string) => readonly string[];
  parties: Readonly<Record<string, readonly string[]>>;
  partyName: (id: string) => string;
  /** Text of the file name of a package without a contractor. */
  unnamed: string;
}

export function exportPlan(input: PlanInput): ExportPlan {
  const rowsOf = new Map<string, string[]>();
  const seen = new Set<string>();
  for (const r of input.rows) {
    if (r.kind !== "item" || seen.has(r.id)) continue;
    seen.add(r.id);
    const pkgs = input.packagesOf ? input.packagesOf(r.id) : [input.packageOf(r.id)].filter((p): p is string => p !== null);
    for (const pkg of pkgs) {
      const list = rowsOf.get(pkg) ?? [];
      list.push(r.id);
      rowsOf.set(pkg, list);
    }
  }
  const files: PlanFile[] = [];
  const failed: string[] = [];
  const taken = new Set<string>();
  const free = (segments: string[]): string | null => {
    const base = safeRelPath(segments, REQUEST_BUDGET);
    if (base === null) return null;
    if (!taken.has(base.toLowerCase())) return base;
    const stem = segments[segments.length - 1].replace(/\.xlsx$/i, "");
    for (let n = 2; n < 100; n++) {
      const next = safeRelPath([...segments.slice(0, -1), `${stem} (${n}).xlsx`], REQUEST_BUDGET);
      if (next !== null && !taken.has(next.toLowerCase())) return next;
    }
    return null;
  };
  for (const p of input.packages) {
    const rows = rowsOf.get(p.id);
    if (!rows || p.self) continue;
    const folder = `${p.code} ${p.name}`.trim();
    const parties = Object.prototype.hasOwnProperty.call(input.parties, p.id) ? input.parties[p.id] : [];
    const targets: (string | null)[] = parties.length ? [...parties] : [null];
    for (const party of targets) {
      const rel = free([folder, `${party === null ? input.unnamed : input.partyName(party)}.xlsx`]);
      if (rel === null) {
        if (!failed.includes(p.id)) failed.push(p.id);
        continue;
      }
      taken.add(rel.toLowerCase());
      files.push({ pkg: p.id, party, rel, rows: [...rows] });
    }
  }
  return { files, failed };
}

/** Per package, the rows of its first file. */
export function firstFileRows(plan: ExportPlan): Map<string, string[]> {
  const out = new Map<string, string[]>();
  for (const f of plan.files) if (!out.has(f.pkg)) out.set(f.pkg, f.rows);
  return out;
}
