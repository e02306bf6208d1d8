// A picked DXF or IFC file read into plan facts: the native side decodes its text (code pages included), the
// reader turns it into facts; a file without a native path (the browser preview) is decoded on the page.
import type { FileRef } from "../../shell/api/types";
import { decode } from "../cad/decode";
import { readPlan, type ReadOptions } from "./readPlan";
import type { PlanReading } from "../../workers/planRead";

export type PlanKind = "dxf" | "ifc";
export const planKindOf = (name: string): PlanKind | null => (/\.dxf$/i.test(name) ? "dxf" : /\.ifc$/i.test(name) ? "ifc" : null);

export interface PlanSource {
  readText(file: FileRef): Promise<string>;
}

export async function readPlanFile(
  source: PlanSource, file: FileRef & { bytes?: () => Promise<ArrayBuffer> }, opts: ReadOptions = {},
): Promise<PlanReading> {
  const kind = planKindOf(file.name) ?? "ifc";
  const text = file.path || !file.bytes ? await source.readText(file) : decode(await file.bytes());
  return readPlan(kind, text, opts);
}
