// The take-off overlay as an AutoCAD 2000 drawing, loaded on demand: `await import("../plans/dxfwrite")`.
export { writeDxf2000, type DxfBlockDef, type DxfEnt, type DxfLayer, type Pt } from "./writeDxf2000";
