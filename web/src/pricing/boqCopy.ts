// A new project from an existing one: its default name and the three ways of copying.

import { emptyRates, type Line, type Project } from "./model";
import { tr, type Translate } from "./external";

export const COPY_SUFFIX = " - نسخة";

export type CopyMode = "all" | "prices" | "qty";

const SUFFIX_TAIL = new RegExp(`${COPY_SUFFIX.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}(?: \\d+)?$`);

/** The old name without a previous copy suffix, then the suffix; " 2", " 3", … while taken. */
export function copyName(name: string, taken: Iterable<string>): string {
  const used = new Set([...taken].map((n) => n.trim()));
  const base = name.trim().replace(SUFFIX_TAIL, "").trim();
  const first = base + COPY_SUFFIX;
  if (!used.has(first)) return first;
  for (let n = 2; ; n++) if (!used.has(`${first} ${n}`)) return `${first} ${n}`;
}

/** The ways offered: all three when the project has lines other than suggested ones. */
export function copyModes(project: Pick<Project, "lines">): CopyMode[] {
  return (project.lines ?? []).some((l) => !l.suggested) ? ["all", "prices", "qty"] : [];
}

/** Whether "same client" starts switched on. */
export function keepClientByDefault(mode: CopyMode): boolean {
  return mode === "all";
}

export interface CopyChoice {
  mode: CopyMode;
  name: string;
  keepClient: boolean;
}

// Fields that tie a line to the source project's drawings and questions.
const DROPPED = ["srcKey", "orphan", "qtyQuery", "tkItem"] as const;
const QTY_BUILD_UP = ["breakdown", "qtySource", "tkGroup", "tkName", "tkCode", "tkPlace"] as const;
const PRICING = ["rateSources", "fullPrice", "materialCalc", "laborCalc", "marketRef", "libMatch"] as const;

function copyLine(line: Line, mode: CopyMode, id: string): Line {
  const next: Line = { ...line, id, rates: { ...emptyRates(), ...line.rates } };
  if (line.rateSources) next.rateSources = { ...line.rateSources };
  if (line.extra) next.extra = { ...line.extra };
  for (const k of DROPPED) delete next[k];
  if (mode === "prices") {
    next.qty = 0;
    next.qtyPending = true;
    for (const k of QTY_BUILD_UP) delete next[k];
  }
  if (mode === "qty") {
    next.rates = emptyRates();
    for (const k of PRICING) delete next[k];
  }
  return next;
}

/** The copy, ready to be added; drawings are never copied. */
export function copyProject(
  source: Project,
  choice: CopyChoice,
  newId: () => string = () => crypto.randomUUID(),
  now: Date = new Date(),
  t: Translate = tr,
): Project {
  const mode = choice.mode;
  const p: Project = {
    id: newId(),
    name: choice.name.trim(),
    city: source.city,
    status: "draft",
    builtUpArea: mode === "prices" ? 0 : source.builtUpArea,
    kind: source.kind,
    overheadPct: source.overheadPct ?? null,
    contingencyPct: source.contingencyPct ?? null,
    profitPct: source.profitPct ?? null,
    notes: t("نُسخ من مشروع «{name}»", { name: source.name }),
    createdAt: now.toISOString(),
    lines: (source.lines ?? []).map((l) => copyLine(l, mode, newId())),
  };
  if (choice.keepClient && source.clientId) p.clientId = source.clientId;
  if (source.payments !== undefined) p.payments = structuredClone(source.payments);
  if (source.divisionOrder) p.divisionOrder = [...source.divisionOrder];
  if (source.qtyCols) p.qtyCols = structuredClone(source.qtyCols);
  if (source.priceCols) p.priceCols = structuredClone(source.priceCols);
  if (mode === "prices") p.qtyStage = { status: "draft", version: 0 };
  else if (source.qtyStage) {
    const stage = structuredClone(source.qtyStage);
    delete stage.lastDiff;
    p.qtyStage = stage;
  }
  return p;
}
