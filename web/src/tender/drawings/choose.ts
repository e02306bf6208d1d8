// Which drawings each package needs, what the user added or removed, and the copies an export makes
// of them into each package's folder, within the export's name and path rules.
import { checkRelPath, safeName } from "../names";
import { FURTHER_KIND, type Classification, type Discipline, type Kind } from "./classify";

export interface TradeNeeds {
  own: Discipline[];
  also: [Discipline, Kind[]][];
  anySite?: boolean;
}

const A = (kinds: Kind[]): [Discipline, Kind[]] => ["arch", kinds];
const F = FURTHER_KIND;
const NEEDS: Record<string, TradeNeeds> = {
  gen: { own: [], also: [] },
  ps: { own: [], also: [] },
  demo: { own: [], also: [A(["plan", "site"])], anySite: true },
  earth: { own: ["civil"], also: [["struct", ["plan"]]], anySite: true },
  pile: { own: ["struct"], also: [["civil", ["plan"]]], anySite: true },
  conc: { own: ["struct"], also: [] },
  mason: { own: ["struct"], also: [A(["plan", "section", "elevation"])] },
  steel: { own: ["struct"], also: [A(["section", "elevation", "detail"])] },
  wpf: { own: [], also: [A(["plan", "section", "detail"])] },
  fstop: { own: ["fire"], also: [A(["plan", "detail"])] },
  join: { own: [], also: [A(["plan", F, "detail", "elevation"])] },
  metdoor: { own: [], also: [A(["plan", "schedule", "detail"])] },
  alu: { own: [], also: [A(["plan", "elevation", "section", F, "detail"])] },
  facade: { own: [], also: [A(["elevation", "section", "detail"])] },
  plast: { own: [], also: [A(["plan", "section", "elevation"])] },
  gyp: { own: [], also: [A(["ceiling", "plan", "section", "detail"])] },
  tile: { own: [], also: [A(["plan", F, "detail"])] },
  floor: { own: [], also: [A(["plan", "schedule", "detail"])] },
  paint: { own: [], also: [A(["plan", "ceiling", "elevation", F])] },
  spec: { own: [], also: [A(["plan", "detail"])] },
  furn: { own: [], also: [A(["plan", "elevation", "detail"])] },
  special: { own: ["struct"], also: [A(["plan", "section"])] },
  lift: { own: [], also: [A(["plan", "section"])] },
  fire: { own: ["fire"], also: [A(["plan", "ceiling"])] },
  plumb: { own: ["plumb"], also: [A(["plan", "ceiling"])] },
  hvac: { own: ["mech"], also: [A(["plan", "ceiling", "section"])] },
  elec: { own: ["elec"], also: [A(["plan", "ceiling"])] },
  elv: { own: ["elv"], also: [A(["plan", "ceiling"])] },
  land: { own: ["land"], also: [["civil", ["plan", "site"]]], anySite: true },
  infra: { own: ["civil"], also: [["land", ["plan", "site"]]], anySite: true },
};
const GROUPS: Record<string, TradeNeeds> = {
  structural: { own: ["struct"], also: [] },
  architectural: { own: [], also: [A(["plan", "section", "elevation", "detail", "schedule"])] },
  finishes: { own: [], also: [A(["plan", "ceiling", F, "detail"])] },
  electrical: { own: ["elec", "elv"], also: [A(["plan", "ceiling"])] },
  mechanical: { own: ["mech", "plumb", "fire"], also: [A(["plan", "ceiling"])] },
  site: { own: ["land", "civil"], also: [], anySite: true },
  design: { own: [], also: [] },
};

export interface TradeRef {
  id: string;
  div?: string;
}

const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);
export function needsOf(t: TradeRef): TradeNeeds {
  if (own(NEEDS, t.id)) return NEEDS[t.id];
  if (t.div && own(GROUPS, t.div)) return GROUPS[t.div];
  return { own: [], also: [] };
}

/** Whether the trade needs the drawing; never for one under review or of unknown discipline. */
export function needs(t: TradeRef, c: Classification): boolean {
  if (c.review || c.discipline === "unknown") return false;
  const n = needsOf(t);
  if (n.own.includes(c.discipline)) return true;
  if (n.anySite && c.kind === "site") return true;
  return n.also.some(([d, kinds]) => d === c.discipline && kinds.includes(c.kind));
}

