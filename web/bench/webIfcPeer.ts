// The peer IFC reader for tests and benchmarks: web-ifc's model and every space's area in one pass over the
// quantity relations.
import * as WebIFC from "web-ifc";
import { spaceAreaRank } from "../src/plans/cad/ifc";

let api: WebIFC.IfcAPI | null = null;
// In a browser's page the wasm file's address comes from `locate`, and one thread is asked for (the page is not
// cross-origin isolated in either engine).
export async function webIfc(locate?: WebIFC.LocateFileHandlerFn, singleThread?: boolean): Promise<WebIFC.IfcAPI> {
  if (api) return api;
  api = new WebIFC.IfcAPI();
  await api.Init(locate, singleThread);
  api.SetLogLevel(WebIFC.LogLevel.LOG_LEVEL_OFF);
  return api;
}

const ids = (v: { size(): number; get(i: number): number }) => Array.from({ length: v.size() }, (_, i) => v.get(i));

export async function webIfcSpaceAreas(bytes: Uint8Array): Promise<{ spaces: number; areas: Map<number, number>; storeys: number; doors: number; walls: number }> {
  const ifc = await webIfc();
  const model = ifc.OpenModel(bytes);
  try {
    const spaces = new Set(ids(ifc.GetLineIDsWithType(model, WebIFC.IFCSPACE)));
    const setArea = new Map<number, { v: number; rank: number }>();
    for (const q of ids(ifc.GetLineIDsWithType(model, WebIFC.IFCELEMENTQUANTITY))) {
      const set = ifc.GetLine(model, q, false);
      let best: { v: number; rank: number } | null = null;
      for (const ref of set.Quantities ?? []) {
        const item = ifc.GetLine(model, ref.value, false);
        if (item.type !== WebIFC.IFCQUANTITYAREA) continue;
        const rank = spaceAreaRank(item.Name?.value ?? "");
        if (rank >= 0 && (!best || rank < best.rank)) best = { v: item.AreaValue.value, rank };
      }
      if (best) setArea.set(q, best);
    }
    const areas = new Map<number, number>();
    const rank = new Map<number, number>();
    for (const r of ids(ifc.GetLineIDsWithType(model, WebIFC.IFCRELDEFINESBYPROPERTIES))) {
      const rel = ifc.GetLine(model, r, false);
      const a = setArea.get(rel.RelatingPropertyDefinition?.value);
      if (!a) continue;
      for (const o of rel.RelatedObjects ?? [])
        if (spaces.has(o.value) && a.rank < (rank.get(o.value) ?? 99)) {
          areas.set(o.value, a.v);
          rank.set(o.value, a.rank);
        }
    }
    return {
      spaces: spaces.size,
      areas,
      storeys: ifc.GetLineIDsWithType(model, WebIFC.IFCBUILDINGSTOREY).size(),
      doors: ifc.GetLineIDsWithType(model, WebIFC.IFCDOOR).size(),
      walls: ifc.GetLineIDsWithType(model, WebIFC.IFCWALL).size() + ifc.GetLineIDsWithType(model, WebIFC.IFCWALLSTANDARDCASE).size(),
    };
  } finally {
    ifc.CloseModel(model);
  }
}
