// Symbol search, symbol families, the symbol library and the user's own item definitions.
export { searchPage, searchPageSync, prepareTemplate, SearchCancelled, COVERAGE, MINIMUM, type Hit, type Seg, type Box4, type Quad } from "./match";
export { searchPages, selectionLabel, selectionCut, tagHits, isLegendTitle, type SearchResult, type SymbolPages, type PlacedText, type SelectionBox } from "./pages";
export { readLibrary, saveToLibrary, findInLibrary, searchLibrary, toReal, toPage, LIBRARY_KEY, type SymbolEntry, type LibraryHits, type KeyStore } from "./library";
export { familyOf, fitOf, blockBaseName, type Family, type Fit } from "./families";
export { listCustomItems, saveCustomItem, deleteCustomItem, CUSTOM_ITEMS_KEY, type CustomItem, type MeasureMode } from "./custom";
