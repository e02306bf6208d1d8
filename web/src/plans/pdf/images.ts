// Where a sheet paints its pictures (logos, photos, scanned parts): each image's box in scale-1 viewport units,
// the same units the skip set's image boxes use.
import { docPromiseCache } from "./cache";
import type { PdfDoc } from "./document";
import type { Box } from "./text";

// PDF.js operator numbers (pdfjs-dist 4.10 OPS).
const OP = {
  save: 10, restore: 11, transform: 12, paintFormXObjectBegin: 74, paintFormXObjectEnd: 75,
  paintImageMaskXObject: 83, paintImageMaskXObjectGroup: 84, paintImageXObject: 85, paintInlineImageXObject: 86,
  paintInlineImageXObjectGroup: 87, paintImageXObjectRepeat: 88, paintImageMaskXObjectRepeat: 89, paintSolidColorImageMask: 90,
} as const;

const IMAGE_OPS: ReadonlySet<number> = new Set([
  OP.paintImageMaskXObject, OP.paintImageXObject, OP.paintInlineImageXObject, OP.paintSolidColorImageMask,
]);

type M = [number, number, number, number, number, number];

const mul = (m: M, n: ArrayLike<number>): M => [
  m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
  m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
];

const isMatrix = (v: unknown): v is ArrayLike<number> => !!v && typeof (v as ArrayLike<number>).length === "number" && (v as ArrayLike<number>).length >= 6;

/** The boxes of the images an operator list paints: the unit square through the transform, then the view. */
export function imageBoxesOf(ops: { fnArray: ArrayLike<number>; argsArray: ArrayLike<unknown> }, view: ArrayLike<number>): Box[] {
  const out: Box[] = [];
  let ctm: M = [1, 0, 0, 1, 0, 0];
  const stack: M[] = [];
  for (let i = 0; i < ops.fnArray.length; i++) {
    const fn = ops.fnArray[i]!;
    const args = ops.argsArray[i] as unknown[] | null;
    if (fn === OP.save || fn === OP.paintFormXObjectBegin) {
      stack.push(ctm);
      if (fn === OP.paintFormXObjectBegin && isMatrix(args?.[0])) ctm = mul(ctm, args[0] as ArrayLike<number>);
    } else if (fn === OP.restore || fn === OP.paintFormXObjectEnd) {
      ctm = stack.pop() ?? ctm;
    } else if (fn === OP.transform && args && args.length >= 6) {
      ctm = mul(ctm, args as number[]);
    } else if (IMAGE_OPS.has(fn)) {
      const m = mul(view as unknown as M, ctm);
      const xs: number[] = [], ys: number[] = [];
      for (const [u, v] of [[0, 0], [1, 0], [0, 1], [1, 1]] as const) {
        xs.push(m[0] * u + m[2] * v + m[4]);
        ys.push(m[1] * u + m[3] * v + m[5]);
      }
      out.push({ x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) });
    }
  }
  return out;
}

const cache = docPromiseCache<number, Box[]>();

/** The images painted on a sheet, by their boxes; none when the page cannot be read. */
export function pageImageBoxes(doc: PdfDoc, page: number): Promise<Box[]> {
  return cache.get(doc, page, async () => {
    try {
      const p = await doc.getPage(page);
      const ops = await p.getOperatorList({ intent: "print" });
      return imageBoxesOf(ops, p.getViewport({ scale: 1 }).transform);
    } catch {
      return [];
    }
  });
}
