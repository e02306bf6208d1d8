// What the other screens use of supplier imports, quotation requests, replies and write-back.
export { autoSetup, buildRows, detectMode, guessDivision, pricedCount, projectRef, rfqReply } from "./priceImport";
export { planExport, recordSent } from "./rfq/plan";
export type { ExportPlan, PlanFile } from "./rfq/plan";
export { requestBook } from "./rfq/requestBook";
export type { RequestBookOptions } from "./rfq/requestBook";
export { reconcile, reconcileBook, RECONCILE_FILE } from "./rfq/reconcile";
export { isReply, offersFromReply, packagesTouched, readReply, replyFileCheck } from "./rfq/reply";
export { tenderTag, parseRef } from "./rfq/tenderView";
export { applyPicks, pickCheapest, pickContractor } from "./offers/compare";
export { Replies } from "./offers/Replies";
export { DistributionMenu } from "./DistributionMenu";
export { QuoteRequestDialog } from "./request/QuoteRequestDialog";
export { WriteBackPanel, hasClientOrigin } from "./writeback/WriteBackPanel";
export { patchXlsx, patchSheetXml, formulaCells } from "./writeback/patch";
export { setPriceExtraction } from "./hooks";
export { PRICE_IMPORT_PAGE } from "./pages";
