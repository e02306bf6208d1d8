import { expect, it } from "vitest";
import { applyCadTitles, sheetTitle, type TitleItem } from "./titles";

const W = 1190, H = 842;
const at = (s: string, x: number, y: number, h = 10): TitleItem => ({ s, x, y, h });

it.each<[string, TitleItem[], string, boolean]>([
  ["the tallest sheet-kind text wins", [at("Section A", 100, 500, 8), at("FIRST FLOOR PLAN", 100, 700, 20)], "FIRST FLOOR PLAN", true],
  ["a sheet code in the title block corner counts", [at("FIRST FLOOR PLAN", 100, 700, 12), at("A-201 ROOF PLAN", 1000, 100, 10)], "A-201 ROOF PLAN", false],
  ["labels and notes with = or sizes lose", [at("PLAN: see notes", 100, 700, 20), at("DETAIL 600x600", 100, 600, 20), at("ELEVATION", 100, 500, 10)], "ELEVATION", false],
  ["the candidate nearest the drawing-title label", [at("DRAWING TITLE", 1000, 120), at("GROUND FLOOR PLAN", 1000, 100, 8), at("SITE LAYOUT", 100, 700, 30)], "GROUND FLOOR PLAN", true],
  ["floor pattern and ceiling plan on one sheet are joined", [at("FLOOR PATTERN", 100, 700, 14), at("REFLECTED CEILING PLAN", 600, 700, 14)], "FLOOR PATTERN / REFLECTED CEILING PLAN", false],
  ["title-block labels are never titles", [at("PROJECT PLAN", 100, 700, 20), at("Architect", 100, 600)], "", false],
  ["Arabic sheet kinds", [at("مسقط الدور الأرضي", 100, 700, 16)], "مسقط الدور الأرضي", true],
])("%s", (_, items, title, suggested) => {
  expect(sheetTitle(items, W, H)).toMatchObject({ title, suggested, list: false });
});

it("gives one concerned CAD page the file title without a number", () => {
  const pages = applyCadTitles([{ title: "Model", suggested: false }, { title: "DOOR SCHEDULE", suggested: true }], "A-501__Door Schedule.dxf");
  expect(pages).toEqual([{ title: "Door Schedule", suggested: true }, { title: "DOOR SCHEDULE", suggested: true }]);
});
