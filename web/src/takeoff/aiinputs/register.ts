// The room finders ask the label-seeded rooms of a page first; that finder is loaded when a sheet is searched.
import { setLabelSeededRooms } from "../../plans/rooms/seeded";

setLabelSeededRooms((doc, page, scale, exclusions) => import("./autoRooms").then((m) => m.autoRooms(doc, page, scale, exclusions)));
