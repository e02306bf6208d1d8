// The room by one click inside it: traced from the drawing's lines (resting the pointer previews it),
// or read online on scanned sheets and where tracing fails.
import { translate } from "../../../i18n";
import type { TracedRoom } from "../../../plans/rooms";
import { resolveScale, scaleConfirmed } from "../../../plans/scale";
import { errorMessage } from "../../../shell/api";
import { RoomOptionsBar } from "../../walls/OptionsBar";
import { readRoomOnline } from "../../walls/online";
import { previewRoom, PREVIEW_MS, roomClick, sheetRooms, types as roomTypes } from "../../walls/roomTool";
import type { P } from "../snap";
import { NEED_SCALE } from "./finish";
import { pointIn } from "./select";
import { CanvasTool, type Press, type Snap } from "./tool";


const inRoom = (room: TracedRoom | null, p: P) => !!room && room.polys.some((poly) => pointIn(p, poly.map((q) => [q.x, q.y] as P)));

export class RoomTool extends CanvasTool {
  readonly id = "room" as const;
  private preview: TracedRoom | null = null;
  private job: { timer: ReturnType<typeof setTimeout>; abort: AbortController } | null = null;
  private typeId = "";
  // What the online reading should mind, as the user writes it.
  private note = "";
  private finding = false;

  down(raw: P, _s: Snap, _e: Press): boolean {
    const env = this.env;
    const { scale, page, session, ctx } = env;
    if (!scale) {
      env.notify(translate(NEED_SCALE));
      env.setTool("calib");
      return true;
    }
    const traced = inRoom(this.preview, raw) ? this.preview! : undefined;
    this.preview = null;
    env.redraw();
    const online = (ctx.online ?? env.signedIn) ? () => this.online(raw) : null;
    const roomType = this.typeId ? roomTypes().find((t) => t.id === this.typeId) ?? null : null;
    void roomClick({
      doc: ctx.doc, page, scale, session, at: raw, traced, online, element: ctx.element, roomType, selected: env.current("area")?.id ?? null,
      notify: env.notify, select: (id) => this.env.setSelected([id]), toSeparator: () => this.env.setTool("sep"),
    });
    return true;
  }

  // Resting the pointer traces the room under it; a newer rest cancels the last.
  override move(raw: P): void {
    this.stopJob();
    const { scale, ctx, page } = this.env;
    if (!scale || inRoom(this.preview, raw)) return;
    const abort = new AbortController();
    const timer = setTimeout(() => {
      previewRoom(ctx.doc, page, scale, raw, ctx.sheet, abort.signal).then((r) => {
        if (abort.signal.aborted) return;
        this.preview = r;
        this.env.redraw();
      }, () => undefined);
    }, PREVIEW_MS);
    this.job = { timer, abort };
  }

  private stopJob(): void {
    if (!this.job) return;
    clearTimeout(this.job.timer);
    this.job.abort.abort();
    this.job = null;
  }

  // The online reading needs a confirmed scale; without one the scale entry opens with the current one.
  private async online(raw: P): Promise<void> {
    const { scale, state, page, ctx, session } = this.env;
    if (!scale) return;
    const confirmed = state.scales.has(page) || (await resolveScale(ctx.doc, page).then(scaleConfirmed, () => false));
    if (!confirmed) {
      this.env.askScale(String(scale));
      this.env.notify(translate("أكّد مقياس اللوحة أولاً: قِس بُعداً معروفاً أو اكتب المقياس."));
      return;
    }
    try {
      await readRoomOnline({ doc: ctx.doc, page, scale, session, at: raw, size: ctx.sheet, title: ctx.title ?? "", note: this.note, notify: this.env.notify, select: (id) => this.env.setSelected([id]) });
    } catch (err) {
      this.env.notify(errorMessage(err));
    }
  }

  override reset(): void {
    super.reset();
    this.stopJob();
    this.preview = null;
  }

  override overlay() {
    const px = 1 / this.env.zoom;
    return this.preview?.polys.map((poly, i) => (
      <polygon key={`p${i}`} points={poly.map((q) => `${q.x},${q.y}`).join(" ")} fill="#16a34a" fillOpacity={0.12} stroke="#16a34a" strokeWidth={1.5 * px} strokeDasharray={`${5 * px} ${3 * px}`} />
    ));
  }

  // Every closed room of the sheet at once, each a room item of its own.
  private async wholeSheet(): Promise<void> {
    const env = this.env;
    if (!env.scale) {
      env.notify(translate(NEED_SCALE));
      env.setTool("calib");
      return;
    }
    this.finding = true;
    env.redraw();
    try {
      const roomType = this.typeId ? roomTypes().find((t) => t.id === this.typeId) ?? null : null;
      await sheetRooms({ doc: env.ctx.doc, page: env.page, scale: env.scale, session: env.session, element: env.ctx.element, roomType, notify: env.notify, select: (ids) => this.env.setSelected(ids) });
    } finally {
      this.finding = false;
      this.env.redraw();
    }
  }

  override bar() {
    return (
      <>
        <RoomOptionsBar typeId={this.typeId} onType={(id) => { this.typeId = id; this.env.redraw(); }} />
        <button type="button" disabled={this.finding} onClick={() => void this.wholeSheet()}>
          {this.finding ? translate("يبحث عن غرف اللوحة…") : translate("غرف اللوحة كلها")}
        </button>
        <label>
          {translate("ملاحظة للقراءة بالذكاء الاصطناعي")}{" "}
          <input value={this.note} maxLength={200} onChange={(e) => { this.note = e.target.value; this.env.redraw(); }} />
        </label>
      </>
    );
  }
}
