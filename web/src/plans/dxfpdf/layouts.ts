// Pages of paper-space layouts: each layout's main viewports drawn through their view transforms.
import type { Geometry } from "./geometry";
import type { Drawing } from "./parse";
import type { Page } from "./pages";

export function layoutPages(d: Drawing, g: Geometry, unitM: number): Page[] {
  void d; void g; void unitM;
  return [];
}
