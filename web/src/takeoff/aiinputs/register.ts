// The room finders ask the label-seeded rooms of a page first.
import { setLabelSeededRooms } from "../../plans/rooms";
import { autoRooms } from "./autoRooms";

setLabelSeededRooms((doc, page, scale, exclusions) => autoRooms(doc, page, scale, exclusions));
