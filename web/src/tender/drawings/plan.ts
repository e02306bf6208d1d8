// The drawings of an export: per package file folder the chosen drawings, planned as copies, and
// the copies' bytes read from the tender folder only when the export writes them.
import type { FileEntry } from "../../shell/api/types";
import { translate } from "../../i18n";
import { emptyChoices, packageDrawings, planCopies, selectedDrawings, type CopyPlan, type DrawingChoices, type PackRef, type TradeRef } from "./choose";
import type { FolderDrawings } from "./folder";

export const COPY_BUDGET = 160;

export function choicesOf(dwg: unknown): DrawingChoices {
  if (typeof dwg !== "object" || dwg === null) return emptyChoices();
  const d = dwg as Partial<DrawingChoices>;
  return {
    pick: typeof d.pick === "object" && d.pick !== null ? d.pick : Object.create(null),
    off: Array.isArray(d.off) ? d.off.filter((x): x is string => typeof x === "string") : [],
    ok: typeof d.ok === "object" && d.ok !== null ? d.ok : Object.create(null),
  };
}

export interface DrawingSets {
  /** Package id → the drawing keys suggested for it. */
  auto: Map<string, string[]>;
  /** Package id → the keys chosen in the end. */
  chosen: Map<string, string[]>;
}

export function drawingSets(folder: FolderDrawings, packs: readonly PackRef[], trades: ReadonlyMap<string, TradeRef>, choices: DrawingChoices): DrawingSets {
  const auto = new Map<string, string[]>();
  const chosen = new Map<string, string[]>();
  for (const p of packs) {
    const a = packageDrawings(p, trades, folder.drawings, packs);
    auto.set(p.id, a);
    chosen.set(p.id, selectedDrawings(choices, p.id, a, folder.drawings));
  }
  return { auto, chosen };
}

export function exportCopies(folder: FolderDrawings, plans: readonly { pkg: string; rel: string }[], sets: DrawingSets): CopyPlan {
  const byPkg = new Map<string, string[]>();
  for (const f of plans) byPkg.set(f.pkg, [...(byPkg.get(f.pkg) ?? []), f.rel]);
  return planCopies([...byPkg].map(([pkg, files]) => ({ pkg, files })), folder.drawings, folder.aux, (pkg) => sets.chosen.get(pkg) ?? [], { budget: COPY_BUDGET });
}

/** The copies with their bytes; files that cannot be read are left out and named. */
export async function readCopies(plan: CopyPlan, folder: FolderDrawings, read: (e: FileEntry) => Promise<Uint8Array>): Promise<{ files: { rel: string; bytes: Uint8Array }[]; unreadable: string[] }> {
  const entries = new Map<string, FileEntry>([...folder.drawings, ...folder.aux].map((d) => [d.key, d.entry]));
  const files: { rel: string; bytes: Uint8Array }[] = [];
  const unreadable: string[] = [];
  const cache = new Map<string, Uint8Array | null>();
  for (const c of plan.copies) {
    let bytes = cache.get(c.key);
    if (bytes === undefined) {
      const e = entries.get(c.key);
      bytes = e ? await read(e).catch(() => null) : null;
      cache.set(c.key, bytes);
    }
    if (bytes) files.push({ rel: c.rel, bytes });
    else if (!unreadable.includes(c.key)) unreadable.push(c.key);
  }
  return { files, unreadable };
}

const nameOf = (key: string) => key.split("/").pop() ?? key;

/** The notices of drawings not copied, names joined with "، ". */
export function notCopiedText(plan: CopyPlan, unreadable: readonly string[]): string[] {
  const join = (keys: string[]) => [...new Set(keys)].map(nameOf).join("، ");
  const out: string[] = [];
  if (plan.tooBig.length) out.push(translate("لا تُنسخ لكبرها (أكثر من ٥٠ ميغابايت): {v}", { v: join(plan.tooBig.map((x) => x.key)) }));
  if (unreadable.length) out.push(translate("تعذّرت قراءة هذه اللوحات فلم تُنسخ: {v}", { v: join([...unreadable]) }));
  if (plan.failed.length) out.push(translate("لا تُنسخ لأن مسار مجلدها طويل جداً: {v}", { v: join(plan.failed.map((x) => x.key)) }));
  return out;
}

/** "نسختان", "{n} نسخة", their size in MB with one decimal, "+" when some sizes are unknown. */
export function totalsText(plan: CopyPlan): string {
  const n = plan.copies.length;
  const count = n === 1 ? translate("نسخة واحدة") : n === 2 ? translate("نسختان") : translate("{n} نسخة", { n });
  const mb = plan.bytes / 1048576;
  const size = mb < 0.1 ? translate("أقل من 0.1 ميغابايت") : translate("{v} ميغابايت", { v: mb.toFixed(1) });
  return `${count} · ${size}${plan.unknownSize ? "+" : ""}`;
}
