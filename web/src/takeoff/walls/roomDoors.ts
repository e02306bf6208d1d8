// Finding a room's doors again from the drawing, from its card: after its outline was moved or edited,
// the doors along its first shape are detected anew. The workspace that holds the drawing
// registers the finder, since the card beside it has no drawing of its own.
import type { PdfDoc } from "../../plans/pdf";
import { doorsOfRoom } from "../../plans/rooms";
import type { Meas } from "../document";
import { areasOf } from "../items/quantity";

export type RoomDoorFinder = (m: Meas) => Promise<{ room: Meas; doors: number } | { refused: string }>;

let finder: RoomDoorFinder | null = null;
export const setRoomDoorFinder = (f: RoomDoorFinder | null) => void (finder = f);
export const roomDoorFinder = (): RoomDoorFinder | null => finder;

/** The room with the doors found along its first shape in `derive`, the drawn doors counted again. */
export async function redetectDoors(doc: PdfDoc, m: Meas, scaleOf: (page: number) => number | null): Promise<{ room: Meas; doors: number } | null> {
  const shape = areasOf(m).find((s) => !s.sub);
  const scale = shape ? scaleOf(shape.page) : null;
  if (!shape || !scale) return null;
  const doors = await doorsOfRoom(doc, shape.page, shape.poly.map(([x, y]) => ({ x, y })), scale);
  const derive: Record<string, unknown> = { ...(typeof m.derive === "object" && m.derive !== null ? m.derive as Record<string, unknown> : {}) };
  delete derive.noAuto;
  if (doors.length) {
    derive.autoDoors = doors.map((d) => d.w);
    derive.autoDoorAt = doors.map((d) => d.at);
  } else {
    delete derive.autoDoors;
    delete derive.autoDoorAt;
  }
  return { room: { ...m, derive }, doors: doors.length };
}
