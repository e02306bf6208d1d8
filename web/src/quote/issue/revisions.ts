// Revision snapshots of an issued quotation: what the client was sent, how two issues compare, and
// the decision an issue takes (first number, record of older data, same offer, or a new revision).

import type { QuoteModel } from "../model";
import { quoteNumber } from "../number";

export interface SnapshotLine {
  key: string;
  desc: string;
  unit: string;
  qty: number;
  price: number;
  total: number;
}

export interface Snapshot {
  rev: number;
  date: string;
  total: number;
  lines: SnapshotLine[];
  lang: "ar" | "en";
}

/** Two amounts are the same offer when they differ by less than half a cent. */
export function sameAmount(a: number, b: number): boolean {
  return Math.abs(a - b) < 0.005;
}

const asNumber = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export function lineKey(code: string, desc: string, unit: string): string {
  return `${code}|${desc}|${unit}`;
}

/** The snapshot of a quotation model: its rows in order and its grand total. */
export function snapshotOf(model: Pick<QuoteModel, "groups" | "totals">, rev: number, date: string, lang: "ar" | "en"): Snapshot {
  const lines = model.groups.flatMap((g) =>
    g.rows.map((r) => ({ key: lineKey(r.code, r.desc, r.unit), desc: r.desc, unit: r.unit, qty: asNumber(r.qty), price: asNumber(r.unitPrice), total: asNumber(r.total) })),
  );
  const total = asNumber(model.totals.find((t) => t.key === "total")?.value);
  return { rev, date, total, lines, lang };
}

export function sameSnapshot(a: Snapshot, b: Snapshot): boolean {
  if (!sameAmount(a.total, b.total) || a.lines.length !== b.lines.length) return false;
  return a.lines.every((l, i) => {
    const m = b.lines[i];
    return l.key === m.key && sameAmount(l.qty, m.qty) && sameAmount(l.price, m.price);
  });
}

/** Stored snapshots, read defensively: the project record is data from disk. */
export function storedSnapshots(v: unknown): Snapshot[] {
  if (!Array.isArray(v)) return [];
  const out: Snapshot[] = [];
  for (const s of v) {
    if (!s || typeof s !== "object") continue;
    const r = s as Record<string, unknown>;
    if (typeof r.rev !== "number" || !Number.isInteger(r.rev) || r.rev < 0) continue;
    const lines = Array.isArray(r.lines)
      ? r.lines
          .filter((l): l is Record<string, unknown> => !!l && typeof l === "object")
          .map((l) => ({
            key: String(l.key ?? ""),
            desc: String(l.desc ?? ""),
            unit: String(l.unit ?? ""),
            qty: asNumber(l.qty),
            price: asNumber(l.price),
            total: asNumber(l.total),
          }))
      : [];
    out.push({ rev: r.rev, date: typeof r.date === "string" ? r.date : "", total: asNumber(r.total), lines, lang: r.lang === "en" ? "en" : "ar" });
  }
  return out;
}

export type DiffKind = "changed" | "added" | "removed";

export interface LineDiff {
  kind: DiffKind;
  old?: SnapshotLine;
  new?: SnapshotLine;
}

/**
 * Differences from `older` to `newer`: each newer line takes the first unused older line of its key,
 * so repeated lines pair in order and a line that moved keeps its match.
 */
export function compareSnapshots(older: Snapshot, newer: Snapshot): LineDiff[] {
  const pool = new Map<string, { line: SnapshotLine; used: boolean }[]>();
  const olds = older.lines.map((line) => ({ line, used: false }));
  for (const o of olds) {
    const list = pool.get(o.line.key);
    if (list) list.push(o);
    else pool.set(o.line.key, [o]);
  }
  const out: LineDiff[] = [];
  for (const line of newer.lines) {
    const match = pool.get(line.key)?.find((o) => !o.used);
    if (!match) {
      out.push({ kind: "added", new: line });
      continue;
    }
    match.used = true;
    if (!sameAmount(match.line.qty, line.qty) || !sameAmount(match.line.price, line.price)) out.push({ kind: "changed", old: match.line, new: line });
  }
  for (const o of olds) if (!o.used) out.push({ kind: "removed", old: o.line });
  return out;
}

