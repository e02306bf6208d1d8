// Hiding drawing content by a click: the layer of the picked line when that layer is not most of the
// sheet, else every line of the picked line's drawing style, or that style's repeated shape and its
// copies; the texts inside may go with them. A click on a text away from the lines proposes its kind of
// text, and one on an image away from lines and texts proposes that image. The proposal is shown in red with its choices in the tool bar; each hiding is one undoable step.
import { translate } from "../../../i18n";
import { pageImageBoxes } from "../../../plans/pdf";
import { styledSegments, type StyledSegment } from "../../../plans/vectors";
import type { Segment } from "../../../plans/vectors";
import { metresPerPoint } from "../../document";
import {
  doorsAmong, geometryOf, imageKey, longLines, pieces, shapeCopies, shapeKey, styledTextBoxes, styleKey, textKey, textsInside, textStyleKey,
  type Seg, type StyledLine, type TextBox,
} from "../hiding";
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

export { styleKey };

interface Proposal {
  kind: "layer" | "lines" | "text" | "image";
  layer?: { id: string; name: string };
  /** The picked line's style, and the lines of that style (or of the layer). */
  style?: string;
  lines: readonly Seg[];
  shape?: { sig: string; copies: readonly (readonly StyledLine[])[] };
  mode: "style" | "shape";
  /** Texts inside the proposed shapes, and whether they go too. */
  inside: readonly TextBox[];
  insideShape: readonly TextBox[];
  withText: boolean;
  doors: number;
  texts?: readonly TextBox[];
  textStyle?: string;
  image?: Seg;
}

export class HideTool extends CanvasTool {
  readonly id = "hide" as const;
  private proposal: Proposal | null = null;
  private lastLayer: { id: string; name: string } | null = null;

  down(raw: P, _s: Snap, _e: Press): boolean {
    void this.hideAt(raw);
    return true;
  }

  override cancel(): boolean {
    if (!this.proposal) return super.cancel();
    this.show(null);
    return true;
  }

  private show(p: Proposal | null) {
    this.proposal = p;
    this.env.redraw();
  }

