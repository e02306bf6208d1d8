// Scale detection.
export { COMMON_SCALES } from "./common";
export { scaleFromText } from "./fromText";
export { readDimension, dimTexts, pairDims, pairDimsAllPairs, scaleFromPairs } from "./dims";
export type { DimPair, DimEstimate, DimText } from "./dims";
export { doorRadiiOf, doorCheckOf } from "./doors";
export type { DoorCheck } from "./doors";
export { signatureOf, fnv1a } from "./signature";
export { CONFIRMED_KEY, CONFIRMED_LIMIT, confirmedScale, storeConfirmed } from "./confirmed";
export { readPrintedArea, printedAreasOf, areaRatioCheck } from "./areas";
export type { PrintedArea, MeasuredRoom, AreaCheck } from "./areas";
export { knownDimensionScale, measuredDistance, snapToEnd } from "./knownDimension";
export {
  dimPairs, scaleFromDims, doorRadii, doorCheck, pageSig, markerScale, decideScale, setScaleOverride, resolveScale,
  scaleConflicts, scaleConfirmed, printedAreas, areaScaleCheck, noteText, shownNote,
} from "./resolve";
export type { ScaleResult, ScaleLevel, ScaleSource, ScaleNote, RoomsAtScale } from "./resolve";
export { KnownDimensionDialog } from "./KnownDimensionDialog";
export type { KnownDimensionDialogProps } from "./KnownDimensionDialog";
