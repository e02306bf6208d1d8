// PDF plan services: the one door through which plan features reach PDF drawings.
export { openPdf, configurePdfAssets, protectedPdf, unreadablePdf, PROTECTED_PDF, UNREADABLE_PDF } from "./document";
export type { PdfDoc, PdfAssets } from "./document";
export { pageInfos } from "./pages";
export type { PageInfo, PageInfoOptions } from "./pages";
export { pageText, pageTextRuns, pageTextBoxes, pageTextData, cutText, WHOLE_PAGE } from "./text";
export type { Box, Crop, TextItem, TextRun, PageTextData } from "./text";
export { renderPage, renderForUpload, renderGate, gated, listLayers } from "./render";
export type { Layer } from "./render";
export { skipping } from "./skipping";
export type { SkipSet, SkipSegment, PageMapper } from "./skipping";
export { cadFileTitle, suggestScore, sheetTitle } from "./titles";
export { floorRank, sheetOrder } from "./sheetOrder";
export type { OrderedSheet } from "./sheetOrder";
export { readUploadImage, reduceUploadImage, reduceLargeUploadImage } from "./upload";
export { pageImageBoxes } from "./images";
