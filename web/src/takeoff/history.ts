// The undo history of the open take-off: item lists, annotations and visibility before each change.
import { textKey, translate } from "../i18n";
import type { Meas } from "./document";

export const HISTORY_LIMIT = 60;
export const TYPING_JOIN_MS = 700;

export type Step =
  // `drop` is held when the change deleted or restored sheets: they come back with their shapes.
  | { kind: "m"; meas: Meas[]; drop?: number[] }
  | { kind: "a"; dims: unknown[]; seps: unknown[] }
  | { kind: "v"; hidden: string[]; chidden: string[]; tkeep: string[] };

/** What undo and redo restore: the current values of every kind of step. */
export interface Undoable {
  meas: Meas[];
  drop: number[];
  dims: unknown[];
  seps: unknown[];
  hidden: string[];
  chidden: string[];
  tkeep: string[];
}

export interface Move {
  step: Step;
  notice: string;
}

const UNDID_ANNOTATION = textKey("تم التراجع عن آخر بُعد أو خط فاصل.");
const REDONE = textKey("تمت إعادة الخطوة.");
const BROUGHT_BACK = textKey("أُعيد البند «{n}».");
const REMOVED = textKey("أُزيل البند «{n}».");
const CHANGED = textKey("أُرجع البند «{n}» كما كان.");
const UNDID_VISIBILITY = textKey("أُرجع الإظهار والإخفاء كما كانا.");
const UNDID = textKey("تم التراجع عن آخر خطوة.");
const SHEETS_BACK = textKey("أُرجعت اللوحات المحذوفة كما كانت.");

function stepOf(step: Step, now: Undoable): Step {
  const { kind } = step;
  if (kind === "m") return step.drop ? { kind, meas: now.meas, drop: now.drop } : { kind, meas: now.meas };
  if (kind === "a") return { kind, dims: now.dims, seps: now.seps };
  return { kind, hidden: now.hidden, chidden: now.chidden, tkeep: now.tkeep };
}

const sameSheets = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((p, i) => p === b[i]);

const nameOf = (m: Meas) => (typeof m.name === "string" && m.name !== "" ? m.name : m.id);

/** The notice for going from `now` to `then`: the item that came back, went away or changed. */
function itemNotice(now: readonly Meas[], then: readonly Meas[]): string {
  const nowIds = new Map(now.map((m) => [m.id, m]));
  const thenIds = new Map(then.map((m) => [m.id, m]));
  const back = then.find((m) => !nowIds.has(m.id));
  if (back) return translate(BROUGHT_BACK, { n: nameOf(back) });
  const gone = now.find((m) => !thenIds.has(m.id));
  if (gone) return translate(REMOVED, { n: nameOf(gone) });
  const changed = then.find((m) => JSON.stringify(m) !== JSON.stringify(nowIds.get(m.id)));
  return changed ? translate(CHANGED, { n: nameOf(changed) }) : translate(UNDID);
}

export class History {
  private steps: Step[] = [];
  private redos: Step[] = [];
  private lastAt = -Infinity;

  constructor(private readonly limit = HISTORY_LIMIT) {}

  get size(): number {
    return this.steps.length;
  }

  get canRedo(): boolean {
    return this.redos.length > 0;
  }

  /**
   * Records the state before a change. A typed edit of the item list within 700 ms of the previous
   * change that keeps the number of items joins the previous step.
   */
  record(step: Step, opts: { at: number; typed?: boolean; countAfter?: number }): void {
    const last = this.steps[this.steps.length - 1];
    const joins = opts.typed === true && step.kind === "m" && last?.kind === "m" && opts.at - this.lastAt < TYPING_JOIN_MS
      && opts.countAfter === step.meas.length;
    this.lastAt = opts.at;
    this.redos = [];
    if (joins) return;
    this.steps.push(step);
    if (this.steps.length > this.limit) this.steps.shift();
  }

  undo(now: Undoable): Move | null {
    // Steps that would change nothing are dropped first.
    while (this.steps.length > 0) {
      const top = this.steps[this.steps.length - 1]!;
      if (top.kind === "m" && JSON.stringify(top.meas) === JSON.stringify(now.meas) && (!top.drop || sameSheets(top.drop, now.drop))) this.steps.pop();
      else break;
    }
    const step = this.steps.pop();
    if (!step) return null;
    this.redos.push(stepOf(step, now));
    return { step, notice: this.notice(step, now) };
  }

  redo(now: Undoable): Move | null {
    const step = this.redos.pop();
    if (!step) return null;
    this.steps.push(stepOf(step, now));
    if (this.steps.length > this.limit) this.steps.shift();
    return { step, notice: translate(REDONE) };
  }

  private notice(step: Step, now: Undoable): string {
    if (step.kind === "a") return translate(UNDID_ANNOTATION);
    if (step.kind === "v") return translate(UNDID_VISIBILITY);
    if (step.drop && !sameSheets(step.drop, now.drop)) return translate(SHEETS_BACK);
    return itemNotice(now.meas, step.meas);
  }
}
