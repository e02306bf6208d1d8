// Functions the take-off workspace applies to drawings: schedules, stairs, steel, structural items, the overlay DXF.
export { asciiDigits, elementCode, type SheetText } from "./codes";
export { readDimensionSchedule, guessUnit, type DimensionSchedule, type DimensionRow, type ScheduleUnit } from "./dimensions";
export { readOpeningSchedule, type OpeningRow } from "./openings";
export { readStair, readCurvedStair, textsInRegions, type StairResult, type CurvedStair } from "./stair";
export { steelSection, COMMON_SECTIONS, STEEL_DENSITY, type SteelSection } from "./steel";
export * from "./structural";
export { discipline, disciplineScores, type Discipline } from "./discipline";
export * from "./overlay";
export * from "./blocks";
