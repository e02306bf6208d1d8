// What a click with the hide tool can hide besides a layer: the lines of a drawing style, one repeated
// shape of that style and its copies, the texts of a text style, single texts inside hidden shapes, and images.
// Each is a key in the document's `chidden`.
import { pageTextRuns, type PdfDoc } from "../../plans/pdf";
import { doorRadiiOf } from "../../plans/scale/doors";
import type { Segment } from "../../plans/vectors";

export interface Seg { x0: number; y0: number; x1: number; y1: number }
export interface StyledLine extends Seg { key: string }
export interface TextBox { x0: number; y0: number; x1: number; y1: number; key: string }

export const styleKey = (key: string) => `s:${key}`;
export const shapeKey = (style: string, sig: string) => `r:${style}#${sig}`;
export const textStyleKey = (key: string) => `t:${key}`;
export const imageKey = (b: Seg) => `i:${[b.x0, b.y0, b.x1, b.y1].map((v) => Math.round(v * 10) / 10).join(",")}`;
export const textKey = (b: Seg) => `b:${[b.x0, b.y0, b.x1, b.y1].map((v) => Math.round(v * 10) / 10).join(",")}`;

const geo = (g: Seg) => `${g.x0},${g.y0},${g.x1},${g.y1}`;
const len = (g: Seg) => Math.hypot(g.x1 - g.x0, g.y1 - g.y0);

/** The connected pieces of a set of lines: lines meeting end to end (within half a point) are one piece. */
export function pieces<T extends Seg>(lines: readonly T[]): T[][] {
  const parent = lines.map((_, i) => i);
  const find = (i: number): number => (parent[i] === i ? i : (parent[i] = find(parent[i]!)));
  const at = new Map<string, number>();
  const join = (x: number, y: number, i: number) => {
    const k = `${Math.round(x * 2)},${Math.round(y * 2)}`;
    const j = at.get(k);
    if (j === undefined) at.set(k, i);
    else parent[find(i)] = find(j);
  };
  lines.forEach((g, i) => { join(g.x0, g.y0, i); join(g.x1, g.y1, i); });
  const groups = new Map<number, T[]>();
  lines.forEach((g, i) => {
    const r = find(i);
    const list = groups.get(r);
    if (list) list.push(g);
    else groups.set(r, [g]);
  });
  return [...groups.values()];
}

/** A piece's form whatever its place and turn: its number of lines and their lengths to half a point. */
export function signature(piece: readonly Seg[]): string {
  return `${piece.length}:${piece.map((g) => Math.round(len(g) * 2) / 2).sort((a, b) => a - b).join(",")}`;
}

const boxOf = (segs: readonly Seg[]): Seg => ({
  x0: Math.min(...segs.map((g) => Math.min(g.x0, g.x1))), y0: Math.min(...segs.map((g) => Math.min(g.y0, g.y1))),
  x1: Math.max(...segs.map((g) => Math.max(g.x0, g.x1))), y1: Math.max(...segs.map((g) => Math.max(g.y0, g.y1))),
});

/** The picked line's piece and its copies among the lines of its style. */
export function shapeCopies(style: readonly StyledLine[], picked: Seg): { sig: string; copies: StyledLine[][] } | null {
  const all = pieces(style);
  const own = all.find((p) => p.some((g) => geo(g) === geo(picked)));
  if (!own || own.length < 2) return null;
  const sig = signature(own);
  const copies = all.filter((p) => signature(p) === sig);
  return copies.length > 1 ? { sig, copies } : null;
}

/** The texts lying wholly inside the boxes of the pieces. */
export function textsInside(texts: readonly TextBox[], copies: readonly (readonly Seg[])[]): TextBox[] {
  const boxes = copies.map(boxOf);
  return texts.filter((t) => boxes.some((b) => t.x0 >= b.x0 && t.x1 <= b.x1 && t.y0 >= b.y0 && t.y1 <= b.y1));
}

/** The lines the keys hide, as their geometry. */
export function hiddenGeometry(keys: ReadonlySet<string>, styled: readonly StyledLine[]): Set<string> {
  const out = new Set<string>();
  const shapes = new Map<string, Set<string>>();
  for (const k of keys) {
    if (!k.startsWith("r:")) continue;
    const i = k.lastIndexOf("#");
    const style = k.slice(2, i), sig = k.slice(i + 1);
    (shapes.get(style) ?? shapes.set(style, new Set()).get(style)!).add(sig);
  }
  const byStyle = new Map<string, StyledLine[]>();
  for (const g of styled) {
    if (keys.has(styleKey(g.key))) out.add(geo(g));
    else if (shapes.has(g.key)) (byStyle.get(g.key) ?? byStyle.set(g.key, []).get(g.key)!).push(g);
  }
  for (const [style, lines] of byStyle) {
    const sigs = shapes.get(style)!;
    for (const p of pieces(lines)) if (sigs.has(signature(p))) for (const g of p) out.add(geo(g));
  }
  return out;
}

/** The texts the keys hide: by their text style, or one by one. */
export function hiddenTexts(keys: ReadonlySet<string>, texts: readonly TextBox[]): TextBox[] {
  return texts.filter((t) => keys.has(textStyleKey(t.key)) || keys.has(textKey(t)));
}

/** The boxes of the images the keys hide: each image key holds its box. */
export function hiddenImages(keys: Iterable<string>): Seg[] {
  const out: Seg[] = [];
  for (const k of keys) {
    if (!k.startsWith("i:")) continue;
    const v = k.slice(2).split(",").map(Number);
    if (v.length === 4 && v.every(Number.isFinite)) out.push({ x0: v[0]!, y0: v[1]!, x1: v[2]!, y1: v[3]! });
  }
  return out;
}

/**
 * How many doors the door finder recognises among the proposed lines: their quarter arcs, each with a
 * leaf from its centre among any of the sheet's straight lines (a door's leaf is often drawn in another style).
 */
export function doorsAmong(proposed: readonly Segment[], sheet: readonly Segment[]): number {
  return doorRadiiOf([...proposed.filter((g) => g.c), ...sheet.filter((g) => !g.c)]).length;
}

/** Lines at least 3 m long at the sheet's scale. */
export const longLines = (lines: readonly Seg[], metresPerPoint: number | null): number =>
  metresPerPoint === null ? 0 : lines.filter((g) => len(g) * metresPerPoint >= 3).length;

export { geo as geometryOf };

/** The boxes of a sheet's texts in page points (y down), each with its text style: the font and the size. */
export async function styledTextBoxes(doc: PdfDoc, page: number): Promise<TextBox[]> {
  return (await pageTextRuns(doc, page)).map((r) => ({ ...r.box, key: r.fk }));
}
