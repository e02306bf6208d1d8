// Rooms on vector plans: tracing around clicks, whole-sheet rooms, room types and their quantities.
export type { Arc, Pt, PageGeometry, TracedRoom, TraceFailure, TraceResult } from "./trace";
export { setHiddenLayers } from "../vectors/page";
export { traceRooms, polygonArea, polygonPerimeter, metresPerPoint } from "./trace";
export type { AnalysisSegment, AnalysisVectors } from "./analysis";
export { analysisOf, packVectors, layerKind, cubicArc, circleThrough } from "./analysis";
export type { Room, AutoRooms, Box, PageText } from "./auto";
export { autoRoomsOf, sheetFrameOf } from "./auto";
export { RoomTracer } from "./tracer";
export type { RoomAtClicks, Separator, LabelSeededRooms } from "./page";
export {
  NO_SCALE, analysisVectors, shownAnalysisVectors, setRemovedWallSegments, setSeparators, separators, roomAtClicks, automaticRooms,
  roomsAtScale, sheetFrame, setLabelSeededRooms, setRoomTracer, pageTexts, doorsOfRoom, printedAreaOfRoom, splitCandidates, roomsSummaryOf, splitAtWallGaps,
} from "./page";
export type { RoomOnPage } from "./page";
export { pointInPolygon, printedAreaIn, splitCandidatesIn, splitAccepted, doorsOf, arcsFromChains } from "./checks";
export type { Basis, RoomItem, RoomType, Opening, RoomForItems } from "./types";
export { BUILT_IN_TYPES, roomTypeOf, itemQuantity, itemKey, openingSize } from "./types";
export { unionArea, unionPerimeter, isCoveredBy, offsetPolygon, arcLength, wallCentreSnap, sizeBesideLine, wallPairs } from "./geometry";
export type { Seg, WallSnap, WallPairs } from "./geometry";
export type { RoomFacts, FactsRoom, FactsRoomType, RoomsSummary, SummaryRoom, SummaryType, PageRooms } from "./summary";
export { roomsSummary, renumberRooms, isReinforcementText, SUMMARY_ABOUT } from "./summary";
export { RoomTypesEditor } from "./RoomTypesEditor";
export type { RoomTypesEditorProps } from "./RoomTypesEditor";
export { ROOM_TYPES_KEY, roomTypesOf, saveRoomTypes, restoreBuiltInTypes, newRoomType, readNumber, readHeight, searchLibrary } from "./typesEditing";
