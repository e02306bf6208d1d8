// Reading an element table: a box drawn round the table with its headers; the sizes of each mark are
// read and given to the count items that name it.
import { translate } from "../../../i18n";
import { readDimensionSchedule, readOpeningSchedule } from "../../../plans/schedules";
import { sheetTexts } from "../../items/feeds";
import { applyRows, usableRows, type ReadRow } from "../../items/schedule";
import type { P } from "../snap";
import { liveBox, TwoPointTool } from "./twoPoint";

export class TableTool extends TwoPointTool {
  readonly id = "table" as const;
  protected override readonly byDrag = true;

  protected finish(a: P, b: P): void {
    void this.read([Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[0], b[0]), Math.max(a[1], b[1])]);
  }

  private async read(box: [number, number, number, number]): Promise<void> {
    const { ctx, page } = this.env;
    let texts: Awaited<ReturnType<typeof sheetTexts>>;
    try {
      texts = await sheetTexts(ctx.doc, page);
    } catch {
      texts = [];
    }
    // The readers take y upwards as negative; the box is in the sheet's own y down.
    const inside = texts.filter((t) => t.x >= box[0] && t.x <= box[2] && ctx.sheet.height + t.y >= box[1] && ctx.sheet.height + t.y <= box[3]);
    const dims = readDimensionSchedule(inside);
    const openings = readOpeningSchedule(inside);
    const rows: ReadRow[] = openings.length >= dims.rows.length
      ? usableRows(openings)
      : usableRows(dims.rows.map((r) => ({ code: r.code, w: r.l, h: r.w, d: r.d, desc: r.desc })));
    const env = this.env;
    if (!rows.length) return env.notify(translate("لم يُقرأ جدول داخل التحديد. أحِط بالجدول كله مع عناوين أعمدته."));
    const r = applyRows(env.session.state.meas, rows);
    if (r.matched.length) env.change(r.meas);
    env.notify([translate("قُرئ {n} صفاً من الجدول، وأخذ {k} بنداً مقاساته.", { n: rows.length, k: r.matched.length }), r.notice].filter(Boolean).join(" "));
  }

  override overlay() {
    return liveBox(this.draw.points[0], this.env.cursor, this.env.zoom);
  }
}