export interface RevisionRow {
  number: string;
  date: string;
  lines: number;
  total: number;
  /** The change of total against the previous snapshot; null for the first. */
  change: number | null;
}

export function revisionNumber(quoteNo: string, rev: number): string {
  return rev > 0 ? `${quoteNo}-R${rev}` : quoteNo;
}

export function revisionTable(quoteNo: string, snapshots: readonly Snapshot[]): RevisionRow[] {
  return snapshots.map((s, i) => ({
    number: revisionNumber(quoteNo, s.rev),
    date: s.date,
    lines: s.lines.length,
    total: s.total,
    change: i === 0 ? null : Math.round((s.total - snapshots[i - 1].total) * 100) / 100,
  }));
}

export interface IssueState {
  quoteNo?: unknown;
  quoteDate?: unknown;
  quoteRev?: unknown;
  quoteRevs?: unknown;
}

export type IssuePlan =
  /** First issue: the project's fields and the company's next counter. */
  | { kind: "first"; patch: { quoteNo: string; quoteDate: string; quoteRev: 0; quoteRevs: Snapshot[] }; nextQuoteNo: number }
  /** Issued before snapshots were kept: the current state becomes the current revision's snapshot. */
  | { kind: "record"; patch: { quoteRevs: Snapshot[] } }
  | { kind: "same" }
  | { kind: "changed"; number: string; nextNumber: string; oldTotal: number; newTotal: number; patch: { quoteRev: number; quoteDate: string; quoteRevs: Snapshot[] } };

function currentRev(v: unknown): number {
  return typeof v === "number" && Number.isInteger(v) && v > 0 ? v : 0;
}

/** A stored counter, or 1 when missing or unusable. */
export function storedCounter(v: unknown): number {
  return typeof v === "number" && Number.isFinite(v) && v >= 1 ? Math.floor(v) : 1;
}

/** The counter to store for a typed next number: a whole number of at least 1. */
export function nextNumberSetting(v: number): number {
  return Number.isFinite(v) ? Math.max(1, Math.floor(v)) : 1;
}

export interface IssueInput {
  project: IssueState;
  prefix: string;
  nextQuoteNo: unknown;
  today: Date;
  todayText: string;
  lang: "ar" | "en";
  /** The project's snapshot in a language, with the given revision and date. */
  snapshot: (lang: "ar" | "en", rev: number, date: string) => Snapshot;
}

/** What issuing does now; nothing is changed here. */
export function planIssue(input: IssueInput): IssuePlan {
  const p = input.project;
  const no = typeof p.quoteNo === "string" ? p.quoteNo : "";
  if (!no) {
    const counter = storedCounter(input.nextQuoteNo);
    return {
      kind: "first",
      patch: { quoteNo: quoteNumber(input.prefix, input.today, counter), quoteDate: input.todayText, quoteRev: 0, quoteRevs: [input.snapshot(input.lang, 0, input.todayText)] },
      nextQuoteNo: counter + 1,
    };
  }
  const rev = currentRev(p.quoteRev);
  const snaps = storedSnapshots(p.quoteRevs);
  const date = typeof p.quoteDate === "string" ? p.quoteDate : input.todayText;
  if (!snaps.length) return { kind: "record", patch: { quoteRevs: [input.snapshot(input.lang, rev, date)] } };
  const last = snaps[snaps.length - 1];
  const next = input.snapshot(input.lang, rev + 1, input.todayText);
  // The last issue is compared in its own language, or its descriptions would all differ.
  const now = last.lang === input.lang ? next : input.snapshot(last.lang, rev + 1, input.todayText);
  if (sameSnapshot(last, now)) return { kind: "same" };
  return {
    kind: "changed",
    number: revisionNumber(no, rev),
    nextNumber: revisionNumber(no, rev + 1),
    oldTotal: last.total,
    newTotal: next.total,
    patch: { quoteRev: rev + 1, quoteDate: input.todayText, quoteRevs: [...snaps, next] },
  };
}
