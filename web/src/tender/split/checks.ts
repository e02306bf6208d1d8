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
export function noPartyText(c: ExportChecks, sending: number): string | null {
  if (c.noParty.length === 0) return null;
  if (c.noParty.length === sending) return translate("لم تختر مقاولاً بعد. الملفات تخرج بلا اسم مقاول.");
  return translate("بلا مقاول: {n} من {m}. ملفاتها تخرج بلا اسم مقاول.", { n: c.noParty.length, m: sending });
}
