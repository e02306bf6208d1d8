// Scale calibration: two clicks on a known dimension and its real length, or the scale typed.
import { textKey, translate } from "../../../i18n";
import { calibrate, readLength, readScale, type LengthUnit } from "../scale";
import { areaScaleCheck, KnownDimensionDialog, scaleConflicts, setScaleOverride, shownNote } from "../../../plans/scale";
import { roomsAtScale } from "../../../plans/rooms";
import type { P } from "../snap";
import { TwoPointTool } from "./twoPoint";
import type { Press, Snap } from "./tool";

const AREAS_DIFFER = textKey("المساحات المكتوبة في {rooms} من {of} غرف تختلف {pct}% عن المقيسة بالمقياس 1:{n}؛ يوافقها المقياس 1:{s}. اعتمده إن كان هو الصحيح.");
const AREAS_AGREE = textKey("لا تخالف المساحات المكتوبة على اللوحة المقياس 1:{n}، أو لا يكفي منها ما يُفحص به (4 غرف على الأقل).");
const OUT_OF_RANGE = textKey("المقياس الناتج 1:{n} خارج المدى المقبول (1:5 إلى 1:500)، فلم يُعتمد.");

export class CalibrationTool extends TwoPointTool {
  readonly id = "calib" as const;
  private ends: { a: P; b: P } | null = null;
  private length = "";
  private unit: LengthUnit = "mm";
  private scaleText = "";
  private dialog = false;
  private checking = false;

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

  private setScale(scale: number, page = this.env.page): void {
    const { session } = this.env;
    session.change({ scales: new Map(session.state.scales).set(page, scale) }, null);
    // the same sheet opened again, in this project or another, starts with the scale confirmed
    void setScaleOverride(this.env.ctx.doc, page, scale);
    if (page !== this.env.page) {
      this.env.notify(translate("صار مقياس اللوحة {p} 1:{n}.", { p: page, n: scale }));
      return;
    }
    const done = translate("صار مقياس اللوحة 1:{n}.", { n: scale });
    this.env.notify(done);
    // what the sheet itself says against it
    void scaleConflicts(this.env.ctx.doc, page, scale).then(
      ({ notes }) => notes.length > 0 && this.env.notify([done, ...notes.map(shownNote)].join(" ")),
      () => undefined,
    );
  }

  // The areas written in the rooms against those measured at the sheet's scale.
  private async checkAreas(): Promise<void> {
    const { scale, page, ctx } = this.env;
    if (!scale) return this.env.notify(translate("حدّد مقياس اللوحة أولاً («قِس بُعداً معروفاً»)، فيُحوَّل الطول بالمتر إلى نقاط على اللوحة."));
    this.checking = true;
    this.env.redraw();
    try {
      const r = await areaScaleCheck(ctx.doc, page, scale, roomsAtScale);
      if (!r) return this.env.notify(translate(AREAS_AGREE, { n: scale }));
      this.scaleText = String(r.scale);
      this.env.notify(translate(AREAS_DIFFER, { rooms: r.rooms, of: r.of, pct: r.pct > 0 ? `+${r.pct}` : r.pct, n: scale, s: r.scale }));
    } finally {
      this.checking = false;
      this.env.redraw();
    }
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
          <button type="button" onClick={() => this.set(() => { this.dialog = true; })}>{translate("قِس بُعداً على صورة مكبّرة…")}</button>
          <button type="button" disabled={this.checking} onClick={() => void this.checkAreas()}>{translate("افحص بالمساحات المكتوبة")}</button>
          {this.dialog && (
            // the dialog's clicks and keys are its own, not the sheet's
            <div className="tk-known-dimension" onPointerDown={(e) => e.stopPropagation()} onKeyDown={(e) => { e.stopPropagation(); if (e.key === "Escape") this.set(() => { this.dialog = false; }); }}>
              <KnownDimensionDialog
                doc={this.env.ctx.doc} page={this.env.page} currentScale={this.env.scale}
                pages={this.env.ctx.sheets ?? [{ index: this.env.page, title: this.env.ctx.title ?? "" }]}
                onApply={(page, scale) => this.set(() => { this.dialog = false; this.setScale(scale, page); })}
                onClose={() => this.set(() => { this.dialog = false; })}
              />
            </div>
          )}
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
