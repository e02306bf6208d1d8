// Area by polygon: clicks add vertices; Enter, a click on the first vertex or the close command ends it.
import { closesPolygon, EMPTY_DRAW } from "../drawState";
import type { P } from "../snap";
import { livePath, PointsTool } from "./points";
import type { Press, Snap } from "./tool";

export class PolyTool extends PointsTool {
  readonly id = "poly" as const;

  down(_raw: P, s: Snap, _e: Press): boolean {
    if (closesPolygon(this.draw, s.pt, this.env.zoom)) {
      const pts = this.draw.points;
      this.setDraw(EMPTY_DRAW);
      this.env.addArea(pts);
      return true;
    }
    this.addPoint(s.pt);
    return true;
  }

  protected finish(points: P[]): void {
    this.env.addArea(points);
  }

  // A typed length with the cursor resting on the first vertex runs towards it.
  protected override toward(cursor: P): P {
    return this.nearFirst(cursor) ? this.draw.points[0]! : cursor;
  }

  override overlay() {
    return livePath(this.draw.points, this.env.cursor, this.env.zoom, true);
  }
}
