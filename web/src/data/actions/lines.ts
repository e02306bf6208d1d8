// Actions on projects and their bill lines.

import { type CompanyDb, type Line, newId, type Project, type QtyStage, type Settings } from "../model";
import { change } from "../store";
import { editProject, hasOwn, isDataImage, mapLines, onProject, projectIndex, replaceProject, selected, upsert, without, withKey } from "./common";
import { acceptMarketPrices, learnAliases } from "./learning";

// Older versions kept the quantities-first choice under another flag or in a local preference.
const OLDER_FLAG = "qtyFirst";
const SPLIT_PREFERENCE = "brs-split-pricing";

/** Whether new projects start with a quantity stage (the quantities-first switch of the settings). */
export function splitPricingOn(settings: Settings): boolean {
  if (typeof settings.splitPricing === "boolean") return settings.splitPricing;
  if ((settings as Record<string, unknown>)[OLDER_FLAG] === true) return true;
  try {
    return typeof localStorage !== "undefined" && localStorage.getItem(SPLIT_PREFERENCE) === "1";
  } catch {
    return false;
  }
}

export function draftStage(): QtyStage {
  return { status: "draft", version: 0 };
}

/** A new project gets its quantity stage when the settings ask for one. */
export function withStartingStage(p: Project, settings: Settings): Project {
  if (p.qtyStage || p.kind === "design" || !splitPricingOn(settings)) return p;
  return { ...p, qtyStage: draftStage() };
}

/** Saving what the user did: accepted market prices into the library, then aliases (not for samples). */
function learnFrom(db: CompanyDb, project: Project, only?: string, at?: number): CompanyDb {
  const { db: next, project: p } = acceptMarketPrices(db, project, only);
  const saved = replaceProject(next, p, at);
  return p.isSample === true ? saved : learnAliases(saved, only ? p.lines.filter((l) => l.id === only) : p.lines);
}

export function saveProject(p: Project): void {
  change((db) => {
    const exists = db.projects.some((x) => x.id === p.id);
    if (!exists) {
      const project = withStartingStage(p, db.settings);
      const next = { ...db, projects: [...db.projects, project] };
      return [project.isSample === true ? next : learnAliases(next, project.lines), undefined];
    }
    return [learnFrom({ ...db, projects: upsert(db.projects, p) }, p), undefined];
  });
}

export function deleteProject(id: string): void {
  change((db) => [{ ...db, projects: db.projects.filter((p) => p.id !== id) }, undefined]);
}

/** Puts back an earlier copy of a project. */
export function revertProject(p: Project): void {
  change((db) => [{ ...db, projects: upsert(db.projects, p) }, undefined], { keepStages: true });
}

export function saveLine(projectId: string, line: Line): void {
  change((db) => {
    const at = projectIndex(db.projects, projectId);
    const p = db.projects[at];
    if (!p) return [db, undefined];
    const old = p.lines.find((l) => l.id === line.id);
    let next = line;
    let settings = db.settings;
    if (old) {
      next = without(next, ["fresh"]);
      if (old.division !== next.division) next = without(next, ["noDiv"]);
      if (next.description !== old.description) {
        next = { ...next, descEdited: true };
        const std = next.stdDesc;
        if (typeof std === "string" && std !== "") {
          const wording = next.description === std ? undefined : next.description;
          settings = { ...settings, descMap: withKey(settings.descMap, std, wording) };
        }
      }
    }
    const project = { ...p, lines: upsert(p.lines, next) };
    return [learnFrom(settings === db.settings ? db : { ...db, settings }, project, next.id, at), undefined];
  });
}

function divisionEnd(lines: readonly Line[], division: string): number {
  for (let i = lines.length - 1; i >= 0; i--) if (lines[i]!.division === division) return i + 1;
  return lines.length;
}

/** Moves a line before another (taking its division), or to the end of a division. */
export function moveLine(projectId: string, id: string, beforeId: string | null, division: string): void {
  editProject(projectId, (p) => {
    const line = p.lines.find((l) => l.id === id);
    if (!line || id === beforeId) return p;
    const rest = p.lines.filter((l) => l.id !== id);
    const before = beforeId ? rest.findIndex((l) => l.id === beforeId) : -1;
    const lines = [...rest];
    if (before >= 0) lines.splice(before, 0, { ...line, division: rest[before]!.division });
    else lines.splice(divisionEnd(rest, division), 0, { ...line, division });
    return { ...p, lines };
  });
}

/** Swaps a line with the nearest line of its division in the direction of `step`. */
export function stepLine(projectId: string, id: string, step: number): void {
  editProject(projectId, (p) => {
    const at = p.lines.findIndex((l) => l.id === id);
    if (at < 0 || step === 0) return p;
    const dir = step > 0 ? 1 : -1;
    const division = p.lines[at]!.division;
    let j = at + dir;
    while (j >= 0 && j < p.lines.length && p.lines[j]!.division !== division) j += dir;
    if (j < 0 || j >= p.lines.length) return p;
    const lines = [...p.lines];
    [lines[at], lines[j]] = [lines[j]!, lines[at]!];
    return { ...p, lines };
  });
}

