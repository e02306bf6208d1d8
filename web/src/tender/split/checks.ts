// The checks before an export, while every row goes to its trade's package whole: every item of the
// client's bill reaches exactly one file or is told as unassigned, and the quantities per unit add up.
import { translate } from "../../i18n";
import { firstFileRows, type ExportPlan } from "./exportPlan";
import { canonicalUnit, unitLabels } from "./units";

export interface CheckRow {
  id: string;
  kind: "item" | "summary";
  unit: string;
  qty: number | string | null;
  text?: string;
  code?: string;
}

export interface Figures {
  count: number;
  qty: Record<string, number>;
  text: number;
}

export type Reason = "empty" | "unassigned" | "count_mismatch" | "qty_mismatch" | "disabled" | "no_party" | "name_failed" | "dup_id";

export interface ExportChecks {
  source: Figures;
  byTrade: Record<string, Figures>;
  unassigned: { count: number; ids: string[] };
  summaryExcluded: string[];
  duplicates: string[];
  conflicts: number;
  disabled: string[];
  checks: { count: boolean; qty: boolean; ok: boolean; diff: Record<string, number> };
  canExport: boolean;
  reasons: Reason[];
  noParty: string[];
  sharedIds: string[];
  missingTrades: string[];
  failed: string[];
  unitLabels: Record<string, string>;
  selfCount: number;
  hints: string[];
  warnings: { key: "hint"; ids: string[] }[];
}

export interface CheckInput {
  rows: readonly CheckRow[];
  /** Row id → trade id, null for no trade. */
  tradeOf: (rowId: string) => string | null;
  conflicted: (rowId: string) => boolean;
  /** Trades in the list (switched on). */
  trades: ReadonlySet<string>;
  /** Trades kept as own work. */
  self: ReadonlySet<string>;
  plan: ExportPlan;
  /** Package id of a trade. */
  packageOf: (trade: string) => string;
  parties: Readonly<Record<string, readonly string[]>>;
  requireParties: boolean;
  /** Rows whose scope carries a hint the user did not settle. */
  hinted?: readonly string[];
}

const emptyFigures = (): Figures => ({ count: 0, qty: Object.create(null) as Record<string, number>, text: 0 });

function add(f: Figures, r: CheckRow): void {
  f.count++;
  if (typeof r.qty === "number" && Number.isFinite(r.qty)) {
    const u = canonicalUnit(r.unit);
    f.qty[u] = (f.qty[u] ?? 0) + r.qty;
  } else if (typeof r.qty === "string" && r.qty.trim() !== "") f.text++;
}

const sameText = (r: CheckRow) => [r.code ?? "", r.text ?? "", r.unit, String(r.qty ?? "")].join("\u0001");

