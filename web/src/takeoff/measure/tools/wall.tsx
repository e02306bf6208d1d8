// The length tool in wall mode: the line runs along the wall axis, and the first point on a drawn
// wall of another thickness takes that thickness into the options.
import { translate } from "../../../i18n";
import { WallOptionsBar } from "../../walls/OptionsBar";
import { loadWallOptions, saveOptions, WALL_KEY, type WallOptions } from "../../walls/rooms";
import { adoptThickness } from "../../walls/wallMode";
import type { P } from "../snap";
import { addLine, NEED_SCALE } from "./finish";
import { PointsTool } from "./points";
import type { Press, Snap, ToolEnv } from "./tool";

const store = (): Storage | null => (typeof localStorage !== "undefined" ? localStorage : null);

export class WallTool extends PointsTool {
  readonly id = "wall" as const;
  options: WallOptions;

  constructor(env: () => ToolEnv) {
    super(env);
    this.options = loadWallOptions(store());
  }

  private setOptions(v: WallOptions): void {
    this.options = v;
    saveOptions(store(), WALL_KEY, v);
    this.env.redraw();
  }

  down(_raw: P, s: Snap, _e: Press): boolean {
    if (!this.env.m) {
      this.env.notify(translate(NEED_SCALE));
      return true;
    }
    if (this.draw.points.length === 0 && s.wallCm !== undefined) {
      const next = adoptThickness(this.options, s.wallCm);
      if (next) {
        this.setOptions(next);
        this.env.notify(translate("أُخذ سمك الجدار من الرسم: {t} سم.", { t: next.t }));
      }
    }
    this.addPoint(s.pt);
    return true;
  }

  protected finish(points: P[]): void {
    addLine(this.env, points, this.options);
  }

  override bar() {
    return <WallOptionsBar value={this.options} onChange={(v) => this.setOptions(v)} />;
  }
}
