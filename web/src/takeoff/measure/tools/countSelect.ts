// Selecting counted positions inside an outline: a freehand one (count lasso) or a polygon (count
// polygon). The positions of the selected count item, or of every count item when none is selected.
import { translate } from "../../../i18n";
import type { Meas } from "../../document";
import type { P } from "../snap";
import { LassoTool } from "./lasso";
import { PointsTool } from "./points";
import { pointIn } from "./select";
import type { Press, Snap, ToolEnv } from "./tool";

export interface Position { id: string; index: number }

export function positionsIn(items: readonly Meas[], page: number, outline: readonly P[]): Position[] {
  const out: Position[] = [];
  for (const m of items) {
    if (m.kind !== "count" || !Array.isArray(m.hits)) continue;
    const off = new Set(Array.isArray(m.off) ? m.off : []);
    (m.hits as { page?: unknown; cx?: unknown; cy?: unknown }[]).forEach((h, index) => {
      if (h.page !== page || typeof h.cx !== "number" || typeof h.cy !== "number" || off.has(index)) return;
      if (pointIn([h.cx, h.cy], outline)) out.push({ id: m.id, index });
    });
  }
  return out;
}

function select(env: ToolEnv, outline: readonly P[]): void {
  if (outline.length < 3) return;
  const one = env.current("count");
  const found = positionsIn(one ? [one] : env.drawn, env.page, outline);
  env.setPositions(found);
  env.setSelected([...new Set(found.map((p) => p.id))]);
  env.notify(found.length
    ? translate("حُدد {n} موضعاً معدوداً. Delete يستبعدها، وEscape يلغي التحديد.", { n: found.length })
    : translate("لا مواضع معدودة داخل التحديد."));
}

export class CountLassoTool extends LassoTool {
  override readonly id: "alasso" | "cLasso" = "cLasso";

  protected override done(path: P[]): void {
    select(this.env, path);
  }
}

export class CountPolygonTool extends PointsTool {
  readonly id = "cpoly" as const;

  down(_raw: P, s: Snap, _e: Press): boolean {
    const first = this.draw.points[0];
    if (first && this.draw.points.length >= 3 && Math.hypot(first[0] - s.pt[0], first[1] - s.pt[1]) * this.env.zoom <= 8) {
      this.commit();
      return true;
    }
    this.addPoint(s.pt);
    return true;
  }

  protected finish(points: P[]): void {
    select(this.env, points);
  }
}
