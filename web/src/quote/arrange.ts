// What the client sees, arranged: the divisions in the project's order with their quotation names,
// and each division's lines with their show switch (a hidden line's price goes into a shown one).

import type { Line, Project } from "../pricing/model";
import { orderedDivisions } from "../pricing/totals";
import { divisionId } from "../pricing/external";

export interface ArrangedLine {
  line: Line;
  hidden: boolean;
  /** The only shown line of its division cannot be hidden. */
  locked: boolean;
  /** Where a hidden line's price goes: the previous shown line, else the next one. */
  foldsInto: "previous" | "next" | null;
  first: boolean;
  last: boolean;
}

export interface ArrangedDivision {
  id: string;
  label: string;
  lines: ArrangedLine[];
}

export function arrangement(project: Project): { divisions: ArrangedDivision[]; hidden: number } {
  const labels = (project.divisionLabels ?? {}) as Record<string, unknown>;
  const divisions: ArrangedDivision[] = [];
  let hidden = 0;
  for (const id of orderedDivisions(project.divisionOrder)) {
    const mine = (project.lines ?? []).filter((l) => divisionId(l.division) === id);
    if (!mine.length) continue;
    const shown = mine.filter((l) => l.quoteHide !== true).length;
    divisions.push({
      id,
      label: typeof labels[id] === "string" ? (labels[id] as string) : "",
      lines: mine.map((line, i) => {
        const isHidden = line.quoteHide === true;
        if (isHidden) hidden++;
        const before = mine.slice(0, i).some((l) => l.quoteHide !== true);
        return { line, hidden: isHidden, locked: !isHidden && shown === 1, foldsInto: isHidden ? (before ? "previous" : "next") : null, first: i === 0, last: i === mine.length - 1 };
      }),
    });
  }
  return { divisions, hidden };
}

/** The project with a division's quotation name set; an empty text removes it. */
export function withDivisionLabel(project: Project, id: string, text: string): Project {
  const labels: Record<string, string> = { ...((project.divisionLabels ?? {}) as Record<string, string>) };
  const name = text.trim();
  if (name) labels[id] = name;
  else delete labels[id];
  const next: Project = { ...project, divisionLabels: labels };
  if (!Object.keys(labels).length) delete next.divisionLabels;
  return next;
}

export function withLineShown(line: Line, shown: boolean): Line {
  if (shown) {
    const { quoteHide: _gone, ...rest } = line;
    return rest as Line;
  }
  return { ...line, quoteHide: true };
}
