// Area by rectangle: two corners; while dragging, "4x3" typed gives its width and height in metres.
import { translate } from "../../../i18n";
import { lastPoint } from "../drawState";
import { rectPoly, typedRect } from "../shapes";
import type { P } from "../snap";
import { NEED_SCALE } from "./finish";
import { liveBox, TwoPointTool } from "./twoPoint";

export class RectTool extends TwoPointTool {
  readonly id = "arect" as const;
  protected override readonly byDrag = true;

  protected finish(a: P, b: P): void {
    this.env.addArea(rectPoly(a, b));
  }

  override key(e: KeyboardEvent): boolean {
    return this.digitKey(e) || super.key(e);
  }

  override typed(text: string): boolean {
    const start = lastPoint(this.draw);
    const { cursor, m } = this.env;
    if (!start || !cursor || !/[x×*,]/i.test(text)) return false;
    if (!m) return this.env.notify(translate(NEED_SCALE)), true;
    const corner = typedRect(text, start, cursor, m);
    if (!corner) return false;
    this.point(corner);
    return true;
  }

  override overlay() {
    return liveBox(this.draw.points[0], this.env.cursor, this.env.zoom);
  }
}
