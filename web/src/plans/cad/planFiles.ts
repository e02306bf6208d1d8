// The plan-files module: one object with the six readers, registered on the global object as `BrsPlanFiles`.
import { decode } from "./decode";
import { dxf } from "./dxf";
import { ifc, ifcExtras } from "./ifc";
import { scanDxf } from "./scan";
import { reconcilePlan } from "./reconcile";
import { sentence } from "./sentence";
import type { Room } from "./facts";

export function planExtras(kind: string, text: string, context?: { rooms?: Room[]; doors?: number; windows?: number }) {
  try {
    if (kind === "dxf") return scanDxf(text, { rooms: context?.rooms ?? [], doors: context?.doors ?? 0, windows: context?.windows ?? 0 });
    return ifcExtras(text);
  } catch {
    return {};
  }
}

export const BrsPlanFiles = { dxf, ifc, sentence, planExtras, reconcilePlan, decode };
export type PlanFilesModule = typeof BrsPlanFiles;

(globalThis as { BrsPlanFiles?: PlanFilesModule }).BrsPlanFiles = BrsPlanFiles;
