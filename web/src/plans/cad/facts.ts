// Plan facts records that the readers produce and the sentence builders read.

export interface Room { name: string; area: number; perimeter?: number }
export interface Shape { layer: string; w_cm?: number; h_cm?: number; d_cm?: number; count: number; shape?: string }
export interface Label { name: string; count: number; layer: string }
export interface Level { name: string; elevation_m: number }
export type Counts = Record<string, number>;

export interface PlanFacts {
  kind: "dxf" | "ifc";
  doors: number;
  windows: number;
  rooms: Room[];
  roomsCount: number;
  roomsTotal: number;
  notes: string[];
  description?: string;
  stairs?: number;
  [more: string]: unknown;
}

export interface DxfFacts extends PlanFacts {
  kind: "dxf";
  doorNames: Counts;
  windowNames: Counts;
  doorTags: Counts;
  windowTags: Counts;
  doorsFrom: "blocks" | "tags" | "none";
  windowsFrom: "blocks" | "tags" | "none";
  shapes: Shape[];
  labels: Label[];
  entities: number;
  schedule?: { types: string[] };
  extrasSentence?: string;
}

export interface IfcFacts extends PlanFacts {
  kind: "ifc";
  walls: number;
  slabs: number;
  columns: number;
  beams: number;
  spaces: number;
}
