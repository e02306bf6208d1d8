// Dimensions on the drawing: linear (start, end, the dimension line's place), angular (vertex, one point
// on each arm) and arc length; a click on a dimension's label with no point placed deletes it.
import { translate } from "../../../i18n";
import { dimAtLabel, makeDim, tooClose, type DimKind } from "../dims";
import { EMPTY_DRAW, lastPoint } from "../drawState";
import type { P } from "../snap";
import { livePath } from "./points";
import { CanvasTool, type Press, type Snap, type ToolEnv } from "./tool";

export class DimensionTool extends CanvasTool {
  constructor(env: () => ToolEnv, readonly id: "dim" | "dimang" | "dimarc", private readonly kind: DimKind) {
    super(env);
  }

  down(raw: P, s: Snap, _e: Press): boolean {
    const { session, page, zoom, settings } = this.env;
    const dims = session.state.dims;
    if (this.draw.points.length === 0) {
      const hit = dimAtLabel(dims, page, raw, zoom);
      if (hit !== null) {
        session.change({ dims: dims.filter((_, i) => i !== hit) }, "a");
        this.env.notify(translate("حُذف البُعد. للتراجع اضغط Ctrl+Z."));
        return true;
      }
    }
    if (tooClose(lastPoint(this.draw) ?? undefined, s.pt, zoom)) return true;
    const pts = [...this.draw.points, s.pt];
    if (pts.length < 3) {
      this.addPoint(s.pt);
      return true;
    }
    this.setDraw(EMPTY_DRAW);
    const d = makeDim(page, this.kind, pts, zoom, settings.ortho);
    if (d) session.change({ dims: [...dims, { ...d }] }, "a");
    return true;
  }

  override arcHandles(): readonly number[] {
    return this.kind === "arc" && this.draw.points.length > 1 ? [1] : [];
  }

  override overlay() {
    return livePath(this.draw.points, this.env.cursor, this.env.zoom);
  }
}
