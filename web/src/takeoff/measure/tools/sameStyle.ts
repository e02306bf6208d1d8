// Lines of the same style: one click collects every line of the clicked line's style on the sheet
// into a new length item.
import { translate } from "../../../i18n";
import { styledSegments } from "../../../plans/vectors";
import { round2 } from "../../document";
import { lengthQuantity } from "../shapes";
import type { P } from "../snap";
import { CanvasTool, type Press, type Snap } from "./tool";

export class SameStyleTool extends CanvasTool {
  readonly id = "sameStyle" as const;

  down(raw: P, _s: Snap, _e: Press): boolean {
    void this.collect(raw);
    return true;
  }

  private async collect(raw: P): Promise<void> {
    const { ctx, page, zoom } = this.env;
    let styled: Awaited<ReturnType<typeof styledSegments>> = [];
    try {
      styled = await styledSegments(ctx.doc, page);
    } catch {
      styled = [];
    }
    const tol = 8 / zoom;
    let best: (typeof styled)[number] | null = null, bd = tol;
    for (const g of styled) {
      const dx = g.x1 - g.x0, dy = g.y1 - g.y0, l2 = dx * dx + dy * dy;
      const t = l2 ? Math.max(0, Math.min(1, ((raw[0] - g.x0) * dx + (raw[1] - g.y0) * dy) / l2)) : 0;
      const d = Math.hypot(raw[0] - g.x0 - t * dx, raw[1] - g.y0 - t * dy);
      if (d <= bd) { bd = d; best = g; }
    }
    if (!best) return;
    const env = this.env;
    const same = styled.filter((g) => g.key === best!.key);
    const lines = same.map((g) => ({ page, pts: [[g.x0, g.y0], [g.x1, g.y1]] as P[] }));
    const list = env.session.state.meas;
    const item = { ...env.freshItem("length", list), lines };
    env.change([...list, item]);
    env.setSelected([item.id]);
    const total = env.m ? round2(lengthQuantity(lines, () => env.scale)).toFixed(2) : null;
    env.notify(total ? translate("جُمع {n} خطاً من النمط نفسه بطول {v} م.", { n: lines.length, v: total }) : translate("جُمع {n} خطاً من النمط نفسه.", { n: lines.length }));
  }
}
