// The chosen pages of a drawing set as one PDF for the service, in page order, once each, their layers still
// switchable, within the upload's page and size limits.
import { PDF_MAX_BYTES, PDF_MAX_PAGES, subsetPdf, type PdfSubset } from "../../plans/strokes/subset";
import { checkPdfLimits } from "../requests/bodies";

// A bill read from a PDF has a page limit of its own.
export async function uploadSubset(bytes: Uint8Array, pages: readonly number[], name: string, maxPages = PDF_MAX_PAGES): Promise<PdfSubset> {
  const wanted = [...new Set(pages)].sort((a, b) => a - b);
  checkPdfLimits(wanted.length, 0, { pages: maxPages });
  const { declareLayers } = await import("../../takeoff/aiinputs/assemble");
  const pdf = await subsetPdf(bytes, wanted, name, declareLayers);
  checkPdfLimits(wanted.length, pdf.size, { pages: maxPages, bytes: PDF_MAX_BYTES });
  return pdf;
}