export function moveLinesTo(projectId: string, ids: readonly string[], division: string): void {
  const chosen = new Set(ids);
  editProject(projectId, (p) => {
    const moving = p.lines.filter((l) => chosen.has(l.id));
    if (moving.length === 0) return p;
    const rest = p.lines.filter((l) => !chosen.has(l.id));
    const lines = [...rest];
    lines.splice(divisionEnd(rest, division), 0, ...moving.map((l) => ({ ...l, division })));
    return { ...p, lines };
  });
}

// Links a copy must not carry: it would be synchronised, written back or reviewed twice.
const LINK_KEYS = [
  "srcKey", "tkItem", "tkCode", "tkName", "tkNameEdited", "tkGroup", "tkPlace", "stdDesc", "orphan", "fresh", "noDiv",
  "qtySource", "suggested", "qtyQuery", "nameAr", "imgGuess", "origin",
];

/** Copies of the lines with new ids, after the last selected line; answers the new ids. */
export function duplicateLines(projectId: string, ids: readonly string[]): string[] {
  const chosen = new Set(ids);
  return onProject(projectId, [] as string[], (p) => {
    let last = -1;
    const copies: Line[] = [];
    p.lines.forEach((l, i) => {
      if (!chosen.has(l.id)) return;
      last = i;
      copies.push({ ...without(l, LINK_KEYS), id: newId() });
    });
    if (copies.length === 0) return [p, []];
    const lines = [...p.lines];
    lines.splice(last + 1, 0, ...copies);
    return [{ ...p, lines }, copies.map((c) => c.id)];
  });
}

export interface RemovedLine {
  line: Line;
  index: number;
}

/** Removes lines; answers them with their positions. Their take-off keys are skipped from now on. */
export function deleteLines(projectId: string, ids: readonly string[]): RemovedLine[] {
  const chosen = new Set(ids);
  return onProject(projectId, [] as RemovedLine[], (p) => {
    const removed: RemovedLine[] = [];
    p.lines.forEach((line, index) => {
      if (chosen.has(line.id)) removed.push({ line, index });
    });
    if (removed.length === 0) return [p, removed];
    const skip = new Set(p.tkSkip ?? []);
    for (const { line } of removed) if (line.srcKey && line.srcKey.startsWith(TK_PREFIX)) skip.add(line.srcKey);
    const next: Project = { ...p, lines: p.lines.filter((l) => !chosen.has(l.id)) };
    if (skip.size > 0) next.tkSkip = [...skip];
    return [next, removed];
  });
}

export function deleteLine(projectId: string, id: string): RemovedLine[] {
  return deleteLines(projectId, [id]);
}

/** Puts removed lines back where they were, and takes their take-off keys out of the skipped list. */
export function restoreLines(projectId: string, removed: readonly RemovedLine[]): void {
  editProject(projectId, (p) => {
    const present = new Set(p.lines.map((l) => l.id));
    const back = [...removed].filter((r) => !present.has(r.line.id)).sort((a, b) => a.index - b.index);
    if (back.length === 0) return p;
    const lines = [...p.lines];
    for (const { line, index } of back) lines.splice(Math.min(Math.max(0, index), lines.length), 0, line);
    const keys = new Set(back.map((r) => r.line.srcKey).filter((k): k is string => !!k));
    const next: Project = { ...p, lines };
    if (p.tkSkip) next.tkSkip = p.tkSkip.filter((k) => !keys.has(k));
    return next;
  });
}

/** The prefix of take-off source keys; no other source key starts with it. */
export const TK_PREFIX = "tk:";

export function takeoffKey(drawingKey: string, itemId: string): string {
  return `${TK_PREFIX}${drawingKey}:${itemId}`;
}

/** Forgets the skipped take-off rows of one drawing. */
export function unskipTakeoff(projectId: string, drawingKey: string): void {
  const prefix = `${TK_PREFIX}${drawingKey}:`;
  editProject(projectId, (p) => {
    if (!p.tkSkip?.some((k) => k.startsWith(prefix))) return p;
    return { ...p, tkSkip: p.tkSkip.filter((k) => !k.startsWith(prefix)) };
  });
}

export interface ColumnSetting {
  id: string;
  hidden?: boolean;
  name?: string;
  w?: number;
  [key: string]: unknown;
}

export function setPriceCols(projectId: string, cols: readonly ColumnSetting[]): void {
  editProject(projectId, (p) => ({ ...p, priceCols: [...cols] }));
}

