// The exclusion box: the counted positions inside it are excluded from the selected count item, or
// from every count item when none is selected.
import { excludeInBox } from "../../count/rules";
import type { P } from "../snap";
import { liveBox, TwoPointTool } from "./twoPoint";

export class EraseTool extends TwoPointTool {
  readonly id = "erase" as const;
  protected override readonly byDrag = true;

  protected finish(a: P, b: P): void {
    const { session, page } = this.env;
    const rect: [number, number, number, number] = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[0], b[0]), Math.max(a[1], b[1])];
    // The selected count item, or every count item when none is selected.
    const r = excludeInBox(session.state.meas, this.env.current("count")?.id ?? null, rect, page);
    if (r.changed.length) session.change({ meas: r.meas }, "m");
    this.env.notify(r.notice);
  }

  override overlay() {
    return liveBox(this.draw.points[0], this.env.cursor, this.env.zoom);
  }
}
