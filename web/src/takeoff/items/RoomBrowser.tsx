// The rooms tab of the browser beside the sheets: every room with the counts that fall inside it, so
// that a count is found by the room it lies in.
import { translate } from "../../i18n";
import type { Meas } from "../document";
import { itemView, type Box } from "../showItem";
import { countsInRoom } from "./inRooms";
import { kindOf, str } from "./quantity";

const isRoom = (m: Meas) => typeof m.derive === "object" && m.derive !== null;

export function RoomBrowser({ meas, pages, page, onShow }: {
  meas: readonly Meas[];
  /** The sheets shown: a room or a count on a deleted sheet is not offered. */
  pages: readonly number[];
  page: number;
  /** Selects the item and brings the box of that sheet into view. */
  onShow: (id: string, page: number, box: Box) => void;
}) {
  // Every room, and any other area that holds counted positions (the smallest area round a position takes it).
  const rooms = meas
    .filter((m) => kindOf(m) === "area" && m.pending !== true && m.hidden !== true)
    .map((m) => ({ room: m, at: itemView(m, page, pages), counts: countsInRoom(m, meas).filter((c) => pages.includes(c.first.page)) }))
    .filter((r) => r.at && (isRoom(r.room) || r.counts.length > 0));
  if (!rooms.length) return <p className="tk-rooms-empty">{translate("لا غرف مرسومة بعد: ارسمها بأداة «غرفة بنقرة داخلها».")}</p>;
  return (
    <ul className="tk-rooms" data-testid="tk-rooms">
      {rooms.map(({ room, at, counts }) => (
        <li key={room.id}>
          <button type="button" className="tk-room-name" onClick={() => onShow(room.id, at!.page, at!.box)}>
            <span className="tk-swatch" style={{ background: str(room.color) || "#999" }} aria-hidden /> <bdi>{str(room.name) || translate("غرفة")}</bdi>
          </button>
          {counts.length > 0 && (
            <ul className="tk-room-counts" aria-label={translate("عُدّ داخل هذه الغرفة")}>
              {counts.map(({ item, n, first }) => (
                <li key={item.id}>
                  <button type="button" onClick={() => onShow(item.id, first.page, first.box)}>
                    <span className="tk-swatch" style={{ background: str(item.color) || "#999" }} aria-hidden /> <bdi>{str(item.name)}</bdi> × {n}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </li>
      ))}
    </ul>
  );
}
