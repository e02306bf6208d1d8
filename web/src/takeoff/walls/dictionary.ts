// English for the texts of rooms, walls and separator lines.
export const WALLS_DICTIONARY: Readonly<Record<string, string>> = {
  "سُمّيت الغرفة «{n}» من المخطط، وصار نوعها «{t}» حسب اسمها. غيّره من «نوع الغرفة» إن لزم.": "The room was named “{n}” from the drawing and its type set to “{t}” from that name. Change it from “Room type” if needed.",
};
