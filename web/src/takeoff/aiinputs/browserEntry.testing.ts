// Test helper: what the browser tests call, bundled for the page as the program bundles it.
export { configurePdfAssets, openPdf } from "../../plans/pdf";
export { drawingCensus } from "./read";
export { contactSheet } from "./prepare";
