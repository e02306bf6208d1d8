// Bills of quantities as the page reads them.
export { readSpreadsheet } from './spreadsheet';
export type { SheetTable, SpreadsheetFile } from './spreadsheet';
export { parseCSV } from './csv';
export { parseNumber, plainHeader, normalizeUnit } from './cells';
export { guessHeaderRow, guessColumns, guessSheetColumns, inferColumns, autoRead } from './columns';
export type { ColumnMap, ReadGuess, Role } from './columns';
export type { ReadFailure } from './errors';
