// Page keys of the supplier and contractor screens.
export const PRICE_IMPORT_PAGE = "price-import";
export const REPLIES_PAGE = "tender-replies";
