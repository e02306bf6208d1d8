// The exclusion box: the counted positions inside it are excluded.
import { commandHandler } from "../hooks";
import type { P } from "../snap";
import { liveBox, TwoPointTool } from "./twoPoint";

export class EraseTool extends TwoPointTool {
  readonly id = "erase" as const;
  protected override readonly byDrag = true;

  protected finish(a: P, b: P): void {
    const { session, page, selected } = this.env;
    const rect: [number, number, number, number] = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[0], b[0]), Math.max(a[1], b[1])];
    commandHandler("erase")?.({ session, page, selected, rect });
  }

  override overlay() {
    return liveBox(this.draw.points[0], this.env.cursor, this.env.zoom);
  }
}
