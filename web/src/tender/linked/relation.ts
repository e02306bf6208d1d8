// How the bill files of a folder relate: versions of one bill (the newest is taken), parts of one
// tender (all are taken), or something only the user can tell.
import { hashId, normCode, normText } from "../bill";
import { revisionOf } from "./revision";

export interface FolderFile {
  key: string;
  name: string;
  size?: number;
  mtime?: number;
}

/** 16 hex digits over the sorted lines "key|size|mtime" of the bill files. */
export function folderSignature(files: readonly FolderFile[]): string {
  return hashId(files.map((f) => [f.key, f.size ?? "", f.mtime ?? ""].join("|")).sort().join("\n"));
}

/** The two running hashes over the bytes, then the length, in hexadecimal. */
export function contentSignature(bytes: Uint8Array): string {
  let a = 2166136261;
  let b = 1523705862;
  for (let i = 0; i < bytes.length; i++) {
    const c = bytes[i];
    a = Math.imul(a ^ c, 16777619) >>> 0;
    b = (Math.imul(b ^ c, 16777619) ^ (b >>> 15)) >>> 0;
  }
  return a.toString(16).padStart(8, "0") + b.toString(16).padStart(8, "0") + bytes.length.toString(16);
}

export const UNREADABLE = "x";

export function partsSignature(sigs: ReadonlyMap<string, string>): string {
  return hashId([...sigs].map(([k, s]) => `${k}|${s}`).sort().join("\n"));
}

export interface BookRows {
  kind: string;
  code: string;
  text: string;
  qty: number | string | null;
}

/** The item keys of a read bill, and each key's quantity as text. */
export function bookKeys(rows: readonly BookRows[]): { keys: Set<string>; qty: Map<string, string> } {
  const keys = new Set<string>();
  const qty = new Map<string, string>();
  for (const r of rows) {
    if (r.kind !== "item") continue;
    const k = `${normCode(r.code)}|${normText(r.text)}`;
    keys.add(k);
    if (!qty.has(k)) qty.set(k, r.qty === null ? "" : String(r.qty));
  }
  return { keys, qty };
}

export interface ReadBill extends FolderFile {
  keys: ReadonlySet<string>;
  qty: ReadonlyMap<string, string>;
}

export type Relation = "single" | "revisions" | "parts" | "mixed" | "manual" | "unsure";
export type Why = "overlap" | "folders" | "quantities" | "newest" | "unread-newer";
export type SkipReason = "empty" | "older" | "not-chosen" | "unread";

export interface Skipped {
  key: string;
  name: string;
  reason: SkipReason;
  newer?: string;
}

export interface RelationResult {
  relation: Relation;
  used: string[];
  skipped: Skipped[];
  why?: Why;
  byTime?: boolean;
}

const dirOf = (key: string) => key.replace(/\\/g, "/").split("/").slice(0, -1).join("/");

function overlap(a: ReadBill, b: ReadBill): number {
  const [small, big] = a.keys.size <= b.keys.size ? [a, b] : [b, a];
  if (small.keys.size === 0) return 0;
  let common = 0;
  for (const k of small.keys) if (big.keys.has(k)) common++;
  return common / small.keys.size;
}

function quantitiesAgree(a: ReadBill, b: ReadBill): boolean {
  let common = 0;
  let same = 0;
  for (const k of a.keys) {
    if (!b.keys.has(k)) continue;
    common++;
    if (a.qty.get(k) === b.qty.get(k)) same++;
  }
  return common === 0 || same / common >= 0.5;
}

/** Decides which files to use; `unread` are bill files that could not be read now. */
export function relate(files: readonly ReadBill[], unread: readonly FolderFile[] = [], choice?: readonly string[]): RelationResult {
  if (choice) {
    const chosen = new Set(choice);
    return {
      relation: "manual",
      used: files.filter((f) => chosen.has(f.key)).map((f) => f.key),
      skipped: files.filter((f) => !chosen.has(f.key)).map((f) => ({ key: f.key, name: f.name, reason: "not-chosen" as const })),
    };
  }
  const skipped: Skipped[] = [];
  const live = files.filter((f) => {
    if (f.keys.size > 0) return true;
    skipped.push({ key: f.key, name: f.name, reason: "empty" });
    return false;
  });
  const unsure = (why: Why): RelationResult => ({ relation: "unsure", used: [], skipped, why });
  if (live.length === 0) return { relation: "single", used: [], skipped };

  // Files sharing half their items are versions of one bill.
  const group = live.map((_, i) => i);
  const root = (i: number): number => (group[i] === i ? i : (group[i] = root(group[i])));
  for (let i = 0; i < live.length; i++) {
    for (let j = i + 1; j < live.length; j++) {
      const o = overlap(live[i], live[j]);
      if (o >= 0.5) group[root(i)] = root(j);
      else if (o > 0.2) return unsure("overlap");
    }
  }
  const groups = new Map<number, ReadBill[]>();
  live.forEach((f, i) => groups.set(root(i), [...(groups.get(root(i)) ?? []), f]));

  const used: string[] = [];
  let byTime = false;
  let versions = false;
  for (const g of groups.values()) {
    if (g.length === 1) {
      used.push(g[0].key);
      continue;
    }
    versions = true;
    if (new Set(g.map((f) => dirOf(f.key))).size > 1) return unsure("folders");
    for (let i = 0; i < g.length; i++) for (let j = i + 1; j < g.length; j++) if (!quantitiesAgree(g[i], g[j])) return unsure("quantities");
    const revs = g.map((f) => revisionOf(f.name));
    const top = Math.max(...revs.map((r) => r ?? -1));
    let cands = top >= 0 ? g.filter((_, i) => revs[i] === top) : g;
    if (cands.length > 1) {
      const times = cands.map((f) => f.mtime);
      if (times.some((t) => typeof t !== "number")) return unsure("newest");
      const latest = Math.max(...(times as number[]));
      const at = cands.filter((f) => f.mtime === latest);
      if (at.length !== 1) return unsure("newest");
      cands = at;
      byTime = true;
    }
    const newest = cands[0];
    used.push(newest.key);
    for (const f of g) if (f !== newest) skipped.push({ key: f.key, name: f.name, reason: "older", newer: newest.name });
  }
  // A newer version that could not be read must not be passed over silently.
  const usedRevs = used.map((k) => revisionOf(live.find((f) => f.key === k)!.name) ?? -1);
  const best = Math.max(...usedRevs);
  if (unread.some((f) => (revisionOf(f.name) ?? -1) > best && revisionOf(f.name) !== null)) return unsure("unread-newer");
  for (const f of unread) skipped.push({ key: f.key, name: f.name, reason: "unread" });

  const order = new Map(live.map((f, i) => [f.key, i]));
  used.sort((a, b) => order.get(a)! - order.get(b)!);
  const relation: Relation = groups.size === 1 && versions ? "revisions" : live.length === 1 ? "single" : versions ? "mixed" : "parts";
  return { relation, used, skipped, ...(byTime ? { byTime } : {}) };
}
