// Seams to services and screens that other parts own: the online price extraction for PDF files and
// pictures, set by whoever brings that service in.
import type { Sheet } from "./priceImport";

export interface ExtractionRequest {
  name: string;
  bytes: Uint8Array;
  kind: "pdf" | "picture";
  city: string;
}
export interface ExtractionAnswer {
  sheet: Sheet;
  supplierName?: string;
  date?: string;
  vat?: boolean | null;
  covers?: import("../pricing/model").Component;
}
export type PriceExtraction = (req: ExtractionRequest) => Promise<ExtractionAnswer>;

let extraction: PriceExtraction | null = null;
export function setPriceExtraction(fn: PriceExtraction | null): void {
  extraction = fn;
}
export function priceExtraction(): PriceExtraction | null {
  return extraction;
}