export function tradeChecks(input: CheckInput): ExportChecks {
  const source = emptyFigures();
  const byTrade: Record<string, Figures> = Object.create(null);
  const unassignedIds: string[] = [];
  const unassigned = emptyFigures();
  const summaryExcluded: string[] = [];
  const disabled: string[] = [];
  const seen = new Set<string>();
  const shared = new Set<string>();
  const literal = new Map<string, string[]>();
  let conflicts = 0;
  const items = new Map<string, CheckRow>();

  for (const r of input.rows) {
    if (seen.has(r.id)) {
      shared.add(r.id);
      continue;
    }
    seen.add(r.id);
    if (r.kind === "summary") {
      summaryExcluded.push(r.id);
      continue;
    }
    items.set(r.id, r);
    add(source, r);
    const key = sameText(r);
    literal.set(key, [...(literal.get(key) ?? []), r.id]);
    if (input.conflicted(r.id)) conflicts++;
    const t = input.tradeOf(r.id);
    if (!t) {
      unassignedIds.push(r.id);
      add(unassigned, r);
      continue;
    }
    if (!input.trades.has(t)) disabled.push(r.id);
    add((byTrade[t] ??= emptyFigures()), r);
  }

  // What the plan sends: each trade's first file, plus the rows own work keeps.
  const first = firstFileRows(input.plan);
  const planned = emptyFigures();
  let selfCount = 0;
  const missingTrades: string[] = [];
  const noParty: string[] = [];
  for (const t of Object.keys(byTrade)) {
    const pkg = input.packageOf(t);
    const rows = first.get(pkg);
    if (input.self.has(t)) {
      selfCount += byTrade[t].count;
      for (const id of rowsOfTrade(items, input, t)) add(planned, items.get(id)!);
      continue;
    }
    if (!rows) {
      if (input.trades.has(t)) missingTrades.push(t);
      continue;
    }
    for (const id of rows) {
      const r = items.get(id);
      if (r) add(planned, r);
    }
    if (!(input.parties[pkg]?.length)) noParty.push(pkg);
  }

  const diff: Record<string, number> = Object.create(null);
  const countDiff = planned.count + unassigned.count - source.count;
  if (countDiff !== 0) diff["#"] = countDiff;
  const units = new Set([...Object.keys(source.qty), ...Object.keys(planned.qty), ...Object.keys(unassigned.qty)]);
  for (const u of units) {
    const bill = source.qty[u] ?? 0;
    const d = (planned.qty[u] ?? 0) + (unassigned.qty[u] ?? 0) - bill;
    if (Math.abs(d) > 1e-6 * Math.max(1, Math.abs(bill))) diff[u] = Math.round(d * 1e6) / 1e6;
  }
  const countOk = countDiff === 0;
  const qtyOk = Object.keys(diff).every((k) => k === "#");
  const failed = [...input.plan.failed];
  const sharedIds = [...shared];

  const reasons: Reason[] = [];
  if (source.count === 0) reasons.push("empty");
  if (unassignedIds.length) reasons.push("unassigned");
  if (!countOk) reasons.push("count_mismatch");
  if (!qtyOk) reasons.push("qty_mismatch");
  if (disabled.length) reasons.push("disabled");
  if (input.requireParties && noParty.length) reasons.push("no_party");
  if (failed.length) reasons.push("name_failed");
  if (sharedIds.length) reasons.push("dup_id");

  const duplicates = [...literal.values()].filter((ids) => ids.length > 1).flat();
  const hints = [...(input.hinted ?? [])];
  return {
    source, byTrade,
    unassigned: { count: unassignedIds.length, ids: unassignedIds },
    summaryExcluded, duplicates, conflicts, disabled,
    checks: { count: countOk, qty: qtyOk, ok: countOk && qtyOk && failed.length === 0 && sharedIds.length === 0, diff },
    canExport: reasons.length === 0,
    reasons, noParty, sharedIds, missingTrades, failed,
    unitLabels: unitLabels([...items.values()].map((r) => r.unit)),
    selfCount, hints,
    warnings: hints.length ? [{ key: "hint", ids: hints }] : [],
  };
}

function rowsOfTrade(items: ReadonlyMap<string, CheckRow>, input: CheckInput, trade: string): string[] {
  const out: string[] = [];
  for (const id of items.keys()) if (input.tradeOf(id) === trade) out.push(id);
  return out;
}

/** The quantity differences as "unit: quantity" pairs, each unit as the bill spells it. */
export function diffText(c: Pick<ExportChecks, "checks" | "unitLabels">): string {
  return Object.entries(c.checks.diff)
    .filter(([u]) => u !== "#")
    .map(([u, d]) => `${c.unitLabels[u] ?? u}: ${d > 0 ? "+" : ""}${d}`)
    .join(translate("، "));
}

/** The status line: every check passed, or the text of the first reason. */
export function statusText(c: ExportChecks, rowName: (id: string) => string, packageName: (id: string) => string): string {
  const first = c.reasons[0];
  switch (first) {
    case undefined: return translate("كل البنود موزعة ✓");
    case "empty": return translate("لا بنود في الجدول.");
    case "unassigned": return translate("{n} بنداً بلا حرفة. أسندها قبل التصدير.", { n: c.unassigned.count });
    case "count_mismatch": return translate("عدد البنود في الحزم لا يساوي عدد بنود الجدول الأصلي.");
    case "qty_mismatch": return translate("مجموع الكميات في الحزم لا يساوي الجدول الأصلي: {v}", { v: diffText(c) });
    case "disabled": return translate("{n} بنداً على حرف معطّلة.", { n: c.disabled.length });
    case "no_party": return translate("حزم بلا مقاول: {v}", { v: c.noParty.map(packageName).join(translate("، ")) });
    case "name_failed": return translate("تعذّر تكوين اسم ملف للحزم: {v}", { v: c.failed.map(packageName).join(translate("، ")) });
    case "dup_id": return translate("{v} مكرر في الملف. أخرج الملف وأعد قراءته.", { v: c.sharedIds.map(rowName).join(translate("، ")) });
  }
}

