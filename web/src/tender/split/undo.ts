// Undo of the split screen's decisions. A snapshot holds only what the user decides on this screen;
// restoring one never takes back a package already exported or holding offers.
import type { Package } from "../coverage";
import { hasOffers } from "../packages";
import type { TenderDoc } from "../store";

export const UNDO_LIMIT = 50;

export interface Snapshot {
  assign: TenderDoc["assign"];
  headTrade: TenderDoc["headTrade"];
  ok: TenderDoc["ok"];
  pk: TenderDoc["pk"];
  packUser: TenderDoc["packUser"];
  headPack: TenderDoc["headPack"];
  dwg: TenderDoc["dwg"];
  send: string[] | undefined;
}

export interface History {
  past: Snapshot[];
  future: Snapshot[];
}

export const emptyHistory = (): History => ({ past: [], future: [] });

export function snapshot(d: TenderDoc): Snapshot {
  return { assign: d.assign, headTrade: d.headTrade, ok: d.ok, pk: d.pk, packUser: d.packUser, headPack: d.headPack, dwg: d.dwg, send: d.trades.send };
}

/** Before a change: the current state joins the past (the oldest dropped past the limit), the redo list empties. */
export function record(h: History, before: TenderDoc): History {
  const past = [...h.past, snapshot(before)];
  return { past: past.length > UNDO_LIMIT ? past.slice(past.length - UNDO_LIMIT) : past, future: [] };
}

const keeps = (d: TenderDoc, p: Package) => !!p.sent || hasOffers(d as never, p.id);

function apply(d: TenderDoc, s: Snapshot): TenderDoc {
  const current = (d.pk?.list ?? []) as unknown as Package[];
  const kept = current.filter((p) => keeps(d, p));
  let pk = s.pk;
  if (kept.length) {
    const byId = new Map(kept.map((p) => [p.id, p]));
    const list = ((s.pk?.list ?? []) as unknown as Package[]).map((p) => (byId.has(p.id) ? { ...p, code: byId.get(p.id)!.code } : p));
    for (const p of kept) if (!list.some((x) => x.id === p.id)) list.push(p);
    pk = { list: list as never, fallback: s.pk?.fallback ?? d.pk?.fallback ?? true };
  }
  const trades = { ...d.trades };
  if (s.send === undefined) delete trades.send;
  else trades.send = s.send;
  const out: TenderDoc = { ...d, assign: s.assign, headTrade: s.headTrade, trades };
  for (const k of ["ok", "packUser", "headPack", "dwg"] as const) {
    if (s[k] === undefined) delete out[k];
    else (out as Record<string, unknown>)[k] = s[k];
  }
  if (pk === undefined) delete out.pk;
  else out.pk = pk;
  return out;
}

export function undo(h: History, d: TenderDoc): { history: History; doc: TenderDoc } | null {
  const s = h.past[h.past.length - 1];
  if (!s) return null;
  return { history: { past: h.past.slice(0, -1), future: [...h.future, snapshot(d)] }, doc: apply(d, s) };
}

export function redo(h: History, d: TenderDoc): { history: History; doc: TenderDoc } | null {
  const s = h.future[h.future.length - 1];
  if (!s) return null;
  return { history: { past: [...h.past, snapshot(d)], future: h.future.slice(0, -1) }, doc: apply(d, s) };
}

/** Ctrl+Z / Cmd+Z undo, Ctrl+Y or Ctrl+Shift+Z redo; nothing while typing or with a dialog open. */
export function undoKey(e: { key: string; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; target: unknown }, dialogOpen: boolean): "undo" | "redo" | null {
  if (dialogOpen) return null;
  const t = e.target as { tagName?: string; isContentEditable?: boolean } | null;
  if (t && (["INPUT", "TEXTAREA", "SELECT"].includes(String(t.tagName).toUpperCase()) || t.isContentEditable)) return null;
  if (!(e.ctrlKey || e.metaKey)) return null;
  const k = e.key.toLowerCase();
  if (k === "z") return e.shiftKey ? "redo" : "undo";
  if (k === "y") return "redo";
  return null;
}

/** Trade changes between two assignments, as the learned trade map takes them. */
export function tradeChanges(before: TenderDoc["assign"], after: TenderDoc["assign"]): { id: string; from: string | null; to: string | null }[] {
  const ids = new Set([...Object.keys(before), ...Object.keys(after)]);
  const out: { id: string; from: string | null; to: string | null }[] = [];
  const tradeOf = (m: TenderDoc["assign"], id: string) => {
    const a = Object.prototype.hasOwnProperty.call(m, id) ? m[id] : undefined;
    return a && typeof a.trade === "string" && a.trade !== "" ? a.trade : null;
  };
  for (const id of ids) {
    const from = tradeOf(before, id);
    const to = tradeOf(after, id);
    if (from !== to) out.push({ id, from, to });
  }
  return out;
}
