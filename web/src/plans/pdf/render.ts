// Rendering a sheet or a crop of it to a canvas, optionally without chosen layers and vectors.
import type { PdfDoc } from "./document";
import { skipping, type SkipSet } from "./skipping";
import { WHOLE_PAGE, type Crop } from "./text";

export interface Layer {
  id: string;
  name: string;
  visible: boolean;
}

// Independent batches of heavy renders wait for each other through this one promise.
export const renderGate: { p: Promise<unknown> } = { p: Promise.resolve() };

/** Heavy renders of independent callers one after the other: the work waits for the batch before it. */
export function gated<T>(work: () => Promise<T>): Promise<T> {
  const mine = renderGate.p.catch(() => undefined).then(work);
  renderGate.p = mine.catch(() => undefined);
  return mine;
}

export async function listLayers(doc: PdfDoc): Promise<Layer[]> {
  try {
    const cfg = await doc.getOptionalContentConfig();
    const out: Layer[] = [];
    const groups = (cfg.getGroups() ?? {}) as Record<string, { name?: string | null; visible?: boolean }>;
    for (const id of Object.keys(groups)) {
      const g = groups[id];
      out.push({ id, name: g.name || id, visible: g.visible !== false });
    }
    return out;
  } catch {
    return [];
  }
}

function newCanvas(w: number, h: number): HTMLCanvasElement {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
}

// Pixel size, scale and offset of a crop rendered so that its longer side is `size` pixels.
export function renderFrame(pageW: number, pageH: number, size: number, crop: Crop = WHOLE_PAGE) {
  const cw = (crop.x1 - crop.x0) * pageW;
  const ch = (crop.y1 - crop.y0) * pageH;
  const scale = size / Math.max(cw, ch);
  return {
    scale,
    width: Math.max(1, Math.round(cw * scale)),
    height: Math.max(1, Math.round(ch * scale)),
    offsetX: crop.x0 * pageW * scale,
    offsetY: crop.y0 * pageH * scale,
  };
}

export async function renderPage(
  doc: PdfDoc,
  pageNumber: number,
  size: number,
  crop?: Crop,
  hiddenLayers?: readonly string[],
  skip?: SkipSet,
): Promise<HTMLCanvasElement> {
  const page = await doc.getPage(pageNumber);
  const base = page.getViewport({ scale: 1 });
  const f = renderFrame(base.width, base.height, size, crop ?? WHOLE_PAGE);
  const canvas = newCanvas(f.width, f.height);
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, f.width, f.height);
  let optionalContentConfigPromise;
  if (hiddenLayers?.length) {
    optionalContentConfigPromise = doc.getOptionalContentConfig({ intent: "print" }).then((cfg) => {
      for (const id of hiddenLayers) cfg.setVisibility(id, false);
      return cfg;
    });
  }
  const skipping_ = skip && (skip.segs.length || skip.textBoxes.length || skip.images.length);
  const target = skipping_
    ? skipping(ctx, (x, y) => [(x + f.offsetX) / f.scale, (y + f.offsetY) / f.scale], skip!)
    : ctx;
  await page.render({
    canvasContext: target,
    viewport: page.getViewport({ scale: f.scale }),
    intent: "print",
    transform: [1, 0, 0, 1, -f.offsetX, -f.offsetY],
    optionalContentConfigPromise,
  }).promise;
  return canvas;
}

export function renderForUpload(doc: PdfDoc, pageNumber: number, crop?: Crop): Promise<HTMLCanvasElement> {
  return renderPage(doc, pageNumber, 2400, crop);
}
