// Finishing a shape: the checks every area and length goes through, corner rounding, deduction and
// the room steps that follow a new area.
import { translate, textKey } from "../../../i18n";
import { roomSteps } from "../../walls/roomTool";
import { lineRoomName, type WallOptions } from "../../walls/rooms";
import { filletPolygon } from "../fillet";
import { areasOf, withArea, withLine, type AreaShape } from "../items";
import { readNumber } from "../scale";
import { checkArea, checkLine, subtractedShape } from "../shapes";
import type { P } from "../snap";
import type { ToolEnv } from "./tool";

export const NEED_SCALE = textKey("حدّد مقياس اللوحة أولاً («قِس بُعداً معروفاً»)، فيُحوَّل الطول بالمتر إلى نقاط على اللوحة.");
const TOO_SMALL = textKey("الشكل أصغر من أن يُقاس. كبّر اللوحة وارسمه من جديد.");
const TOO_SHORT = textKey("الخط أقصر من أن يُقاس. كبّر اللوحة وارسمه من جديد.");
const DEDUCTED = textKey("خُصم الشكل من «{n}» (وضع الخصم).");
const INSIDE = textKey("الشكل داخل «{n}» فخُصم منه تلقائياً.");

export interface AreaOptions {
  rounding: boolean;
  /** The corner radius typed, in centimetres. */
  radius: string;
  deduct: boolean;
}

/** Corner rounding with the typed radius, when the sheet has a scale. */
export function rounded(env: ToolEnv, radius: string, poly: P[]): { poly: P[]; extra: Partial<AreaShape> } | null {
  const r = readNumber(radius);
  if (!env.m || r === null || !(r > 0)) return null;
  const f = filletPolygon(poly, r / 100 / env.m);
  env.notify(translate("دُوّر {n} ركناً، و{k} ركناً أقصر من نصف القطر.", { n: f.rounded, k: f.short }));
  return f.rounded > 0 ? { poly: f.poly, extra: { ctrl: f.ctrl, arcs: f.arcs } } : null;
}

export function addArea(env: ToolEnv, opts: AreaOptions, raw: P[], extra0: Partial<AreaShape> = {}): void {
  const { state, page, session } = env;
  const check = checkArea(raw, env.zoom);
  if (check === "few") return;
  if (check === "small") return env.notify(translate(TOO_SMALL));
  const round = opts.rounding && !extra0.ell ? rounded(env, opts.radius, raw) : null;
  const poly = round ? round.poly : raw;
  const extra = round ? { ...extra0, ...round.extra } : extra0;
  const host = env.hostFor("area");
  if (opts.deduct && !host) return env.notify(translate("حدّد مساحة أولاً."));
  const item = host ?? env.freshItem("area", state.meas);
  const sub = host ? subtractedShape(poly, page, areasOf(host), opts.deduct) : null;
  const shape: AreaShape = { page, poly, ...extra };
  if (sub && host) shape.sub = true;
  else if (!shape.name) {
    // A shape drawn inside a room of another item takes that room's name.
    const room = lineRoomName(poly, page, state.meas.filter((x) => x.id !== item.id));
    if (room) shape.name = room;
  }
  env.change(withArea(state.meas, item, shape));
  env.setSelected([item.id]);
  if (sub && host) env.notify(translate(sub === "deduction" ? DEDUCTED : INSIDE, { n: String(item.name ?? "") }));
  else if (env.scale) void roomSteps({ doc: env.ctx.doc, page, scale: env.scale, session, itemId: item.id, shape: areasOf(item).length, notify: env.notify });
}

/** A length line; in wall mode it goes to a wall item with the wall options. */
export function addLine(env: ToolEnv, pts: P[], wall: WallOptions | null): void {
  const { state, page } = env;
  const check = checkLine(pts, env.zoom);
  if (check === "few") return;
  if (check === "short") return env.notify(translate(TOO_SHORT));
  const host = env.hostFor("length");
  const base = host && (!wall || host.wall) ? host : env.freshItem("length", state.meas);
  const item = wall && !base.wall ? { ...base, wall: { ...wall } } : base;
  // A line takes the name of the room it runs in.
  const room = lineRoomName(pts, page, state.meas);
  env.change(withLine(state.meas, item, room ? { page, pts, name: room } : { page, pts }));
  env.setSelected([item.id]);
}
