// The label-seeded room finder asked before the raster one; it answers null when it has nothing. The take-off
// provides it at start, so this holder must stay small: the rooms code itself is loaded with the screens.
import type { PdfDoc } from "../pdf/document";
import type { AutoRooms, Box } from "./auto";

export type LabelSeededRooms = (doc: PdfDoc, page: number, scale: number, exclusions: readonly Box[]) => Promise<AutoRooms | null>;
let labelSeeded: LabelSeededRooms | null = null;
export function setLabelSeededRooms(f: LabelSeededRooms | null) {
  labelSeeded = f;
}
export const labelSeededRooms = (): LabelSeededRooms | null => labelSeeded;
