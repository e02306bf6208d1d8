// A shape from picked drawing lines: each click picks the line under the cursor (again: drops it), and
// closing builds the polygon through the intersections of consecutive lines.
import { translate } from "../../../i18n";
import type { Segment } from "../../../plans/vectors";
import { closeFromLines, innerFaces, isFirstPick, offsetOutline, togglePick, type Side } from "../../walls/plines";
import { readNumber } from "../scale";
import type { P } from "../snap";
import { CanvasTool, type Press, type Snap } from "./tool";

export class PickLinesTool extends CanvasTool {
  readonly id = "pick" as const;
  private picked: Side[] = [];
  private offset = "";

  down(raw: P, _s: Snap, _e: Press): boolean {
    const { index, hidden, zoom } = this.env;
    const tol = 8 / zoom;
    let best: Segment | null = null, bd = tol;
    for (const s of index.near(raw, tol) as Segment[]) {
      if (s.oc !== undefined && hidden.has(s.oc)) continue;
      const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
      const t = l2 ? Math.max(0, Math.min(1, ((raw[0] - s.x0) * dx + (raw[1] - s.y0) * dy) / l2)) : 0;
      const d = Math.hypot(raw[0] - s.x0 - t * dx, raw[1] - s.y0 - t * dy);
      if (d <= bd) { bd = d; best = s; }
    }
    if (!best) return true;
    const side: Side = { x0: best.x0, y0: best.y0, x1: best.x1, y1: best.y1 };
    if (this.picked.length >= 3 && isFirstPick(this.picked, side)) {
      this.close();
      return true;
    }
    const r = togglePick(this.picked, side);
    this.picked = r.picked;
    this.env.redraw();
    if (r.added) this.env.notify(translate("أُضيف الضلع. تابع اختيار الخطوط، أو أغلق الشكل."));
    return true;
  }

  private close(): void {
    const { settings, m, segments, hidden } = this.env;
    let sides = this.picked;
    if (settings.plinner && m) {
      const r = innerFaces(sides, segments.filter((s) => !(s.oc !== undefined && hidden.has(s.oc))), 0.45 / m);
      sides = r.sides;
      if (r.moved > 0) this.env.notify(translate("نُقل {n} ضلعاً إلى الوجه الداخلي للجدار.", { n: r.moved }));
    }
    const closed = closeFromLines(sides);
    this.picked = [];
    this.env.redraw();
    const off = readNumber(this.offset);
    const poly = closed && off && m ? offsetOutline(closed, off, m) : closed;
    if (poly) this.env.addArea(poly);
  }

  override commit(): boolean {
    if (!this.picked.length) return false;
    this.close();
    return true;
  }

  override key(e: KeyboardEvent): boolean {
    if (e.key === "Backspace" && this.picked.length) {
      this.picked = this.picked.slice(0, -1);
      this.env.redraw();
      return true;
    }
    return false;
  }

  override busy(): boolean {
    return this.picked.length > 0;
  }

  override reset(): void {
    super.reset();
    this.picked = [];
  }

  override overlay() {
    const px = 1 / this.env.zoom;
    return this.picked.map((s, i) => <line key={`k${i}`} x1={s.x0} y1={s.y0} x2={s.x1} y2={s.y1} stroke="#2563eb" strokeWidth={4 * px} />);
  }

  override bar() {
    return (
      <label title={translate("إزاحة حدود الشكل بعد الإغلاق: + للخارج، − للداخل (مثلاً محور الجدار ← وجه التشطيب)")}>
        {translate("إزاحة بعد الإغلاق (سم)")} <input className="tk-radius" value={this.offset} onChange={(e) => { this.offset = e.target.value; this.env.redraw(); }} />
        <button type="button" disabled={this.picked.length < 3} onClick={() => this.close()}>{translate("يغلق الشكل من الخطوط المختارة (أو انقر أول خط، أو Enter).")}</button>
      </label>
    );
  }
}