/** "بلا مقاول: {n} من {m}" when some packages that take rows have no contractor. */
export function noPartyText(c: Pick<ExportChecks, "noParty">, sending: number): string | null {
  if (c.noParty.length === 0) return null;
  if (c.noParty.length === sending) return translate("لم تختر مقاولاً بعد. الملفات تخرج بلا اسم مقاول.");
  return translate("بلا مقاول: {n} من {m}. ملفاتها تخرج بلا اسم مقاول.", { n: c.noParty.length, m: sending });
}

// ---- Explicit packages: coverage per part, supply "s" and installation "i" ----

export type PartKey = "s" | "i";
export type PackReason = "empty" | "uncovered" | "count_mismatch" | "qty_mismatch" | "disabled" | "overlap" | "scope" | "no_party" | "name_failed" | "dup_id";

export interface PartFigures {
  source: Figures;
  covered: Figures;
  gap: Figures;
  selfOnly: Figures;
  competing: Figures;
  sent: Figures;
  diff: Record<string, number>;
}

export interface PackageChecks {
  split: true;
  parts: Record<PartKey, PartFigures>;
  byPack: Record<string, { s: number; i: number; all: number }>;
  uncovered: { s: string[]; i: string[]; ids: string[] };
  overlaps: { row: string; part: PartKey; pkgs: string[] }[];
  scopeMismatch: { row: string; pkg: string; part: PartKey }[];
  fileScope: { row: string; pkg: string; part: PartKey }[];
  disabled: string[];
  missingTrades: string[];
  missingPkgs: string[];
  noParty: string[];
  sharedIds: string[];
  failed: string[];
  selfCount: number;
  checks: { count: boolean; qty: boolean; ok: boolean };
  reasons: PackReason[];
  canExport: boolean;
  partSplit: boolean;
  warnings: { zoneAmbiguous: string[]; emptyPkgs: string[]; hints: string[] };
  unitLabels: Record<string, string>;
}

export interface PackCover {
  pkg: string;
  parts: PartKey[];
}

export interface PackInput {
  rows: readonly CheckRow[];
  needs: (rowId: string) => PartKey[];
  covers: (rowId: string) => readonly PackCover[];
  /** A package is live when it is switched on and its trades are still in the list. */
  live: (pkg: string) => boolean;
  self: (pkg: string) => boolean;
  scopeOf: (pkg: string) => PartKey[];
  /** Trade packages hold a trade id; explicit ones none. */
  tradeOf: (pkg: string) => string | null;
  explicit: readonly string[];
  plan: ExportPlan;
  parties: Readonly<Record<string, readonly string[]>>;
  requireParties: boolean;
  overlaps: readonly { row: string; part: PartKey; pkgs: string[] }[];
  scopeMismatch: readonly { row: string; pkg: string; part: PartKey }[];
  zoneAmbiguous: readonly string[];
  /** Rows a switched-off package would take. */
  offRows?: readonly string[];
  hinted?: readonly string[];
}

const partFigures = (): PartFigures => ({ source: emptyFigures(), covered: emptyFigures(), gap: emptyFigures(), selfOnly: emptyFigures(), competing: emptyFigures(), sent: emptyFigures(), diff: Object.create(null) });

function figureDiff(a: Figures, b: Figures, into: Record<string, number>): void {
  if (a.count !== b.count) into["#"] = (into["#"] ?? 0) + a.count - b.count;
  for (const u of new Set([...Object.keys(a.qty), ...Object.keys(b.qty)])) {
    const d = (a.qty[u] ?? 0) - (b.qty[u] ?? 0);
    if (Math.abs(d) > 1e-6 * Math.max(1, Math.abs(b.qty[u] ?? 0))) into[u] = Math.round(((into[u] ?? 0) + d) * 1e6) / 1e6;
  }
}

