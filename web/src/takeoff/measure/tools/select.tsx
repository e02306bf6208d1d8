// Select: a click selects the shape under it (Shift adds), Tab walks the shapes under the last click, a
// press on nothing draws a selection box, and a press on the selection or its vertices and edges edits
// it by dragging. Separators and dimensions are selected here too.
import { translate } from "../../../i18n";
import type { Meas } from "../../document";
import { boxSelect, candidatesAt, cycle, PICK_PX, SAME_POINT_PX, selectionNotice, type Segment as ISegment, type ShapeRef } from "../../items/selection";
import { hitSep, moveSep } from "../../walls/separators";
import { dimAtLabel } from "../dims";
import { labelAt, moveLabel, type Label } from "../labels";
import { copiesForDrag, dragTo, edgeEnds, handlesOf, insertAt, linesNear, pressAt, removeVertex, type Press as EditPress } from "../direct";
import { areasOf, linesOf } from "../items";
import { dist, pointIn, rectPoly } from "../shapes";
import type { P } from "../snap";
import { ptsAttr } from "./points";
import { positionAt } from "./countSelect";
import { CanvasTool, type Press, type Snap } from "./tool";

function nearLine(p: P, pts: readonly P[], tol: number): boolean {
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1]!, b = pts[i]!;
    const dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
    const t = l2 ? Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2)) : 0;
    if (Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy) <= tol) return true;
  }
  return false;
}

export { pointIn };

/** The item under the pointer: a line near it first, else the smallest area around it. */
export function itemAt(list: readonly Meas[], page: number, p: P, tol: number): string | null {
  for (let i = list.length - 1; i >= 0; i--) {
    const x = list[i]!;
    if (x.locked === true || x.hidden === true) continue;
    if (linesOf(x).some((l) => l.page === page && nearLine(p, l.pts, tol))) return x.id;
  }
  let best: { id: string; a: number } | null = null;
  for (const x of list) {
    if (x.locked === true || x.hidden === true) continue;
    for (const s of areasOf(x)) {
      if (s.page !== page || !Array.isArray(s.poly) || !pointIn(p, s.poly)) continue;
      const xs = s.poly.map((q) => q[0]), ys = s.poly.map((q) => q[1]);
      const a = (Math.max(...xs) - Math.min(...xs)) * (Math.max(...ys) - Math.min(...ys));
      if (!best || a < best.a) best = { id: x.id, a };
    }
  }
  return best?.id ?? null;
}

interface Edit { press: EditPress; from: P; before: readonly Meas[]; moved: boolean; segs: ISegment[]; copy?: boolean }

export class SelectTool extends CanvasTool {
  readonly id = "select" as const;
  selSep: number | null = null;
  selDim: number | null = null;
  private selVertex: { ref: ShapeRef; vertex: number } | null = null;
  private box: [P, P] | null = null;
  // The shapes under the last click, which Tab walks, and the one of them selected.
  private under: { cands: ShapeRef[]; at: ShapeRef | null; p?: P } = { cands: [], at: null };
  private edit: Edit | null = null;
  private sepDrag: { at: number; part: "a" | "b" | "whole"; last: P } | null = null;
  private lblDrag: { label: Label; from: P; before: Meas[]; moved: boolean } | null = null;

  private selectAt(p: P, shift: boolean): { at: number; part: "a" | "b" | "whole" } | null {
    const { state, page, zoom, drawn } = this.env;
    const picked = this.env.positions;
    if (!shift) this.env.setPositions([]);
    const dimHit = dimAtLabel(state.dims, page, p, zoom);
    this.selDim = dimHit;
    if (dimHit !== null) {
      this.env.setSelected([]);
      this.selSep = null;
      this.env.redraw();
      return null;
    }
    const hit = hitSep(state.seps, page, p, zoom);
    if (hit) {
      this.selSep = hit.at;
      this.env.setSelected([]);
      this.env.notify(translate("خط فاصل محدد: اسحب طرفه أو وسطه لتحريكه، أو اضغط Delete لحذفه."));
      return hit;
    }
    this.selSep = null;
    // A counted position: it and its item are selected (Shift adds), so that Delete excludes it and Shift+Z shows it.
    const spot = positionAt(drawn, page, p, PICK_PX / zoom);
    if (spot) {
      const now = picked;
      const has = now.some((q) => q.id === spot.id && q.index === spot.index);
      const next = shift ? (has ? now.filter((q) => !(q.id === spot.id && q.index === spot.index)) : [...now, spot]) : [spot];
      this.env.setPositions(next);
      this.env.setSelected([...new Set(next.map((q) => q.id))]);
      return null;
    }
    const cands = candidatesAt(drawn, page, p, PICK_PX / zoom);
    // A click within 4 pixels of the last one keeps the place in the Tab cycle.
    const last = this.under;
    const again = !shift && last.p && last.at && dist(last.p, p) * zoom <= SAME_POINT_PX && cands.some((c) => c.id === last.at!.id && c.list === last.at!.list && c.index === last.at!.index);
    const found = again ? last.at!.id : itemAt(drawn, page, p, 6 / zoom);
    this.under = { cands, at: again ? last.at : found ? cands.find((c) => c.id === found) ?? null : null, p };
    if (!found) {
      if (!shift) this.env.setSelected([]);
      // A press on nothing starts a box selection.
      this.box = [p, p];
      this.env.redraw();
      return null;
    }
    this.env.setSelected((s) => (shift ? (s.includes(found) ? s.filter((x) => x !== found) : [...s, found]) : [found]));
    return null;
  }