  private async hideAt(raw: P): Promise<void> {
    const env = this.env;
    const tol = 8 / env.zoom;
    const seg = near(env.index.near(raw, tol) as Segment[], raw, tol);
    let texts: TextBox[] = [];
    try {
      texts = await styledTextBoxes(env.ctx.doc, env.page);
    } catch {
      texts = [];
    }
    // A click inside a text, away from the lines, proposes that kind of text.
    const onText = texts.find((t) => raw[0] >= t.x0 && raw[0] <= t.x1 && raw[1] >= t.y0 && raw[1] <= t.y1);
    const lineDist = seg ? distTo(seg, raw) * env.zoom : Infinity;
    if (onText && lineDist > 1.5) {
      const same = texts.filter((t) => t.key === onText.key);
      return this.show({ kind: "text", lines: [], mode: "style", inside: [], insideShape: [], withText: false, doors: 0, texts: same, textStyle: onText.key });
    }
    // A click on a picture of the sheet, away from the lines, proposes that picture.
    if (lineDist > 1.5) {
      const images = await pageImageBoxes(env.ctx.doc, env.page);
      const hidden = new Set(env.session.state.chidden);
      const onImage = images.filter((b) => raw[0] >= b.x0 && raw[0] <= b.x1 && raw[1] >= b.y0 && raw[1] <= b.y1 && !hidden.has(imageKey(b)))
        .sort((a, b) => (a.x1 - a.x0) * (a.y1 - a.y0) - (b.x1 - b.x0) * (b.y1 - b.y0))[0];
      if (onImage) return this.show({ kind: "image", lines: [], mode: "style", inside: [], insideShape: [], withText: false, doors: 0, image: onImage });
    }
    if (!seg) return env.notify(translate("لا خط تحت النقرة. انقر على خط من الرسم."));
    const all = env.segments;
    const mpp = env.scale ? metresPerPoint(env.scale) : null;
    // A layer that holds at most half of the sheet's lines is hidden whole.
    if (seg.oc !== undefined) {
      const on = all.filter((s) => s.oc === seg.oc);
      const layer = env.ctx.layers?.find((l) => l.id === seg.oc);
      if (on.length * 2 <= all.length && layer) {
        const inside = textsInside(texts, pieces(on));
        return this.show({ kind: "layer", layer, lines: on, mode: "style", inside, insideShape: inside, withText: false, doors: doorsAmong(on, all) });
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
    const shape = shapeCopies(same, picked) ?? undefined;
    const geo = new Set(same.map(geometryOf));
    const proposed = all.filter((g) => geo.has(geometryOf(g)));
    const doors = doorsAmong(proposed, all);
    // The shape first when the style holds long lines (walls) or doors.
    const mode = shape && (longLines(same, mpp) > 20 || doors >= 3) ? "shape" : "style";
    this.show({
      kind: "lines", style: picked.key, lines: same, shape, mode, withText: false, doors,
      inside: textsInside(texts, pieces(same)), insideShape: shape ? textsInside(texts, shape.copies) : [],
    });
  }

  private apply() {
    const p = this.proposal;
    if (!p) return;
    const env = this.env;
    const now = env.session.state;
    const chidden = [...now.chidden];
    const add = (k: string) => { if (!chidden.includes(k)) chidden.push(k); };
    const texts = p.mode === "shape" ? p.insideShape : p.inside;
    if (p.withText) for (const t of texts) add(textKey(t));
    let notice: string;
    if (p.kind === "image") {
      add(imageKey(p.image!));
      notice = translate("أُخفيت الصورة من اللوحة. للتراجع اضغط Ctrl+Z.");
    } else if (p.kind === "text") {
      add(textStyleKey(p.textStyle!));
      notice = translate("أُخفيت {n} كتابة من هذا النوع. للتراجع اضغط Ctrl+Z.", { n: p.texts?.length ?? 0 });
    } else if (p.kind === "layer") {
      this.lastLayer = p.layer!;
      notice = translate("أُخفيت طبقة «{v}».", { v: p.layer!.name });
    } else if (p.mode === "shape" && p.shape) {
      add(shapeKey(p.style!, p.shape.sig));
      notice = translate("أُخفي الشكل ونسخه: {c} نسخة. للتراجع اضغط Ctrl+Z.", { c: p.shape.copies.length });
    } else {
      add(styleKey(p.style!));
      notice = translate("أُخفي {n} خطاً من الرسم. للتراجع اضغط Ctrl+Z.", { n: p.lines.length });
    }
    const hidden = p.kind === "layer" ? [...now.hidden, p.layer!.id] : now.hidden;
    env.session.change({ hidden, chidden }, "v");
    this.show(null);
    env.notify(notice);
  }

  override overlay() {
    const p = this.proposal;
    if (!p) return null;
    const px = 1 / this.env.zoom;
    const lines = p.mode === "shape" && p.shape ? p.shape.copies.flat() : p.lines;
    const texts = p.kind === "text" ? p.texts ?? [] : p.withText ? (p.mode === "shape" ? p.insideShape : p.inside) : [];
    return (
      <g data-testid="tk-hide-proposal">
        {lines.map((s, i) => <line key={`x${i}`} x1={s.x0} y1={s.y0} x2={s.x1} y2={s.y1} stroke="#dc2626" strokeWidth={3 * px} />)}
        {p.image && <rect x={p.image.x0} y={p.image.y0} width={p.image.x1 - p.image.x0} height={p.image.y1 - p.image.y0} fill="rgba(220,38,38,0.25)" stroke="#dc2626" strokeWidth={3 * px} />}
        {texts.map((t, i) => <rect key={`t${i}`} x={t.x0} y={t.y0} width={t.x1 - t.x0} height={t.y1 - t.y0} fill="rgba(220,38,38,0.25)" stroke="#dc2626" strokeWidth={px} />)}
      </g>
    );
  }

  override bar() {
    const p = this.proposal;
    if (p) {
      const set = (next: Partial<Proposal>) => this.show({ ...p, ...next });
      const texts = p.mode === "shape" ? p.insideShape : p.inside;
      const message = p.kind === "image"
        ? translate("ستُخفى هذه الصورة من اللوحة (المُبرزة بالأحمر).")
        : p.kind === "text"
        ? translate("ستُخفى كتابات هذا النوع: {n} (المُبرزة بالأحمر).", { n: p.texts?.length ?? 0 })
        : p.kind === "layer"
          ? translate("ستُخفى طبقة «{l}»: {n} خطاً (المُبرزة بالأحمر).", { l: p.layer!.name, n: p.lines.length })
          : p.mode === "shape" && p.shape
            ? translate("سيُخفى هذا الشكل ونسخه: {c} نسخة، {n} خطاً (المُبرزة بالأحمر).", { c: p.shape.copies.length, n: p.shape.copies.reduce((k, c) => k + c.length, 0) })
            : translate("ستُخفى خطوط هذا النمط: {n} خطاً (المُبرزة بالأحمر).", { n: p.lines.length });
      return (
        <span className="tk-hide-bar" role="group" aria-label={translate("إخفاء بالنقر")}>
          <span>{message}</span>
          {p.shape && (
            <>
              <label><input type="radio" name="tk-hide-mode" checked={p.mode === "style"} onChange={() => set({ mode: "style" })} /> {translate("كل خطوط هذا النمط ({n})", { n: p.lines.length })}</label>
              <label><input type="radio" name="tk-hide-mode" checked={p.mode === "shape"} onChange={() => set({ mode: "shape" })} /> {translate("هذا الشكل ونسخه ({n})", { n: p.shape.copies.length })}</label>
            </>
          )}
          {p.kind !== "text" && p.kind !== "image" && texts.length > 0 && (
            <label><input type="checkbox" checked={p.withText} onChange={(e) => set({ withText: e.target.checked })} /> {translate("وأخفِ الكتابة داخلها ({n})", { n: texts.length })}</label>
          )}
          {p.doors > 0 && <span>{translate("أبواب: تُخفى من العرض وتبقى في القياس بالنقر.")}</span>}
          <button type="button" onClick={() => this.apply()}>{translate("أخفِها")}</button>
          <button type="button" onClick={() => this.show(null)}>{translate("إلغاء")}</button>
        </span>
      );
    }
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

function distTo(s: Seg, p: P): number {
  const dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
  const t = l2 ? Math.max(0, Math.min(1, ((p[0] - s.x0) * dx + (p[1] - s.y0) * dy) / l2)) : 0;
  return Math.hypot(p[0] - s.x0 - t * dx, p[1] - s.y0 - t * dy);
}
