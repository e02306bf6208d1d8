// The online price extraction for PDF files and pictures: the request sent and the answer read back
// as a sheet with fixed columns. The answer is outside input: only known fields of the right type count.
import { isComponent, type Component } from "../pricing/model";
import { serviceSheet } from "./priceImport";
import type { ExtractionAnswer, ExtractionRequest } from "./hooks";

const text = (v: unknown, max = 200) => (typeof v === "string" ? v.trim().slice(0, max) : "");

/** The request body: a PDF with its page count and Base64 content, or a picture, with the city and language. */
export function extractionBody(req: ExtractionRequest, encoded: { data?: string; pages?: number | null; image?: unknown }, lang: string): Record<string, unknown> {
  const body: Record<string, unknown> = { lang, city: req.city, source_name: req.name };
  if (req.kind === "pdf") {
    const pdf: Record<string, unknown> = { name: req.name, data: encoded.data ?? "" };
    if (typeof encoded.pages === "number" && encoded.pages > 0) pdf.pages = encoded.pages;
    body.pdf_file = pdf;
  } else body.images = [encoded.image];
  return body;
}

/** The service's answer as a sheet, with the supplier, date, VAT flag and coverage it names. */
export function readExtraction(name: string, answer: unknown): ExtractionAnswer {
  const a = typeof answer === "object" && answer !== null ? (answer as Record<string, unknown>) : {};
  const out: ExtractionAnswer = { sheet: serviceSheet(name, a.items).sheet };
  const supplier = text(a.supplier_name) || text(a.supplier);
  if (supplier) out.supplierName = supplier;
  const date = text(a.date, 10);
  if (/^\d{4}-\d{2}-\d{2}$/.test(date)) out.date = date;
  if (typeof a.vat === "boolean") out.vat = a.vat;
  else if (a.vat === null) out.vat = null;
  if (isComponent(a.covers)) out.covers = a.covers as Component;
  return out;
}
