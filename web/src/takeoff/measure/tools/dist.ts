// Distance: two clicks give the distance and its horizontal and vertical parts.
import { translate } from "../../../i18n";
import { distanceReport } from "../shapes";
import type { P } from "../snap";
import { NEED_SCALE } from "./finish";
import { TwoPointTool } from "./twoPoint";

export class DistanceTool extends TwoPointTool {
  readonly id = "dist" as const;

  protected finish(a: P, b: P): void {
    const { m, notify } = this.env;
    if (!m) return notify(translate(NEED_SCALE));
    const r = distanceReport(a, b, m);
    notify(translate("المسافة {d} م (أفقياً {x} م، رأسياً {y} م).", { d: r.d, x: r.dx, y: r.dy }));
  }
}
