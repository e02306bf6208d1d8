// Tools of two points: a click at each, or for the box and circle tools a drag from one to the other.
import { createElement, type ReactNode } from "react";
import { EMPTY_DRAW, lastPoint } from "../drawState";
import { dist, rectPoly } from "../shapes";
import type { P } from "../snap";
import { livePath, ptsAttr } from "./points";
import { CanvasTool, type Press, type Snap } from "./tool";

export abstract class TwoPointTool extends CanvasTool {
  /** A drag from the first point to the release gives the second (boxes and circles). */
  protected readonly byDrag: boolean = false;
  private dragFrom: P | null = null;

  protected abstract finish(a: P, b: P): void;

  down(_raw: P, s: Snap, _e: Press): boolean {
    this.point(s.pt);
    this.dragFrom = s.pt;
    return true;
  }

  override up(raw: P): void {
    const from = this.dragFrom;
    this.dragFrom = null;
    if (!from || !this.byDrag || this.draw.points.length !== 1 || dist(from, raw) * this.env.zoom <= 6) return;
    this.point(this.env.snapped(raw, this.id, this.draw.points).pt);
  }

  protected point(p: P): void {
    const first = lastPoint(this.draw);
    if (!first) return this.setDraw({ points: [p], clicks: [1] });
    if (dist(first, p) * this.env.zoom < 2) return;
    this.setDraw(EMPTY_DRAW);
    this.finish(first, p);
  }

  override reset(): void {
    super.reset();
    this.dragFrom = null;
  }

  override overlay(): ReactNode {
    return livePath(this.draw.points, this.env.cursor, this.env.zoom);
  }
}

/** The box from the first point to the cursor. */
export function liveBox(first: P | undefined, cursor: P | null, zoom: number): ReactNode {
  if (!first || !cursor) return null;
  return createElement("polygon", { points: ptsAttr(rectPoly(first, cursor)), fill: "#2563eb", fillOpacity: 0.15, stroke: "#2563eb", strokeWidth: 1.5 / zoom });
}
