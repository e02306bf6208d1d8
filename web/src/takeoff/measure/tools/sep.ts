// Separator line between rooms: two clicks, one undoable step.
import { newSep } from "../../walls/separators";
import type { P } from "../snap";
import { TwoPointTool } from "./twoPoint";

export class SeparatorTool extends TwoPointTool {
  readonly id = "sep" as const;
  protected override readonly byDrag = true;

  protected finish(a: P, b: P): void {
    const { session, page, zoom } = this.env;
    const s = newSep(page, a, b, zoom);
    if (s) session.change({ seps: [...session.state.seps, { page: s.page, a: s.a, b: s.b }] }, "a");
  }
}