/** Sets the quantity columns; values of custom columns that are gone are dropped from the lines. */
export function setQtyCols(projectId: string, cols: readonly ColumnSetting[]): void {
  const ids = new Set(cols.map((c) => c.id));
  editProject(projectId, (p) =>
    mapLines({ ...p, qtyCols: [...cols] }, (l) => {
      const extra = l.extra;
      if (!extra || typeof extra !== "object") return l;
      const keys = Object.keys(extra);
      if (keys.every((k) => ids.has(k))) return l;
      const kept = Object.fromEntries(Object.entries(extra).filter(([k]) => ids.has(k)));
      return { ...l, extra: kept };
    }),
  );
}

/** Swaps a division with its neighbour in the shown order (`order`: every division id as shown). */
export function stepDivision(projectId: string, id: string, step: number, order: readonly string[]): void {
  editProject(projectId, (p) => {
    const list = [...order];
    const at = list.indexOf(id);
    const to = at + (step > 0 ? 1 : -1);
    if (at < 0 || step === 0 || to < 0 || to >= list.length) return p;
    [list[at], list[to]] = [list[to]!, list[at]!];
    return { ...p, divisionOrder: list };
  });
}

type TextMap = Readonly<Record<string, string>> | ReadonlyMap<string, string>;

function lookup(map: TextMap, key: string): string | undefined {
  if (map instanceof Map) return map.get(key);
  return hasOwn(map, key) ? (map as Record<string, string>)[key] : undefined;
}

export function completeDescriptions(projectId: string, map: TextMap): void {
  editProject(projectId, (p) =>
    mapLines(p, (l) => {
      const d = lookup(map, l.id);
      return d === undefined || d === l.description ? l : { ...l, description: d };
    }),
  );
}

/** Accepts or rejects the proposed Arabic names of lines (all, or the given ones). */
export function confirmNames(projectId: string, accept: boolean, ids?: readonly string[]): void {
  const pick = selected(ids);
  editProject(projectId, (p) =>
    mapLines(p, (l) => {
      if (typeof l.nameAr !== "string" || !pick(l.id)) return l;
      const next = without(l, ["nameAr"]);
      if (!accept) return next;
      const prefix = l.zone && l.description.startsWith(`${l.zone}: `) ? `${l.zone}: ` : "";
      return { ...next, description: prefix + l.nameAr };
    }),
  );
}

/** Keeps or drops the guessed pictures of lines. */
export function confirmImages(projectId: string, accept: boolean, ids?: readonly string[]): void {
  const pick = selected(ids);
  editProject(projectId, (p) =>
    mapLines(p, (l) => {
      if (l.imgGuess === undefined || !pick(l.id)) return l;
      return without(l, accept ? ["imgGuess"] : ["imgGuess", "img"]);
    }),
  );
}

/** Gives lines read from `source` the picture keyed by the source, "|" and their row; answers the number attached. */
export function attachBoqImages(projectId: string, source: string, map: TextMap): number {
  return onProject(projectId, 0, (p) => {
    let n = 0;
    const next = mapLines(p, (l) => {
      const o = l.origin as unknown;
      if (!o || typeof o !== "object") return l;
      const { sheet, file, row } = o as { sheet?: unknown; file?: unknown; row?: unknown };
      if ((sheet !== source && file !== source) || row === undefined) return l;
      const img = lookup(map, `${source}|${String(row)}`);
      if (!isDataImage(img)) return l;
      n++;
      return { ...l, img };
    });
    return [next, n];
  });
}

/** Gives lines a guessed picture by line id; answers the number attached. */
export function attachImagesById(projectId: string, map: TextMap): number {
  return onProject(projectId, 0, (p) => {
    let n = 0;
    const next = mapLines(p, (l) => {
      const img = lookup(map, l.id);
      if (!isDataImage(img)) return l;
      n++;
      return { ...l, img, imgGuess: true };
    });
    return [next, n];
  });
}

export function acceptFresh(projectId: string, ids?: readonly string[]): void {
  const pick = selected(ids);
  editProject(projectId, (p) => mapLines(p, (l) => (pick(l.id) && (l.fresh !== undefined || l.noDiv !== undefined) ? without(l, ["fresh", "noDiv"]) : l)));
}

export function acceptSuggested(projectId: string, ids?: readonly string[]): void {
  const pick = selected(ids);
  editProject(projectId, (p) => mapLines(p, (l) => (pick(l.id) && l.suggested !== undefined ? without(l, ["suggested"]) : l)));
}

export function clearQtyQuery(projectId: string, id: string): void {
  editProject(projectId, (p) => mapLines(p, (l) => (l.id === id && l.qtyQuery !== undefined ? without(l, ["qtyQuery"]) : l)));
}

export function reopenQty(projectId: string): void {
  editProject(projectId, (p) => (p.qtyStage && p.qtyStage.status !== "draft" ? { ...p, qtyStage: { ...p.qtyStage, status: "draft" } } : p));
}

export function startQty(projectId: string): void {
  editProject(projectId, (p) => (p.qtyStage ? p : { ...p, qtyStage: draftStage() }));
}
