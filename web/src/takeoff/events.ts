// Measurements added from other screens (the AI take-off acceptance) and code definitions shared
// between drawings of a project. An open workspace with the key takes the records itself, so that
// its own copy stays the one saved; otherwise the sender writes the stored document.
import type { Api } from "../shell/api/types";
import { FLUSH_EVENT } from "../shell/projects";
import { parseDocument, type Meas, type Point } from "./document";

export const TAKEOFF_ADD_EVENT = "brs-takeoff-add";
export const TAKEOFF_FLUSH_EVENT = FLUSH_EVENT;

export interface TakeoffAddDetail {
  key: string;
  meas: Meas[];
  taken: boolean;
}

const aiKeyOf = (m: unknown) => (typeof m === "object" && m !== null ? (m as { aiKey?: unknown }).aiKey : undefined);

/** The records whose `aiKey` the list does not hold yet, appended. */
export function appendNew(list: readonly Meas[], incoming: readonly Meas[]): Meas[] {
  const seen = new Set(list.map(aiKeyOf).filter((k) => k !== undefined));
  const out = [...list];
  for (const m of incoming) {
    const k = aiKeyOf(m);
    if (k !== undefined && seen.has(k)) continue;
    if (k !== undefined) seen.add(k);
    out.push(m);
  }
  return out;
}

/** The workspace side: records for this key are taken (and the sender told so). */
export function listenTakeoffAdd(key: string, take: (incoming: Meas[]) => void, target: EventTarget = window): () => void {
  const on = (e: Event) => {
    const detail = (e as CustomEvent<TakeoffAddDetail>).detail;
    if (!detail || detail.key !== key || !Array.isArray(detail.meas)) return;
    detail.taken = true;
    take(detail.meas);
  };
  target.addEventListener(TAKEOFF_ADD_EVENT, on);
  return () => target.removeEventListener(TAKEOFF_ADD_EVENT, on);
}

/** The sender side: offers the records to an open workspace, else adds them to the stored document. */
export async function sendTakeoffAdd(
  store: Pick<Api["takeoffs"], "load" | "save">, key: string, meas: Meas[],
  opts: { target?: EventTarget; now?: number } = {},
): Promise<"workspace" | "stored"> {
  const detail: TakeoffAddDetail = { key, meas, taken: false };
  (opts.target ?? window).dispatchEvent(new CustomEvent(TAKEOFF_ADD_EVENT, { detail }));
  if (detail.taken) return "workspace";
  const stored = parseDocument(await store.load(key)) ?? {};
  const before = Array.isArray(stored.meas) ? (stored.meas as Meas[]) : [];
  const doc = { v: 1, scales: {}, ...stored, meas: appendNew(before, meas), saved_at: opts.now ?? Date.now() };
  await store.save(key, JSON.stringify(doc));
  return "stored";
}

/** Units of result rows, case and spaces ignored. */
const UNIT_KINDS = new Map<string, Meas["kind"]>([
  ...["م²", "م2", "m²", "m2"].map((u) => [u, "area"] as const),
  ...["م.ط", "مط", "م.ط.", "ml", "lm", "m"].map((u) => [u, "length"] as const),
  ...["عدد", "نقطة", "قطعة", "طقم", "مجموعة", "وحدة", "nr", "no", "pcs", "each"].map((u) => [u, "count"] as const),
]);

export function kindOfUnit(unit: unknown): Meas["kind"] | null {
  if (typeof unit !== "string") return null;
  return UNIT_KINDS.get(unit.replace(/\s+/g, "").toLowerCase()) ?? null;
}

/** One position of a result row, in fractions of the page. */
export interface ResultShape {
  pt?: Point;
  box?: [number, number, number, number];
  poly?: Point[];
  line?: Point[];
  page?: number;
}

export interface ResultRow {
  aiKey: string;
  name: string;
  unit: string;
  qty?: number;
  page?: number;
  division?: string;
  shapes?: ResultShape[];
}

export interface PageSize {
  width: number;
  height: number;
}

