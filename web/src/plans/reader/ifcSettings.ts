// Revit IFC export settings that make a model readable: base quantities, rooms, common property sets.

export interface IfcPreset { label: string; name: string; version: number; file: string }

export const IFC_PRESETS: IfcPreset[] = [
  { label: "Brisotane - IFC4 Reference View", name: "Brisotane - IFC4 Reference View", version: 25, file: "Brisotane-IFC4-Reference-View.json" },
  { label: "IFC2x3 Coordination View 2.0", name: "IFC2x3 Coordination View 2.0", version: 21, file: "Brisotane-IFC2x3-Coordination-View-2.0.json" },
];

export function ifcSettingsText(preset: IfcPreset): string {
  return JSON.stringify(
    {
      Name: preset.name,
      IFCVersion: preset.version,
      ExportBaseQuantities: true,
      SplitWallsAndColumns: false,
      ExportIFCCommonPropertySets: true,
      ExportMaterialPsets: true,
      ExportInternalRevitPropertySets: false,
      ExportRoomsInView: true,
      VisibleElementsOfCurrentView: false,
      UseActiveViewGeometry: false,
      ExportPartsAsBuildingElements: false,
      ExportSolidModelRep: false,
      StoreIFCGUID: true,
      TessellationLevelOfDetail: 0.5,
      IncludeSiteElevation: false,
    },
    null,
    2,
  );
}

// The save service of the page: shows the save dialog and writes the text, answering the saved name or null.
export type SaveText = (defaultName: string, text: string, filter: { name: string; extensions: string[] }) => Promise<string | null>;

export async function saveIfcSettings(index: number, save: SaveText): Promise<string | null> {
  const preset = IFC_PRESETS[index] ?? IFC_PRESETS[0];
  try {
    return await save(preset.file, ifcSettingsText(preset), { name: "JSON", extensions: ["json"] });
  } catch {
    return null; // a failed save shows nothing
  }
}
