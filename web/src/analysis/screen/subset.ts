// The chosen pages of a drawing set as one PDF, in page order, their layers still switchable.
export async function subsetPdf(bytes: Uint8Array, pages: readonly number[]): Promise<Uint8Array> {
  // the PDF writer is large: loaded when a drawing set is first sent, not with the page
  const [{ PDFDocument }, { declareLayers }] = await Promise.all([import("pdf-lib"), import("../../takeoff/aiinputs/assemble")]);
  const src = await PDFDocument.load(bytes, { ignoreEncryption: true });
  const out = await PDFDocument.create();
  const indices = [...new Set(pages)].sort((a, b) => a - b).map((p) => p - 1).filter((i) => i >= 0 && i < src.getPageCount());
  for (const page of await out.copyPages(src, indices)) out.addPage(page);
  declareLayers(out);
  return out.save({ useObjectStreams: false });
}
