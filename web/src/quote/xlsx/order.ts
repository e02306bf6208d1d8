// Lines of one division in category order: those without a category first, then each category
// in order of first appearance.

import type { Line } from "../../pricing/model";

export function categoryOf(line: Line): string {
  return typeof line.category === "string" ? line.category.trim() : "";
}

export function categoryOrder(lines: readonly Line[]): Line[] {
  const cats: string[] = [];
  for (const l of lines) if (!cats.includes(categoryOf(l))) cats.push(categoryOf(l));
  cats.sort((a, b) => (a === "" ? -1 : b === "" ? 1 : 0));
  return cats.flatMap((c) => lines.filter((l) => categoryOf(l) === c));
}