export function packageChecks(input: PackInput): PackageChecks {
  const parts: Record<PartKey, PartFigures> = { s: partFigures(), i: partFigures() };
  const byPack: PackageChecks["byPack"] = Object.create(null);
  const uncovered = { s: [] as string[], i: [] as string[], ids: [] as string[] };
  const disabled = new Set<string>();
  const seen = new Set<string>();
  const shared = new Set<string>();
  const items = new Map<string, CheckRow>();
  const selfRows = new Set<string>();
  let partSplit = false;
  const off = new Set(input.offRows ?? []);
  for (const r of input.rows) {
    if (seen.has(r.id)) {
      shared.add(r.id);
      continue;
    }
    seen.add(r.id);
    if (r.kind !== "item") continue;
    if (off.has(r.id)) disabled.add(r.id);
    items.set(r.id, r);
    const needs = input.needs(r.id);
    if (needs.length === 1) partSplit = true;
    const covers = input.covers(r.id);
    const takers: Record<PartKey, string[]> = { s: [], i: [] };
    for (const part of needs) {
      add(parts[part].source, r);
      const all = covers.filter((c) => c.parts.includes(part)).map((c) => c.pkg);
      const live = all.filter((p) => input.live(p));
      if (live.length < all.length) disabled.add(r.id);
      takers[part] = live;
      if (live.length === 0) {
        add(parts[part].gap, r);
        uncovered[part].push(r.id);
        uncovered.ids.push(`${r.id}|${part}`);
        continue;
      }
      add(parts[part].covered, r);
      if (live.every((p) => input.self(p))) {
        add(parts[part].selfOnly, r);
        selfRows.add(r.id);
      }
      const sentOut = live.filter((p) => !input.self(p));
      for (let k = 1; k < sentOut.length; k++) add(parts[part].competing, r);
      for (const p of live) {
        const b = (byPack[p] ??= { s: 0, i: 0, all: 0 });
        b[part]++;
      }
    }
    for (const p of new Set([...takers.s, ...takers.i])) byPack[p].all++;
    if (needs.length === 2 && takers.s.join() !== takers.i.join()) partSplit = true;
  }

  // What the files send, part by part.
  const fileScope: PackageChecks["fileScope"] = [];
  const firstFile = new Set<string>();
  for (const f of input.plan.files) {
    if (firstFile.has(f.pkg)) continue;
    firstFile.add(f.pkg);
    const scope = input.scopeOf(f.pkg);
    for (const id of f.rows) {
      const r = items.get(id);
      if (!r) continue;
      const cover = input.covers(id).find((c) => c.pkg === f.pkg);
      const taken = cover ? cover.parts : input.needs(id);
      if (cover && cover.parts.length < input.needs(id).length) partSplit = true;
      for (const part of taken) {
        if (!scope.includes(part)) fileScope.push({ row: id, pkg: f.pkg, part });
        add(parts[part].sent, r);
      }
    }
  }
  const missingTrades: string[] = [];
  const missingPkgs: string[] = [];
  const noParty: string[] = [];
  for (const p of Object.keys(byPack)) {
    if (byPack[p].all === 0 || input.self(p)) continue;
    if (!firstFile.has(p)) (input.tradeOf(p) ? missingTrades : missingPkgs).push(input.tradeOf(p) ?? p);
    else if (!(input.parties[p]?.length)) noParty.push(p);
  }
  for (const part of ["s", "i"] as PartKey[]) {
    const f = parts[part];
    figureDiff(f.covered, f.source, f.diff);
    // Each row sent once per taker beyond competition must match what is covered outside own work.
    const sentNet = emptyFigures();
    const coveredNet = emptyFigures();
    const sub = (a: Figures, b: Figures, out: Figures) => {
      out.count = a.count - b.count;
      for (const u of new Set([...Object.keys(a.qty), ...Object.keys(b.qty)])) out.qty[u] = (a.qty[u] ?? 0) - (b.qty[u] ?? 0);
    };
    sub(f.sent, f.competing, sentNet);
    sub(f.covered, f.selfOnly, coveredNet);
    figureDiff(sentNet, coveredNet, f.diff);
  }
  const anyDiff = (k: (key: string) => boolean) => (["s", "i"] as PartKey[]).some((p) => Object.keys(parts[p].diff).some(k));
  const countOk = !anyDiff((k) => k === "#") && missingTrades.length === 0 && missingPkgs.length === 0;
  const qtyOk = !anyDiff((k) => k !== "#");
  const failed = [...input.plan.failed];
  const sharedIds = [...shared];
  const reasons: PackReason[] = [];
  if (items.size === 0) reasons.push("empty");
  if (uncovered.ids.length) reasons.push("uncovered");
  if (!countOk) reasons.push("count_mismatch");
  if (!qtyOk) reasons.push("qty_mismatch");
  if (disabled.size) reasons.push("disabled");
  if (input.overlaps.length) reasons.push("overlap");
  if (input.scopeMismatch.length || fileScope.length) reasons.push("scope");
  if (input.requireParties && noParty.length) reasons.push("no_party");
  if (failed.length) reasons.push("name_failed");
  if (sharedIds.length) reasons.push("dup_id");
  return {
    split: true, parts, byPack, uncovered, overlaps: [...input.overlaps], scopeMismatch: [...input.scopeMismatch], fileScope,
    disabled: [...disabled], missingTrades, missingPkgs, noParty, sharedIds, failed, selfCount: selfRows.size,
    checks: { count: countOk, qty: qtyOk, ok: countOk && qtyOk && failed.length === 0 && sharedIds.length === 0 },
    reasons, canExport: reasons.length === 0, partSplit,
    warnings: { zoneAmbiguous: [...input.zoneAmbiguous], emptyPkgs: input.explicit.filter((p) => !byPack[p]?.all), hints: [...(input.hinted ?? [])] },
    unitLabels: unitLabels([...items.values()].map((r) => r.unit)),
  };
}

