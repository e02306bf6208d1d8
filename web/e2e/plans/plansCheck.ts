// Loaded into the real page by plans.spec.ts: the PDF plan services driven from the test, with
// plain data in and out.
import { listLayers, openPdf, pageInfos, pageTextBoxes, renderPage, type PdfDoc, type SkipSet } from "../../src/plans/pdf";
import { pageSegments } from "../../src/plans/vectors";

const docs: PdfDoc[] = [];
const bytesOf = (b64: string) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));

async function open(b64: string): Promise<{ id: number } | { code: string; message: string }> {
  try {
    docs.push(await openPdf(bytesOf(b64)));
    return { id: docs.length - 1 };
  } catch (e) {
    return e as { code: string; message: string };
  }
}

// Whether the pixel under each page point (scale-1 viewport units) is drawn (darker than mid grey).
async function inked(id: number, size: number, points: [number, number][], hidden?: string[], skip?: SkipSet): Promise<boolean[]> {
  const doc = docs[id];
  const canvas = await renderPage(doc, 1, size, undefined, hidden, skip);
  const vp = (await doc.getPage(1)).getViewport({ scale: 1 });
  const k = canvas.width / vp.width;
  const img = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
  return points.map(([x, y]) => {
    let min = 255;
    for (let dy = -1; dy <= 1; dy++) {
      for (let dx = -1; dx <= 1; dx++) {
        const i = ((Math.round(y * k) + dy) * img.width + Math.round(x * k) + dx) * 4;
        min = Math.min(min, img.data[i], img.data[i + 1], img.data[i + 2]);
      }
    }
    return min < 128;
  });
}

(window as unknown as { __plans: unknown }).__plans = {
  open,
  inked,
  infos: (id: number, cadName?: string) => pageInfos(docs[id], { cadName }),
  layers: (id: number) => listLayers(docs[id]),
  segments: (id: number) => pageSegments(docs[id], 1),
  textBoxes: (id: number) => pageTextBoxes(docs[id], 1),
};
