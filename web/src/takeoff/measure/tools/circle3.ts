// Area by circle through three points on it; collinear points give nothing.
import { EMPTY_DRAW } from "../drawState";
import { circlePoly, circumcircle } from "../shapes";
import type { P } from "../snap";
import { livePath } from "./points";
import { CanvasTool, type Press, type Snap } from "./tool";

export class Circle3Tool extends CanvasTool {
  readonly id = "circle3" as const;

  down(_raw: P, s: Snap, _e: Press): boolean {
    const pts = [...this.draw.points, s.pt];
    if (pts.length < 3) {
      this.addPoint(s.pt);
      return true;
    }
    this.setDraw(EMPTY_DRAW);
    const c = circumcircle(pts[0]!, pts[1]!, pts[2]!);
    if (c) this.env.addArea(circlePoly(c.c, c.r), { ell: true });
    return true;
  }

  override arcHandles(): readonly number[] {
    return this.draw.points.map((_, i) => i);
  }

  override overlay() {
    return livePath(this.draw.points, this.env.cursor, this.env.zoom);
  }
}
