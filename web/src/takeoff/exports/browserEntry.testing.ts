// Test helper: what the browser tests call, bundled for the page as the program bundles it.
export { buildSheetsPdf } from "./sheetsPdf";
export { buildAnnotatedPdf } from "./annotated";
export { exportItems } from "./items";
export { readPdfOptions } from "./pdfLayout";
