// Reading a drawing for the census: the boxes of the form objects drawn on each layer (symbols and
// blocks of CAD programs), and the page texts; then the census and its facts for the analysis.
import { listLayers, pageTextData, type PdfDoc } from "../../plans/pdf";
import { resolveScale } from "../../plans/scale";
import { pointInPolygon } from "../../plans/rooms";
import { autoRooms } from "./autoRooms";
import { census, factsText, type Box, type Census, type CensusRoom, type FormBox, type PageText } from "./census";
import { classifyLayer } from "./layers";

// PDF.js operator numbers (pdfjs-dist 4.10).
const OP = {
  save: 10, restore: 11, transform: 12, moveTo: 13, lineTo: 14, curveTo: 15, curveTo2: 16, curveTo3: 17, rectangle: 19,
  paintFormXObjectBegin: 74, paintFormXObjectEnd: 75, beginMarkedContent: 69, beginMarkedContentProps: 70, endMarkedContent: 71, constructPath: 91,
} as const;

type M = [number, number, number, number, number, number];
const mul = (m: M, n: readonly number[]): M => [
  m[0] * n[0]! + m[2] * n[1]!, m[1] * n[0]! + m[3] * n[1]!, m[0] * n[2]! + m[2] * n[3]!, m[1] * n[2]! + m[3] * n[3]!,
  m[0] * n[4]! + m[2] * n[5]! + m[4], m[1] * n[4]! + m[3] * n[5]! + m[5],
];
const apply = (m: M, x: number, y: number): [number, number] => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

export interface Ops { fnArray: ArrayLike<number>; argsArray: ArrayLike<unknown> }

const MAX_OPS = 3_000_000;

/**
 * The box of every outermost form object drawn while a layer is active, in viewport points;
 * `view` is the scale-1 viewport transform, `layerName` the name of a layer id.
 */
export function formBoxes(ops: Ops, view: readonly number[], layerName: (id: string) => string | null): FormBox[] {
  const out: FormBox[] = [];
  let ctm: M = [1, 0, 0, 1, 0, 0];
  const stack: M[] = [];
  const marks: (string | null)[] = [];
  let depth = 0;
  let cur: { layer: string; box: Box | null } | null = null;
  // whether the outermost form began on a layer (then the layer inside it does not change it)
  let layered = false;
  const layerNow = () => {
    for (let i = marks.length - 1; i >= 0; i--) if (marks[i] !== null) return marks[i]!;
    return null;
  };
  const grow = (x: number, y: number) => {
    if (!cur || !Number.isFinite(x) || !Number.isFinite(y)) return;
    const [vx, vy] = apply(mul(view as M, ctm), x, y);
    const b = cur.box;
    cur.box = b ? [Math.min(b[0], vx), Math.min(b[1], vy), Math.max(b[2], vx), Math.max(b[3], vy)] : [vx, vy, vx, vy];
  };
  const n = Math.min(ops.fnArray.length, MAX_OPS);
  for (let i = 0; i < n; i++) {
    const fn = ops.fnArray[i];
    const args = ops.argsArray[i] as unknown[] | null;
    switch (fn) {
      case OP.save: stack.push(ctm); break;
      case OP.restore: if (stack.length) ctm = stack.pop()!; break;
      case OP.transform: if (Array.isArray(args) && args.length === 6) ctm = mul(ctm, args as number[]); break;
      case OP.beginMarkedContentProps: {
        const id = args?.[0] === "OC" ? (args?.[1] as { id?: unknown } | null)?.id : undefined;
        marks.push(id === undefined || id === null ? null : String(id));
        // a form that names its layer inside itself
        if (depth >= 1 && !cur && !layered) {
          const name = id !== undefined && id !== null ? layerName(String(id)) : null;
          if (name !== null) cur = { layer: name, box: null };
        }
        break;
      }
      case OP.beginMarkedContent: marks.push(null); break;
      case OP.endMarkedContent: marks.pop(); break;
      case OP.paintFormXObjectBegin: {
        stack.push(ctm);
        const m = args?.[0];
        if (Array.isArray(m) && m.length === 6) ctm = mul(ctm, m as number[]);
        depth++;
        if (depth === 1) {
          const id = layerNow();
          const name = id !== null ? layerName(id) : null;
          cur = name !== null ? { layer: name, box: null } : null;
          layered = cur !== null;
        }
        break;
      }
      case OP.paintFormXObjectEnd:
        if (stack.length) ctm = stack.pop()!;
        depth = Math.max(0, depth - 1);
        if (depth === 0 && cur) {
          if (cur.box) out.push({ layer: cur.layer, box: cur.box });
          cur = null;
        }
        break;
      case OP.constructPath: {
        if (!cur) break;
        const mm = args?.[2] as ArrayLike<number> | undefined;
        if (mm && mm.length === 4 && Number.isFinite(mm[0]) && mm[0]! <= mm[2]!) {
          grow(mm[0]!, mm[1]!); grow(mm[2]!, mm[3]!); grow(mm[0]!, mm[3]!); grow(mm[2]!, mm[1]!);
        } else {
          const coords = (args?.[1] as ArrayLike<number>) ?? [];
          for (let k = 0; k + 1 < coords.length; k += 2) grow(coords[k]!, coords[k + 1]!);
        }
        break;
      }
    }
  }
  return out;
}