export interface DrawingEntry {
  key: string;
  name: string;
  rel?: string;
  size?: number;
  cls: Classification;
}

export interface AuxEntry {
  key: string;
  name: string;
  rel?: string;
  size?: number;
  dir: string;
}

export interface PackRef {
  id: string;
  trades: string[];
}

/** The drawings a package needs; fire and low-current drawings nobody owns go to the nearest services. */
export function packageDrawings(p: PackRef, trades: ReadonlyMap<string, TradeRef>, drawings: readonly DrawingEntry[], all: readonly PackRef[]): string[] {
  const refs = (x: PackRef) => x.trades.map((t) => trades.get(t) ?? { id: t });
  const owns = (x: PackRef, d: Discipline) => refs(x).some((t) => needsOf(t).own.includes(d));
  const out: string[] = [];
  for (const dw of drawings) {
    const c = dw.cls;
    if (c.review || c.discipline === "unknown") continue;
    let take = refs(p).some((t) => needs(t, c));
    if (!take && c.discipline === "fire" && !all.some((x) => owns(x, "fire"))) take = owns(p, "plumb") || owns(p, "mech");
    if (!take && c.discipline === "elv" && !all.some((x) => owns(x, "elv"))) take = owns(p, "elec");
    if (take) out.push(dw.key);
  }
  return out;
}

// ---- The user's choices ----

/** As the tender keeps them: `off` entries are the package id and the drawing key joined by "|". */
export interface DrawingChoices {
  pick: Record<string, unknown>;
  off: string[];
  ok: Record<string, unknown>;
}

export const emptyChoices = (): DrawingChoices => ({ pick: Object.create(null), off: [], ok: Object.create(null) });
const offKey = (pkg: string, key: string) => `${pkg}|${key}`;
const picksOf = (c: DrawingChoices, pkg: string): string[] =>
  own(c.pick, pkg) && Array.isArray(c.pick[pkg]) ? (c.pick[pkg] as unknown[]).filter((k): k is string => typeof k === "string") : [];

/** The automatic set plus the package's picks minus its removals, in the drawings' order. */
export function selectedDrawings(c: DrawingChoices, pkg: string, auto: readonly string[], drawings: readonly { key: string }[]): string[] {
  const chosen = new Set([...auto, ...picksOf(c, pkg)]);
  const off = new Set(c.off.filter((o) => o.startsWith(`${pkg}|`)).map((o) => o.slice(pkg.length + 1)));
  return drawings.map((d) => d.key).filter((k) => chosen.has(k) && !off.has(k));
}

export function toggleDrawing(c: DrawingChoices, pkg: string, key: string, auto: boolean, on: boolean): DrawingChoices {
  const picks = picksOf(c, pkg).filter((k) => k !== key);
  const off = c.off.filter((o) => o !== offKey(pkg, key));
  if (on && !auto) picks.push(key);
  if (!on && auto) off.push(offKey(pkg, key));
  const pick = Object.assign(Object.create(null), c.pick) as Record<string, unknown>;
  if (picks.length) pick[pkg] = picks;
  else delete pick[pkg];
  return { ...c, pick, off };
}

export function confirmDrawings(c: DrawingChoices, keys: readonly string[]): DrawingChoices {
  const ok = Object.assign(Object.create(null), c.ok) as Record<string, unknown>;
  for (const k of keys) ok[k] = true;
  return { ...c, ok };
}

/** Choices for files no longer in the folder are dropped. */
export function dropMissing(c: DrawingChoices, present: ReadonlySet<string>): DrawingChoices {
  const pick = Object.create(null) as Record<string, unknown>;
  for (const pkg of Object.keys(c.pick)) {
    const kept = picksOf(c, pkg).filter((k) => present.has(k));
    if (kept.length) pick[pkg] = kept;
  }
  const ok = Object.create(null) as Record<string, unknown>;
  for (const k of Object.keys(c.ok)) if (present.has(k)) ok[k] = c.ok[k];
  const off = c.off.filter((o) => {
    const at = o.indexOf("|");
    return at > 0 && present.has(o.slice(at + 1));
  });
  return { pick, off, ok };
}

