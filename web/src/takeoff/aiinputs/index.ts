// What the analysis screens use of the AI take-off inputs.
export { StartScreen, RECENT_AI, type AiChoice, type SavedAnalysis, type StartScreenProps } from "./StartScreen";
export { prepareAiInputs, contactSheet, type PreparedInputs, type PrepareOptions } from "./prepare";
export { assembleInputs, type Assembled, type InputFile } from "./assemble";
export { focusPayload, knownCity, CITIES, GROUPS, NOTE_LIMIT, type Focus, type FocusPayload } from "./focus";
export { census, factsText, type Census, type CensusType, type CensusRoom } from "./census";
export { drawingCensus } from "./read";
export { autoRooms, labelRooms } from "./autoRooms";
export { planWarnings, GUIDANCE, isRoomLabel, type PlanFacts, type Warning, type InputKind } from "./warnings";
export { classifyLayer, type LayerClass } from "./layers";
