// The chosen pages of a PDF as a new, smaller PDF for upload to the analysis service.

export const PDF_MAX_PAGES = 40;
export const PDF_MAX_BYTES = 26_214_400;
const CHUNK = 32_768;

export interface PdfSubset { name: string; data: string; size: number }

// The bytes go to text in chunks (fromCharCode takes a bounded argument list) and to Base64 once: chunks encoded
// alone would put padding inside the text, since the chunk size is no multiple of 3.
export function toBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += CHUNK) parts.push(String.fromCharCode(...bytes.subarray(i, i + CHUNK)));
  return btoa(parts.join(""));
}

// Pages are 1-based and copied in the order given; `finish` may add to the new document before it is written (the
// analysis upload declares the pages' layers there).
export async function subsetPdf(
  bytes: Uint8Array | ArrayBuffer, pages: readonly number[], name: string, finish?: (out: import("pdf-lib").PDFDocument) => void,
): Promise<PdfSubset> {
  // the PDF writer is large: loaded when a subset is first made, not with the page
  const { PDFDocument } = await import("pdf-lib");
  const src = await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false });
  const count = src.getPageCount();
  const wanted = pages.map((p) => {
    if (!Number.isInteger(p) || p < 1 || p > count) throw new RangeError(`page ${p} is not in the document`);
    return p - 1;
  });
  const out = await PDFDocument.create({ updateMetadata: false });
  for (const page of await out.copyPages(src, wanted)) out.addPage(page);
  finish?.(out);
  const saved = await out.save({ useObjectStreams: true });
  return { name, data: toBase64(saved), size: saved.length };
}
