// What other screens use of the take-off exports: the annotated review PDF of an AI take-off, and
// the seams through which the item quantity rules give the rooms' derived rows and the table rows.
export { saveAnnotatedPdf } from "./annotatedSave";
export { marksFromPositions, type AnnotatedItem, type PageMarks, type NormShape } from "./annotatedMarks";
export { setDerivedRows, setQuantityRows, ruleRoomRows, type QuantityRowsOf, type RoomRowsOf } from "./hooks";
export type { DerivedRow, DerivedRowsOf } from "./schedules";
export type { TableRow } from "./sheetsPdf";
export type { ExportItem } from "./items";
