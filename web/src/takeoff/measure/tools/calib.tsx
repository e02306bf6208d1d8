// Scale calibration: two clicks on a known dimension and its real length, or the scale typed.
import { textKey, translate } from "../../../i18n";
import { calibrate, readLength, readScale, type LengthUnit } from "../scale";
import { scaleConflicts, setScaleOverride, shownNote } from "../../../plans/scale";
import type { P } from "../snap";
import { TwoPointTool } from "./twoPoint";
import type { Press, Snap } from "./tool";

const OUT_OF_RANGE = textKey("المقياس الناتج 1:{n} خارج المدى المقبول (1:5 إلى 1:500)، فلم يُعتمد.");

export class CalibrationTool extends TwoPointTool {
  readonly id = "calib" as const;
  private ends: { a: P; b: P } | null = null;
  private length = "";
  private unit: LengthUnit = "mm";
  private scaleText = "";

  override down(raw: P, s: Snap, e: Press): boolean {
    if (this.ends) return true;
    return super.down(raw, s, e);
  }

  protected finish(a: P, b: P): void {
    this.ends = { a, b };
    this.length = "";
  }

  /** The scale entry filled with a scale to confirm. */
  prefill(text: string): void {
    this.scaleText = text;
    this.env.redraw();
  }

  override busy(): boolean {
    return super.busy() || this.ends !== null;
  }

  override reset(): void {
    super.reset();
    this.ends = null;
  }

  private setScale(scale: number): void {
    const { session, page } = this.env;
    session.change({ scales: new Map(session.state.scales).set(page, scale) }, null);
    // the same sheet opened again, in this project or another, starts with the scale confirmed
    void setScaleOverride(this.env.ctx.doc, page, scale);
    const done = translate("صار مقياس اللوحة 1:{n}.", { n: scale });
    this.env.notify(done);
    // what the sheet itself says against it
    void scaleConflicts(this.env.ctx.doc, page, scale).then(
      ({ notes }) => notes.length > 0 && this.env.notify([done, ...notes.map(shownNote)].join(" ")),
      () => undefined,
    );
  }

  private applyTyped(): void {
    const r = readScale(this.scaleText);
    if (r.ok) {
      this.setScale(r.scale);
      this.scaleText = "";
      this.env.redraw();
    } else if (r.reason === "range") this.env.notify(translate(OUT_OF_RANGE, { n: r.value ?? 0 }));
    else this.env.notify(translate("اكتب طولاً موجباً."));
  }

  private apply(): void {
    const ends = this.ends;
    if (!ends) return;
    const len = readLength(this.length, this.unit);
    const r = len ? calibrate(ends.a, ends.b, len.value, len.unit) : { ok: false as const, reason: "length" as const };
    if (r.ok) {
      this.setScale(r.scale);
      this.ends = null;
      this.env.takeTool("select");
    } else if (r.reason === "range") this.env.notify(translate(OUT_OF_RANGE, { n: r.value ?? 0 }));
    else if (r.reason === "short") this.env.notify(translate("النقطتان متقاربتان جداً. قِس بُعداً أطول."));
    else this.env.notify(translate("اكتب طولاً موجباً."));
  }

  private set(f: () => void): void {
    f();
    this.env.redraw();
  }

  override bar() {
    if (!this.ends) {
      return (
        <form className="tk-calib" onSubmit={(e) => { e.preventDefault(); this.applyTyped(); }}>
          <span>{translate("انقر طرفي بُعد معروف، أو اكتب المقياس:")}</span>
          <label>1: <input data-testid="tk-scale-typed" value={this.scaleText} onChange={(e) => this.set(() => { this.scaleText = e.target.value; })} aria-label={translate("مقام المقياس")} /></label>
          <button type="submit">{translate("اعتمد المقياس")}</button>
        </form>
      );
    }
    return (
      <form className="tk-calib" onSubmit={(e) => { e.preventDefault(); this.apply(); }}>
        <label>{translate("الطول الحقيقي للبُعد")} <input data-testid="tk-calib-length" autoFocus value={this.length} onChange={(e) => this.set(() => { this.length = e.target.value; })} /></label>
        <select aria-label={translate("الوحدة")} value={this.unit} onChange={(e) => this.set(() => { this.unit = e.target.value as LengthUnit; })}>
          <option value="mm">{translate("مم")}</option>
          <option value="cm">{translate("سم")}</option>
          <option value="m">{translate("م")}</option>
        </select>
        <button type="submit">{translate("اعتمد المقياس")}</button>
      </form>
    );
  }
}
