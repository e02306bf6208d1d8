// Plans drawn for the browser tests, in PDF content operators: rooms at 1:100 on a sheet 600 points high.
import { text } from "../../src/plans/testing/pdfFixtures";

// At 1:100: three rooms in a row, 4 x 3 m, 5 x 3 m and 3 x 3 m, each closed except a 0.9 m door on the corridor side.
const M = 1000 / ((25.4 / 72) * 100);
export const PH = 600;
export const X = (m: number) => 60 + m * M, Y = (m: number) => 60 + m * M;

export function threeRooms(): string {
  let content = "0 0 0 RG 0.7 w\n";
  const line = (x0: number, y0: number, x1: number, y1: number) => (content += `${X(x0)} ${PH - Y(y0)} m ${X(x1)} ${PH - Y(y1)} l S\n`);
  const edges = [0, 4, 9, 12];
  for (const x of edges) line(x, 0, x, 3);
  line(0, 0, 12, 0);
  for (let k = 0; k < 3; k++) {
    line(edges[k]!, 3, edges[k]! + 1, 3);
    line(edges[k]! + 1.9, 3, edges[k + 1]!, 3);
  }
  line(0, 3, 0, 5); line(12, 3, 12, 5); line(0, 5, 12, 5);
  // a scale bar of ticks under the plan: a vector sheet has at least 30 drawn segments
  for (let i = 0; i < 30; i++) content += `${20 + i * 6} 10 m ${20 + i * 6} 14 l S\n`;
  return content + text("SCALE 1:100", 420, 20, 8);
}

// The three rooms with their names written in their middles.
export const namedRooms = () => threeRooms() + text("BEDROOM", X(1.2), PH - Y(1.6), 7) + text("KITCHEN", X(5.8), PH - Y(1.6), 7) + text("MAJLIS", X(9.8), PH - Y(1.6), 7);

// Wall lines given in metres, with the scale bar that makes the sheet a vector one.
export function wallPlan(lines: readonly (readonly [number, number, number, number])[]): string {
  let content = "0 0 0 RG 0.7 w\n";
  for (const [x0, y0, x1, y1] of lines) content += `${X(x0)} ${PH - Y(y0)} m ${X(x1)} ${PH - Y(y1)} l S\n`;
  for (let i = 0; i < 30; i++) content += `${20 + i * 6} 10 m ${20 + i * 6} 14 l S\n`;
  return content;
}
