// Vector extraction, line runs and layers.
export type { Segment, StyledSegment, StrokeRun, LayerStats, PageVectors } from "./segment";
export { segLength, styledOf } from "./segment";
export { extractVectors } from "./extract";
export {
  pageVectors, pageSegments, styledSegments, visibleSegments, setHiddenLayers, hiddenLayers, setRemovedSegments,
  removedSegments, segmentsPerLayer, layerStats, styleGroups, groupStyles, groupKeyOf,
} from "./page";
export type { StyleGroup } from "./page";
export { arabicNormal, isAnnotationLayer, layerRoles, pageLayerRoles, roleByName } from "./roles";
export type { LayerRole } from "./roles";
export { drawingClusters, segmentsInBox } from "./clusters";
export { lineRunAt, lineRunAtPoint, legendAreas, isLegendWord } from "./lineRun";
export type { LineRun } from "./lineRun";
export { yieldNow } from "./yieldNow";
export type { Pt, Rect } from "./geometry";
export { tagScheduleRegions } from "./schedules";
export { mainDrawingArea } from "./mainArea";