  down(raw: P, _s: Snap, e: Press): boolean {
    const { state, page, zoom, selected, segments, session } = this.env;
    // A press on the current item's vertex or edge, or on the selection, edits it by dragging.
    const press = e.shiftKey ? null : pressAt(state.meas, selected, page, raw, zoom);
    // A press on an area's label away from the selection drags the label (a press on the selection moves
    // the shapes, labels with them); without a move it is a click as anywhere else.
    const label = e.shiftKey || press ? null : labelAt(this.env.labels(), raw);
    if (label) {
      this.lblDrag = { label, from: raw, before: state.meas, moved: false };
      return true;
    }
    if (press) {
      this.selVertex = press.kind === "vertex" ? { ref: press.ref, vertex: press.vertex } : null;
      const ends = press.kind === "edge" ? edgeEnds(state.meas, press.ref, press.edge) : null;
      this.edit = { press, from: raw, before: state.meas, moved: false, segs: ends ? linesNear(segments, ends[0], ends[1], 60 / zoom) : [], copy: press.kind === "move" && e.altKey === true };
      return true;
    }
    const hit = this.selectAt(raw, e.shiftKey);
    if (hit) {
      session.change({ seps: state.seps }, "a");
      this.sepDrag = { ...hit, last: raw };
    }
    return true;
  }

  override move(raw: P): void {
    const { session, page, zoom } = this.env;
    const ld = this.lblDrag;
    if (ld && (ld.moved || dist(ld.from, raw) * zoom > 3)) {
      if (!ld.moved) session.change({ meas: [...ld.before] }, "m");
      ld.moved = true;
      session.change({ meas: moveLabel(ld.before, ld.label, [ld.label.at[0] + raw[0] - ld.from[0], ld.label.at[1] + raw[1] - ld.from[1]]) }, null);
      return;
    }
    if (this.box) {
      this.box = [this.box[0], raw];
      this.env.redraw();
    }
    const ed = this.edit;
    if (ed && (ed.moved || dist(ed.from, raw) * zoom > 3)) {
      // The first movement takes the undo point; the rest of the drag is one step.
      if (!ed.moved) {
        session.change({ meas: [...ed.before] }, "m");
        // With Alt the selected shapes are copied first and the copies move.
        if (ed.copy && ed.press.kind === "move") {
          const c = copiesForDrag(ed.before, ed.press.ids, page);
          ed.before = c.meas;
          ed.press = { ...ed.press, refs: c.refs };
        }
      }
      ed.moved = true;
      const at = ed.press.kind === "vertex" ? this.env.snapped(raw, "poly", []).pt : raw;
      session.change({ meas: dragTo(ed.before, ed.press, page, ed.from, raw, at, zoom, ed.segs) }, null);
    }
    const d = this.sepDrag;
    if (d) {
      session.change({ seps: moveSep(session.state.seps, d.at, d.part, [raw[0] - d.last[0], raw[1] - d.last[1]]) }, null);
      d.last = raw;
    }
  }

  override up(raw: P): void {
    const ld = this.lblDrag;
    this.lblDrag = null;
    if (ld) {
      if (!ld.moved) this.selectAt(raw, false);
      return;
    }
    const ed = this.edit;
    this.edit = null;
    this.sepDrag = null;
    // A press on the selection that did not move is a click.
    if (ed && !ed.moved) this.selectAt(raw, false);
    if (ed) return;
    const box = this.box;
    if (!box) return;
    this.box = null;
    this.env.redraw();
    if (dist(box[0], raw) * this.env.zoom > 6) {
      const refs = boxSelect(this.env.drawn, this.env.page, box[0], raw);
      this.env.setSelected((now) => [...now, ...refs.map((r) => r.id)]);
      const n = selectionNotice(refs);
      if (n) this.env.notify(n.notice);
    }
  }

  // A double click on an edge of the current item puts a point there.
  override dbl(raw: P): void {
    const { state, selected, page, zoom } = this.env;
    const r = insertAt(state.meas, selected, page, raw, zoom);
    if (!r) return;
    this.env.change(r.meas);
    this.selVertex = r.vertex;
  }

  override key(e: KeyboardEvent): boolean {
    // Tab walks the shapes under the last click: lines first, then the smallest shape.
    if (e.key !== "Tab") return false;
    const next = cycle(this.under.cands, this.under.at, e.shiftKey ? -1 : 1);
    if (!next) return false;
    this.under = { ...this.under, at: next };
    this.env.setSelected([next.id]);
    const name = this.env.state.meas.find((x) => x.id === next.id)?.name;
    this.env.notify(translate("الشكل {i} من {n} تحت المؤشر: «{e}». Tab للتالي.", { i: this.under.cands.indexOf(next) + 1, n: this.under.cands.length, e: typeof name === "string" ? name : "" }));
    return true;
  }