// ---- Copies ----

export const DRAWINGS_FOLDER = "المخططات";
export const COPY_MAX_BYTES = 50 * 1024 * 1024;

export interface PackagePlan {
  pkg: string;
  /** The relative paths of the package's files; the folder is their first segment. */
  files: readonly string[];
}

export interface Copy {
  rel: string;
  key: string;
  pkg: string;
  size?: number;
  aux?: boolean;
}

export interface CopyPlan {
  copies: Copy[];
  tooBig: { key: string; pkg: string }[];
  failed: { key: string; pkg: string }[];
  bytes: number;
  unknownSize: number;
}

const dirOf = (x: { rel?: string; key: string }) => (x.rel ?? x.key).replace(/\\/g, "/").split("/").slice(0, -1).join("/");

export function planCopies(
  plans: readonly PackagePlan[], drawings: readonly DrawingEntry[], aux: readonly AuxEntry[],
  selection: (pkg: string) => readonly string[], opts: { folder?: string; budget: number },
): CopyPlan {
  const sub = opts.folder ?? DRAWINGS_FOLDER;
  const out: CopyPlan = { copies: [], tooBig: [], failed: [], bytes: 0, unknownSize: 0 };
  const order = new Map(drawings.map((d, i) => [d.key, i]));
  const byKey = new Map(drawings.map((d) => [d.key, d]));
  const seen = new Set<string>();
  const ranked: { copy: Copy; d: number; p: number; a: number }[] = [];
  plans.forEach((plan, pi) => {
    if (seen.has(plan.pkg)) return;
    seen.add(plan.pkg);
    const folder = plan.files[0]?.replace(/\\/g, "/").split("/")[0];
    if (!folder) return;
    const used = new Set(plan.files.map((f) => f.toLowerCase()));
    const copied = new Set<string>();
    const add = (f: { key: string; name: string; size?: number }, aux: boolean, d: number, a: number) => {
      if (copied.has(f.key)) return;
      copied.add(f.key);
      if (typeof f.size === "number" && f.size > COPY_MAX_BYTES) {
        out.tooBig.push({ key: f.key, pkg: plan.pkg });
        return;
      }
      const rel = copyName(folder, sub, f.name, opts.budget, used);
      if (rel === null) {
        out.failed.push({ key: f.key, pkg: plan.pkg });
        return;
      }
      used.add(rel.toLowerCase());
      ranked.push({ copy: { rel, key: f.key, pkg: plan.pkg, ...(typeof f.size === "number" ? { size: f.size } : {}), ...(aux ? { aux: true } : {}) }, d, p: pi, a });
      if (typeof f.size === "number") out.bytes += f.size;
      else out.unknownSize++;
    };
    const keys = [...selection(plan.pkg)].filter((k) => byKey.has(k)).sort((a, b) => order.get(a)! - order.get(b)!);
    for (const k of keys) {
      const dw = byKey.get(k)!;
      const d = order.get(k)!;
      add(dw, false, d, 0);
      if (/\.(dwg|dxf)$/i.test(dw.name)) aux.filter((x) => x.dir === dirOf(dw)).forEach((x, i) => add(x, true, d, i + 1));
    }
  });
  ranked.sort((x, y) => x.d - y.d || x.p - y.p || x.a - y.a);
  out.copies = ranked.map((r) => r.copy);
  return out;
}

function copyName(folder: string, sub: string, name: string, budget: number, used: ReadonlySet<string>): string | null {
  const m = /\.([A-Za-z0-9]{1,5})$/.exec(name);
  const ext = m ? `.${m[1]}` : "";
  const stem = m ? name.slice(0, -m[0].length) : name;
  const room = Math.min(100, budget - folder.length - sub.length - 2);
  for (let n = 1; n <= 99; n++) {
    const suffix = n === 1 ? "" : ` (${n})`;
    const avail = room - ext.length - suffix.length;
    if (avail < 4) return null;
    const safe = safeName(stem, avail);
    const rel = `${folder}/${sub}/${safe}${suffix}${ext}`;
    if (checkRelPath(rel)) return null;
    if (!used.has(rel.toLowerCase())) return rel;
  }
  return null;
}
