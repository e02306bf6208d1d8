// Page subsets for upload, text drawn as strokes and OCR of small texts.
export { subsetPdf, toBase64, PDF_MAX_PAGES, PDF_MAX_BYTES, type PdfSubset } from "./subset";
export { findStrokeText, packSegments, MM, type PackedSegments, type StrokeLine, type StrokeTextReply, type StrokeSeg } from "./strokeText";
export { StrokeTextFinder, strokeText, WORKER_FROM, type StrokeTextResult, type StrokeTextLine } from "./client";
export { readStrokeText, readStrokeTextOf, acceptEnglish, acceptArabic, rasterPlan, tesseractEngine, type OcrLine, type OcrDeps } from "./ocr";
export { letteringStrokes, withoutLettering } from "./lettering";