  /** Escape: drops the selection; true when there was one. */
  clear(): boolean {
    if (!this.env.selected.length && this.selSep === null && this.selDim === null && !this.env.positions.length) return false;
    this.env.setPositions([]);
    this.env.setSelected([]);
    this.selSep = null;
    this.selDim = null;
    this.env.redraw();
    return true;
  }

  /** Delete: the selected vertex, dimension, separator, else the selected items unless locked. */
  deleteSelection(): void {
    const { state, session, selected } = this.env;
    if (this.selVertex && selected.includes(this.selVertex.ref.id)) {
      const r = removeVertex(state.meas, this.selVertex);
      this.selVertex = null;
      if (r && "refused" in r) return this.env.notify(r.refused);
      if (r) return this.env.change(r.meas);
    }
    if (this.selDim !== null) {
      const at = this.selDim;
      this.selDim = null;
      session.change({ dims: state.dims.filter((_, i) => i !== at) }, "a");
      this.env.notify(translate("حُذف البُعد. للتراجع اضغط Ctrl+Z."));
      return;
    }
    if (this.selSep !== null) {
      const at = this.selSep;
      this.selSep = null;
      session.change({ seps: state.seps.filter((_, i) => i !== at) }, "a");
      return;
    }
    const spots = this.env.positions;
    if (spots.length) {
      const off = new Map<string, Set<number>>();
      for (const p of spots) off.set(p.id, (off.get(p.id) ?? new Set()).add(p.index));
      this.env.change(state.meas.map((x) => {
        const add = off.get(x.id);
        if (!add) return x;
        const now = new Set(Array.isArray(x.off) ? (x.off as number[]) : []);
        add.forEach((i) => now.add(i));
        return { ...x, off: [...now].sort((a, b) => a - b) };
      }));
      this.env.setPositions([]);
      this.env.notify(translate("استُبعد {n} موضعاً. للتراجع اضغط «تراجع» (Ctrl+Z).", { n: spots.length }));
      return;
    }
    if (selected.length === 0) return;
    if (state.meas.some((x) => selected.includes(x.id) && x.locked === true)) {
      this.env.notify(translate("البند مقفل فلا يُحذف. افتح قفله أولاً (Ctrl+L)."));
      return;
    }
    this.env.change(state.meas.filter((x) => !selected.includes(x.id)));
    this.env.setSelected([]);
  }

  // Arrow keys move the selection by one screen pixel, ten with Shift.
  nudge(dx: number, dy: number): void {
    const { state, session, page, zoom, selected } = this.env;
    const d: P = [dx / zoom, dy / zoom];
    const sh = (q: P): P => [q[0] + d[0], q[1] + d[1]];
    if (this.selSep !== null) return session.change({ seps: moveSep(state.seps, this.selSep, "whole", d) }, "a");
    if (!selected.length) return;
    this.env.change(state.meas.map((x) => {
      if (!selected.includes(x.id) || x.locked === true) return x;
      const next: Meas = { ...x };
      if (Array.isArray(x.areas)) next.areas = areasOf(x).map((a) => (a.page === page ? { ...a, poly: a.poly.map(sh) } : a));
      if (Array.isArray(x.lines)) next.lines = linesOf(x).map((l) => (l.page === page ? { ...l, pts: l.pts.map(sh) } : l));
      if (Array.isArray(x.hits)) {
        next.hits = (x.hits as Record<string, unknown>[]).map((h) => {
          if (h.page !== page || typeof h.cx !== "number" || typeof h.cy !== "number") return h;
          const box = Array.isArray(h.box) && h.box.length === 4 ? (h.box as number[]).map((v, i) => v + d[i % 2]!) : h.box;
          return { ...h, cx: h.cx + d[0], cy: h.cy + d[1], box };
        });
      }
      return next;
    }));
  }

  override overlay() {
    const { state, selected, page, zoom } = this.env;
    const px = 1 / zoom;
    const box = this.box;
    return (
      <>
        {handlesOf(state.meas, selected, page).map((q, i) => <rect key={`v${i}`} data-testid="tk-vertex" x={q[0] - 3.5 * px} y={q[1] - 3.5 * px} width={7 * px} height={7 * px} fill="#ffffff" stroke="#dc2626" strokeWidth={px} />)}
        {box && (
          // Right to left takes what it touches (dashed), left to right what lies inside.
          <polygon points={ptsAttr(rectPoly(box[0], box[1]))} data-testid="tk-select-box" fill="#2563eb" fillOpacity={0.08}
            stroke="#2563eb" strokeWidth={px} strokeDasharray={box[1][0] < box[0][0] ? `${5 * px} ${3 * px}` : undefined} />
        )}
      </>
    );
  }
}
