// DXF to PDF, loaded on demand: `const { dxfToPdf } = await import("../plans/dxfpdf")`.
export { dxfToPdf, BLOCKS_PREFIX, EMPTY_DRAWING, UNIT_FIX_KEY, type DxfPdfResult, type Progress } from "./render";
export { AR_SHX_FONT, blockKind, cadText, looksArShx, randomName, shxArabic, visualRuns } from "./text";
export { reverseArabicLigatures } from "./font";
