// Area by lasso: a freehand closed path, drawn while the button is held.
import { EMPTY_DRAW } from "../drawState";
import { dist } from "../shapes";
import type { P } from "../snap";
import { livePath } from "./points";
import { CanvasTool, type Press, type Snap } from "./tool";

export class LassoTool extends CanvasTool {
  readonly id: "alasso" | "cLasso" = "alasso";
  private path: P[] | null = null;

  down(raw: P, _s: Snap, _e: Press): boolean {
    this.path = [raw];
    return true;
  }

  override move(raw: P): void {
    const path = this.path;
    if (!path) return;
    if (dist(path[path.length - 1]!, raw) * this.env.zoom >= 3) {
      path.push(raw);
      this.setDraw({ points: [...path], clicks: [path.length] });
    }
  }

  override up(_raw: P): void {
    const path = this.path;
    this.path = null;
    if (!path) return;
    this.setDraw(EMPTY_DRAW);
    this.done(path);
  }

  /** The closed path drawn. */
  protected done(path: P[]): void {
    this.env.addArea(path);
  }

  override reset(): void {
    super.reset();
    this.path = null;
  }

  override overlay() {
    return livePath(this.draw.points, this.env.cursor, this.env.zoom);
  }
}
