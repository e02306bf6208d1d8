// Length: clicks add the points of a polyline; Enter ends it.
import type { P } from "../snap";
import { addLine } from "./finish";
import { PointsTool } from "./points";
import type { Press, Snap } from "./tool";

export class LineTool extends PointsTool {
  readonly id = "line" as const;

  down(_raw: P, s: Snap, _e: Press): boolean {
    this.addPoint(s.pt);
    return true;
  }

  protected finish(points: P[]): void {
    addLine(this.env, points, null);
  }
}