export const NAME_LIMIT_AI = 80;
export const PALETTE = ["#d97706", "#2563eb", "#16a34a", "#dc2626", "#7c3aed", "#0891b2", "#db2777", "#4d7c0f"];

const isPoint = (p: unknown): p is Point => Array.isArray(p) && p.length >= 2 && Number.isFinite(p[0]) && Number.isFinite(p[1]);

/** Result rows as measurement records; rows of an unknown unit and those already held are skipped. */
export function resultsToMeas(
  rows: readonly ResultRow[], pageSize: (page: number) => PageSize | null, held: readonly Meas[], now: number,
): Meas[] {
  const seen = new Set(held.map(aiKeyOf).filter((k) => k !== undefined));
  const out: Meas[] = [];
  let serial = 0;
  for (const row of rows) {
    const kind = kindOfUnit(row?.unit);
    if (!kind || typeof row.aiKey !== "string" || seen.has(row.aiKey)) continue;
    seen.add(row.aiKey);
    const m: Meas = {
      id: `m${now.toString(36)}ai${serial}`,
      name: String(row.name ?? "").slice(0, NAME_LIMIT_AI),
      kind,
      color: PALETTE[(held.length + out.length) % PALETTE.length],
      named: "ai",
      pending: true,
      aiKey: row.aiKey,
    };
    serial++;
    if (typeof row.qty === "number" && Number.isFinite(row.qty)) m.aiQty = row.qty;
    if (typeof row.division === "string") m.division = row.division;
    const hits: unknown[] = [];
    const areas: unknown[] = [];
    const lines: unknown[] = [];
    for (const s of Array.isArray(row.shapes) ? row.shapes : []) {
      const page = typeof s.page === "number" ? s.page : typeof row.page === "number" ? row.page : 1;
      const size = pageSize(page);
      if (!size) continue;
      const at = (p: Point): Point => [p[0] * size.width, p[1] * size.height];
      const box = Array.isArray(s.box) && s.box.length === 4 && s.box.every(Number.isFinite) ? s.box : null;
      const poly = Array.isArray(s.poly) ? s.poly.filter(isPoint).map(at) : [];
      const line = Array.isArray(s.line) ? s.line.filter(isPoint).map(at) : [];
      if (kind === "count") {
        const c = isPoint(s.pt) ? at(s.pt) : box ? at([(box[0] + box[2]) / 2, (box[1] + box[3]) / 2]) : null;
        if (!c) continue;
        const r = Math.min(size.width, size.height) / 150;
        hits.push({ page, cx: c[0], cy: c[1], box: [c[0] - r, c[1] - r, c[0] + r, c[1] + r] });
      } else if (kind === "area") {
        if (poly.length >= 3) areas.push({ page, poly });
        else if (box) {
          const [x0, y0] = at([box[0], box[1]]);
          const [x1, y1] = at([box[2], box[3]]);
          areas.push({ page, poly: [[x0, y0], [x1, y0], [x1, y1], [x0, y1]] });
        }
      } else if (line.length >= 2) lines.push({ page, pts: line });
      else if (poly.length >= 2) lines.push({ page, pts: [...poly, poly[0]!] });
    }
    if (kind === "count") m.hits = hits;
    if (kind === "area") m.areas = areas;
    if (kind === "length") m.lines = lines;
    out.push(m);
  }
  return out;
}

export interface CodeDefinition {
  desc?: string;
  color?: string;
  mk?: string;
  mks?: string;
}

/** A code's definition changed in another drawing: every item with that code takes it. */
export function applyCodeDefinition(list: readonly Meas[], code: string, def: CodeDefinition): { meas: Meas[]; changed: number } {
  const want = code.trim().toLowerCase();
  let changed = 0;
  const meas = list.map((m) => {
    if (typeof m.code !== "string" || m.code.trim().toLowerCase() !== want || want === "") return m;
    const next: Meas = { ...m };
    for (const k of ["desc", "color", "mk", "mks"] as const) if (def[k] !== undefined) next[k] = def[k];
    if (JSON.stringify(next) === JSON.stringify(m)) return m;
    changed++;
    return next;
  });
  return { meas, changed };
}
