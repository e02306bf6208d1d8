// Pan: the press is the canvas's, which drags the view.
import type { P } from "../snap";
import { CanvasTool, type Press, type Snap } from "./tool";

export class PanTool extends CanvasTool {
  readonly id = "pan" as const;

  down(_raw: P, _s: Snap, _e: Press): boolean {
    return false;
  }
}