/** The census of a drawing: layered drawings get their symbol types, every drawing its tags. */
export async function drawingCensus(doc: PdfDoc, pages?: readonly number[], crops?: ReadonlyMap<number, { x0: number; y0: number; x1: number; y1: number }>): Promise<Census> {
  const layers = await listLayers(doc);
  const names = new Map(layers.map((l) => [l.id, l.name]));
  const layered = layers.some((l) => classifyLayer(l.name) !== null);
  const list = pages ?? Array.from({ length: doc.numPages }, (_, i) => i + 1);
  const scale = list.length ? await resolveScale(doc, list[0]!).then((r) => r.scale ?? null, () => null) : null;
  const input = [];
  for (const p of list) {
    const data = await pageTextData(doc, p);
    // text positions are in PDF space: the census works on the page as shown
    const texts: PageText[] = data.items.map((t) => {
      const [x, y] = data.viewport.convertToViewportPoint(t.x, t.y) as [number, number];
      return { s: t.s, x, y, h: t.h };
    });
    let boxes: FormBox[] = [];
    if (layered) {
      const page = await doc.getPage(p);
      const ops = await page.getOperatorList({ intent: "print" });
      boxes = formBoxes(ops, data.viewport.transform, (id) => names.get(id) ?? null);
      // Only the symbols inside the page's chosen part count.
      const c = crops?.get(p);
      if (c) {
        const { width: w, height: h } = data.viewport;
        boxes = boxes.filter((b) => {
          const x = (b.box[0] + b.box[2]) / 2 / w, y = (b.box[1] + b.box[3]) / 2 / h;
          return x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        });
      }
    }
    input.push({ page: p, boxes, texts });
  }
  const c = census({ layered, scale, pages: input });
  // rooms, with each type's positions counted per room
  if (scale && c.types.length > 0) {
    const rooms: CensusRoom[] = [];
    for (const p of list) {
      const found = await autoRooms(doc, p, scale).catch(() => null);
      for (const r of found?.rooms ?? []) {
        const symbols: Record<string, number> = {};
        for (const t of c.types) {
          const n = t.all.filter((x) => x.page === p && pointInPolygon((x.box[0] + x.box[2]) / 2, (x.box[1] + x.box[3]) / 2, r.poly)).length;
          if (n > 0) symbols[t.id] = n;
        }
        rooms.push({
          page: p, id: `${p}-${r.id}`, area: r.area, perim: r.perim, labels: r.labels, symbols,
          poly: r.poly.map((q) => [q.x, q.y] as [number, number]), bbox: [r.bbox.x0, r.bbox.y0, r.bbox.x1, r.bbox.y1],
        });
      }
    }
    if (rooms.length > 0) c.rooms = rooms;
  }
  return c;
}

export { factsText };
