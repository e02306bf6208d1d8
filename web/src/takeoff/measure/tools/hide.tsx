// Hiding drawing content by a click: the layer of the picked line when that layer is not most of the
// sheet, else every line of the picked line's drawing style. Each hiding is one undoable step.
import { translate } from "../../../i18n";
import { styledSegments, type StyledSegment } from "../../../plans/vectors";
import type { Segment } from "../../../plans/vectors";
import { ask } from "../../../shell/dialogs";
import type { P } from "../snap";
import { CanvasTool, type Press, type Snap } from "./tool";

const near = <T extends { x0: number; y0: number; x1: number; y1: number }>(list: readonly T[], p: P, tol: number): T | null => {
  let best: T | null = null, bd = tol;
  for (const s of list) {
    const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
    const t = l2 ? Math.max(0, Math.min(1, ((p[0] - s.x0) * dx + (p[1] - s.y0) * dy) / l2)) : 0;
    const d = Math.hypot(p[0] - s.x0 - t * dx, p[1] - s.y0 - t * dy);
    if (d <= bd) { bd = d; best = s; }
  }
  return best;
};

export const styleKey = (key: string) => `s:${key}`;

export class HideTool extends CanvasTool {
  readonly id = "hide" as const;
  private proposal: readonly { x0: number; y0: number; x1: number; y1: number }[] = [];
  private lastLayer: { id: string; name: string } | null = null;

  down(raw: P, _s: Snap, _e: Press): boolean {
    void this.hideAt(raw);
    return true;
  }

  private async propose(lines: readonly { x0: number; y0: number; x1: number; y1: number }[], question: string): Promise<boolean> {
    this.proposal = lines;
    this.env.redraw();
    const yes = await ask(question, { ok: translate("أخفِها") });
    this.proposal = [];
    this.env.redraw();
    return yes;
  }

  private async hideAt(raw: P): Promise<void> {
    const env = this.env;
    const tol = 8 / env.zoom;
    const seg = near(env.index.near(raw, tol) as Segment[], raw, tol);
    if (!seg) return env.notify(translate("لا خط تحت النقرة. انقر على خط من الرسم."));
    const all = env.segments;
    // A layer that holds at most half of the sheet's lines is hidden whole.
    if (seg.oc !== undefined) {
      const on = all.filter((s) => s.oc === seg.oc);
      const layer = env.ctx.layers?.find((l) => l.id === seg.oc);
      if (on.length * 2 <= all.length && layer) {
        if (!(await this.propose(on, translate("ستُخفى طبقة «{l}»: {n} خطاً (المُبرزة بالأحمر).", { l: layer.name, n: on.length })))) return;
        env.session.change({ hidden: [...env.session.state.hidden, layer.id] }, "v");
        this.lastLayer = layer;
        env.notify(translate("أُخفيت طبقة «{v}».", { v: layer.name }));
        return;
      }
    }
    let styled: StyledSegment[] = [];
    try {
      styled = await styledSegments(env.ctx.doc, env.page);
    } catch {
      styled = [];
    }
    const picked = near(styled, raw, tol);
    if (!picked) return;
    const same = styled.filter((s) => s.key === picked.key);
    if (!(await this.propose(same, translate("ستُخفى خطوط هذا النمط: {n} خطاً (المُبرزة بالأحمر).", { n: same.length })))) return;
    const chidden = env.session.state.chidden;
    if (!chidden.includes(styleKey(picked.key))) env.session.change({ chidden: [...chidden, styleKey(picked.key)] }, "v");
    env.notify(translate("أُخفي {n} خطاً من الرسم. للتراجع اضغط Ctrl+Z.", { n: same.length }));
  }

  override overlay() {
    const px = 1 / this.env.zoom;
    return this.proposal.map((s, i) => <line key={`x${i}`} x1={s.x0} y1={s.y0} x2={s.x1} y2={s.y1} stroke="#dc2626" strokeWidth={3 * px} />);
  }

  override bar() {
    const layer = this.lastLayer;
    if (!layer || !this.env.state.hidden.includes(layer.id)) return null;
    return (
      <button type="button" onClick={() => {
        this.env.session.change({ hidden: this.env.session.state.hidden.filter((h) => h !== layer.id) }, "v");
        this.lastLayer = null;
        this.env.redraw();
      }}>{translate("أظهرها مرة أخرى")}</button>
    );
  }
}