export function packageStatusText(c: PackageChecks, rowName: (id: string) => string, packageName: (id: string) => string): string {
  const names = (ids: readonly string[], f: (id: string) => string) => [...new Set(ids)].map(f).join(translate("، "));
  switch (c.reasons[0]) {
    case undefined: return translate("كل البنود موزعة ✓");
    case "empty": return translate("لا بنود في الجدول.");
    case "uncovered": return translate("{n} بنداً لا تأخذه أي حزمة.", { n: new Set(c.uncovered.ids.map((x) => x.split("|")[0])).size });
    case "count_mismatch": return c.missingPkgs.length || c.missingTrades.length
      ? translate("حزم لا تأخذ أي بند: {v}", { v: names([...c.missingPkgs, ...c.missingTrades.map((t) => `t:${t}`)], packageName) })
      : translate("عدد البنود في الحزم لا يساوي عدد بنود الجدول الأصلي.");
    case "qty_mismatch": {
      const diff: Record<string, number> = {};
      for (const p of ["s", "i"] as PartKey[]) for (const [u, d] of Object.entries(c.parts[p].diff)) if (u !== "#") diff[u] = d;
      return translate("مجموع الكميات في الحزم لا يساوي الجدول الأصلي: {v}", { v: diffText({ checks: { count: false, qty: false, ok: false, diff }, unitLabels: c.unitLabels }) });
    }
    case "disabled": return translate("{n} بنداً على حرف معطّلة.", { n: c.disabled.length });
    case "overlap": return translate("{v} يصل لمقاولَين معاً فيُسعّر مرتين.", { v: names(c.overlaps.map((o) => o.row), rowName) });
    case "scope": return translate("طبيعة بعض البنود لا تناسب الحزم التي تأخذها: {v}", { v: names([...c.scopeMismatch, ...c.fileScope].map((o) => o.row), rowName) });
    case "no_party": return translate("حزم بلا مقاول: {v}", { v: names(c.noParty, packageName) });
    case "name_failed": return translate("تعذّر تكوين اسم ملف للحزم: {v}", { v: names(c.failed, packageName) });
    case "dup_id": return translate("{v} مكرر في الملف. أخرج الملف وأعد قراءته.", { v: names(c.sharedIds, rowName) });
  }
}
