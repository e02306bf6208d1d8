// Commands of the command line that other parts of the workspace carry out (the catalogue's
// elements, exports, the summary, backups): they attach a handler here and the command line runs it.
import type { Meas } from "../document";
import type { TakeoffSession } from "../session";
import type { Action } from "./commands";

export interface CommandContext {
  session: TakeoffSession;
  page: number;
  selected: readonly string[];
  /** For the box tools (the exclusion box): the box drawn, [x0, y0, x1, y1] in page points. */
  rect?: [number, number, number, number];
}

export type CommandHandler = (ctx: CommandContext) => void;

const handlers = new Map<Action, CommandHandler>();

/** Attaches (or with null removes) the handler of a command. */
export function setCommandHandler(action: Action, handler: CommandHandler | null): void {
  if (handler) handlers.set(action, handler);
  else handlers.delete(action);
}

export const commandHandler = (action: Action): CommandHandler | undefined => handlers.get(action);

// F2 on the canvas: the item list puts the cursor into the selected item's name.
let rename: ((id: string) => void) | null = null;

export function setRenameHandler(handler: ((id: string) => void) | null): void {
  rename = handler;
}

export const renameHandler = () => rename;

// "Add to this item" in the item list: the canvas takes the tool that draws into it.
let tool: ((t: "arect" | "line" | "count" | "select") => void) | null = null;

export function setToolHandler(handler: ((t: "arect" | "line" | "count" | "select") => void) | null): void {
  tool = handler;
}

export const toolHandler = () => tool;

// The canvas's own commands, run from a button elsewhere in the workspace.
let runner: ((action: Action) => void) | null = null;

export function setCanvasRunner(handler: ((action: Action) => void) | null): void {
  runner = handler;
}

export const canvasRunner = () => runner;

// "Add to this item" takes the item's catalogue element when the ribbon shows it; false leaves the tool to the list.
// With keepTool the element is chosen but the tool in hand stays (a counting or picking tool on a count item).
let elementTaker: ((item: Meas, keepTool: boolean) => boolean) | null = null;

export function setElementTaker(handler: ((item: Meas, keepTool: boolean) => boolean) | null): void {
  elementTaker = handler;
}

export const takeElementOf = (item: Meas, keepTool = false): boolean => elementTaker?.(item, keepTool) ?? false;

// The canvas's tool in hand, read by the list's "add to this item".
let active: string | null = null;

export function setActiveTool(t: string | null): void {
  active = t;
}

export const activeTool = () => active;
