// Selecting counted positions inside an outline: a freehand one (count lasso) or a polygon (count
// polygon). The positions of the selected count item, or of every count item when none is selected.
import { translate } from "../../../i18n";
import type { Meas } from "../../document";
import { hitsOf } from "../../items/quantity";
import type { P } from "../snap";
import { LassoTool } from "./lasso";
import { PointsTool } from "./points";
import { pointIn } from "../shapes";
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

/** The counted position under the pointer: inside its box grown by `tol`, the nearest centre first; excluded ones are left out. */
export function positionAt(items: readonly Meas[], page: number, p: P, tol: number): Position | null {
  let best: (Position & { d: number }) | null = null;
  for (const m of items) {
    if (m.kind !== "count" || !Array.isArray(m.hits) || m.locked === true || m.hidden === true) continue;
    const off = new Set(Array.isArray(m.off) ? m.off : []);
    m.hits.forEach((h, index) => {
      const one = hitsOf({ id: m.id, hits: [h] })[0];
      if (!one || one.page !== page || off.has(index)) return;
      const [x0, y0, x1, y1] = one.box;
      if (p[0] < Math.min(x0, x1) - tol || p[0] > Math.max(x0, x1) + tol || p[1] < Math.min(y0, y1) - tol || p[1] > Math.max(y0, y1) + tol) return;
      const d = Math.hypot(p[0] - one.cx, p[1] - one.cy);
      if (!best || d < best.d) best = { id: m.id, index, d };
    });
  }
  const b = best as (Position & { d: number }) | null;
  return b ? { id: b.id, index: b.index } : null;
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
