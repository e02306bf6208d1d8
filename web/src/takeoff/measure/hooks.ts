// Commands of the command line that other parts of the workspace carry out (the catalogue's
// elements, exports, the summary, backups): they attach a handler here and the command line runs it.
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
