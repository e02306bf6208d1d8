// The chosen pages of a drawing set as one PDF, in page order, their layers still switchable.
import { PDFDocument } from "pdf-lib";
import { declareLayers } from "../../takeoff/aiinputs/assemble";

export async function subsetPdf(bytes: Uint8Array, pages: readonly number[]): Promise<Uint8Array> {
  const src = await PDFDocument.load(bytes, { ignoreEncryption: true });
  const out = await PDFDocument.create();
  const indices = [...new Set(pages)].sort((a, b) => a - b).map((p) => p - 1).filter((i) => i >= 0 && i < src.getPageCount());
  for (const page of await out.copyPages(src, indices)) out.addPage(page);
  declareLayers(out);
  return out.save({ useObjectStreams: false });
}
