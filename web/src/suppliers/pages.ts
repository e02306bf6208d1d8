// Page keys of the supplier and contractor screens.
export const PRICE_IMPORT_PAGE = "price-import";
