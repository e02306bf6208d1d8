// One open workspace's link to its project: every change of the items hands the project rows to the
// project's bill of quantities, and the edits made on those lines in the project come back once.
import type { Line } from "../../data/model";
import { current, isLoaded } from "../../data/store";
import type { TakeoffItem } from "../../data/actions/takeoff";
import { TAKEOFF_FLUSH_EVENT } from "../events";
import type { TakeoffState, Meas } from "../document";
import { applyHandBack, handBackOf, handOffItems, HandOff, rowsOfState, templateOf } from "./handoff";
import type { QtyRow, RowContext } from "./rows";

/** What the link needs of the session. */
export interface SessionLike {
  state: TakeoffState;
  subscribe(listener: () => void): () => void;
  change(next: Partial<TakeoffState>, undo: "m" | null): void;
}

export interface ProjectLink {
  projectId: string;
  drawingKey: string;
  /** The drawing's file name; the source label names it without its extension. */
  drawingName: string;
  sync: (projectId: string, drawingKey: string, items: readonly TakeoffItem[], source: string) => void;
  /** True while the project's revert is restoring: nothing is handed off then. */
  reverting: () => boolean;
  /** Keeps a copy of the drawing file (called when rows exist). */
  keepCopy?: () => void;
  /** The first hand-off after opening: the revert snapshot takes the project as it is now. */
  firstSent?: () => void;
  /** The project's lines now, for the edits handed back. */
  lines?: () => readonly Line[];
  rowContext?: Partial<Omit<RowContext, "all">>;
  events?: EventTarget;
  delay?: number;
}

export const SOURCE_WORD = "مخطط";

export function sourceLabel(drawingName: string): string {
  return `${SOURCE_WORD}: ${drawingName.replace(/\.[^./\\]{1,5}$/, "")}`;
}

export interface Linked {
  rows(): QtyRow[];
  /** Computes the rows again (the row context learnt something, e.g. a schedule read from the sheets). */
  refresh(): void;
  flush(): void;
  close(): void;
}

export function linkProject(session: SessionLike, link: ProjectLink): Linked {
  const handOff = new HandOff({
    delay: link.delay,
    send: (rows, first) => {
      if (link.reverting()) return;
      const items = handOffItems(rows);
      if (items.length > 0) link.keepCopy?.();
      link.sync(link.projectId, link.drawingKey, items, sourceLabel(link.drawingName));
      if (first) link.firstSent?.();
    },
  });
  const applied = new Set<string>();
  let rows: QtyRow[] = [];
  // The company's templates as they are at each computation: the settings may change meanwhile.
  const template = (qt: string) => templateOf(qt, isLoaded() ? (current().settings as Record<string, unknown>).qtyTemplates : undefined);
  const compute = () => {
    rows = rowsOfState(session.state, { template, ...link.rowContext });
    return rows;
  };

  // Edits made in the project, applied to the items before the first hand-off.
  if (link.lines) {
    const back = handBackOf(link.lines(), link.drawingKey);
    const next: Meas[] | null = applyHandBack(session.state.meas, compute(), back, applied, handOff.sentDivisions);
    if (next) session.change({ meas: next }, null);
  }
  handOff.update(compute());
  const stop = session.subscribe(() => handOff.update(compute()));
  const target = link.events ?? (typeof window !== "undefined" ? window : null);
  const onFlush = () => handOff.flush();
  let closed = false;
  target?.addEventListener(TAKEOFF_FLUSH_EVENT, onFlush);
  return {
    rows: () => rows,
    refresh: () => {
      if (!closed) handOff.update(compute());
    },
    flush: () => handOff.flush(),
    close: () => {
      closed = true;
      stop();
      target?.removeEventListener(TAKEOFF_FLUSH_EVENT, onFlush);
      handOff.close();
    },
  };
}
