// Count: each click adds a position to the current count item; a click on one of its positions removes it.
import { countClick } from "../count";
import { replaceItem } from "../items";
import type { P } from "../snap";
import { CanvasTool, type Press, type Snap } from "./tool";

export class CountTool extends CanvasTool {
  readonly id = "count" as const;

  down(_raw: P, s: Snap, _e: Press): boolean {
    const { state, page, zoom, ctx } = this.env;
    const host = this.env.hostFor("count") ?? this.env.freshItem("count", state.meas);
    const r = countClick(host, page, s.pt, zoom, Math.min(ctx.sheet.width, ctx.sheet.height) / 150);
    this.env.change(replaceItem(state.meas, r.item));
    this.env.setSelected([host.id]);
    return true;
  }
}
