// What the tools that draw by clicking points share: typed lengths from the last point, the digit
// that opens the command line, and the polyline in progress.
import { createElement, type ReactNode } from "react";
import { translate } from "../../../i18n";
import { EMPTY_DRAW, lastPoint } from "../drawState";
import { readNumber } from "../scale";
import { dist, pointAt } from "../shapes";
import type { P } from "../snap";
import { NEED_SCALE } from "./finish";
import { CanvasTool } from "./tool";

export const ptsAttr = (pts: readonly P[]) => pts.map((p) => `${p[0]},${p[1]}`).join(" ");

/** The polyline from the placed points to the cursor. */
export function livePath(points: readonly P[], cursor: P | null, zoom: number, fill = false): ReactNode {
  const pts = cursor ? [...points, cursor] : points;
  if (pts.length === 0 || points.length === 0) return null;
  return createElement("polyline", { points: ptsAttr(pts), fill: fill ? "#2563eb" : "none", fillOpacity: 0.15, stroke: "#2563eb", strokeWidth: 2 / zoom });
}

export abstract class PointsTool extends CanvasTool {
  /** The shape from the points placed, on Enter. */
  protected abstract finish(points: P[]): void;

  override commit(): boolean {
    if (!this.draw.points.length) return false;
    const pts = this.draw.points;
    this.setDraw(EMPTY_DRAW);
    this.finish(pts);
    return true;
  }

  override key(e: KeyboardEvent): boolean {
    return this.digitKey(e) || super.key(e);
  }

  /** Where a typed length leads: towards the cursor. */
  protected toward(cursor: P): P {
    return cursor;
  }

  override typed(text: string): boolean {
    const start = lastPoint(this.draw);
    const { cursor, m, notify } = this.env;
    if (!start || !cursor) return false;
    const v = readNumber(text);
    if (v === null) return false;
    if (!m) return notify(translate(NEED_SCALE)), true;
    const p = pointAt(start, this.toward(cursor), v, m);
    if (p) this.addPoint(p);
    return true;
  }

  override overlay(): ReactNode {
    return livePath(this.draw.points, this.env.cursor, this.env.zoom);
  }

  protected nearFirst(cursor: P): boolean {
    const first = this.draw.points[0];
    return !!first && this.draw.points.length >= 3 && dist(cursor, first) * this.env.zoom <= 8;
  }
}
