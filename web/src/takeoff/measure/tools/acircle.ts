// Area by circle from its centre: the centre, then a point on the circle.
import { createElement } from "react";
import { circlePoly, dist } from "../shapes";
import type { P } from "../snap";
import { TwoPointTool } from "./twoPoint";

export class CircleTool extends TwoPointTool {
  readonly id = "acircle" as const;
  protected override readonly byDrag = true;

  protected finish(a: P, b: P): void {
    this.env.addArea(circlePoly(a, dist(a, b)), { ell: true });
  }

  override overlay() {
    const c = this.draw.points[0], at = this.env.cursor;
    if (!c || !at) return null;
    return createElement("circle", { cx: c[0], cy: c[1], r: dist(c, at), fill: "#2563eb", fillOpacity: 0.15, stroke: "#2563eb", strokeWidth: 1.5 / this.env.zoom });
  }
}
