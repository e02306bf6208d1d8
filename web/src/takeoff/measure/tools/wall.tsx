// The length tool in wall mode: the line runs along the wall axis, and the first point on a drawn
// wall of another thickness takes that thickness into the options.
import { translate } from "../../../i18n";
import { wallPairs } from "../../../plans/rooms";
import { replaceItem } from "../items";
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
  // The next click picks a wall line and measures every wall drawn like it.
  private picking = false;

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
    if (this.picking) {
      this.picking = false;
      this.allWalls(_raw);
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

  // The walls of the sheet of the picked wall's width, as centre lines of one wall item.
  private allWalls(at: P): void {
    const env = this.env, m = env.m!;
    const r = wallPairs(env.segments.filter((g) => !g.c), { x: at[0], y: at[1] }, 0.05 / m, 0.45 / m);
    if (!r) {
      env.notify(translate("لا جدار بخطين متوازيين تحت النقرة. انقر أحد خطّي الجدار."));
      this.env.redraw();
      return;
    }
    const t = Math.round(r.width * m * 100);
    const wall = { ...this.options, t };
    this.setOptions(wall);
    const item = { ...env.freshItem("length", env.state.meas), wall, lines: r.pieces.map((p) => ({ page: env.page, pts: [[p.x0, p.y0], [p.x1, p.y1]] as P[] })) };
    env.change(replaceItem(env.state.meas, item));
    env.setSelected([item.id]);
    env.notify(translate("قيس {n} جداراً بسمك {t} سم: {l} م، وخطوطها المزدوجة {p}% من خطوط اللوحة.", {
      n: r.pieces.length, t, l: (r.length * m).toFixed(2), p: Math.round(r.paired * 100),
    }));
  }

  protected finish(points: P[]): void {
    addLine(this.env, points, this.options);
  }

  override bar() {
    return (
      <>
        <WallOptionsBar value={this.options} onChange={(v) => this.setOptions(v)} />
        <button type="button" aria-pressed={this.picking} onClick={() => {
          this.picking = !this.picking;
          if (this.picking) this.env.notify(translate("انقر أحد خطّي جدار: تُقاس كل جدران اللوحة بسمكه."));
          this.env.redraw();
        }}>{translate("كل الجدران بسمك واحد")}</button>
      </>
    );
  }
}
