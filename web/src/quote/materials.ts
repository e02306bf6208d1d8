// The materials list of a project: what the material calculations of its lines add up to.

import type { Line, Project } from "../pricing/model";
import { isPendingLine, lineRates, wasteFactor } from "../pricing/line";
import { roundMoney } from "../pricing/money";

export interface MaterialLine {
  name: string;
  unit: string;
  qty: number;
  price: number;
  cost: number;
  lines: string[];
}

export interface MaterialsList {
  rows: MaterialLine[];
  total: number;
  /** Lines that have a material calculation. */
  covered: number;
  /** Lines with a materials rate but no calculation. */
  uncovered: number;
}

const collator = new Intl.Collator(["ar", "en"], { numeric: true });

function calcRows(line: Line): { name: string; unit: string; per: number; price: number }[] {
  const rows = Array.isArray(line.materialCalc) ? line.materialCalc : [];
  return rows.filter((r) => r && typeof r === "object") as { name: string; unit: string; per: number; price: number }[];
}

/**
 * Lines hidden from the client still need their materials on site, so they count here like any
 * other line; only pending or quantity-less lines are left out.
 */
export function materialsList(project: Pick<Project, "lines">): MaterialsList {
  const byKey = new Map<string, { name: string; unit: string; qty: number; cost: number; lines: string[] }>();
  let covered = 0;
  let uncovered = 0;
  for (const line of project.lines ?? []) {
    if (isPendingLine(line) || !(line.qty > 0)) continue;
    const rows = calcRows(line);
    if (!rows.length) {
      if (lineRates(line).materials > 0) uncovered++;
      continue;
    }
    covered++;
    const wf = wasteFactor(line);
    for (const r of rows) {
      const name = String(r.name ?? "").trim();
      const per = Number(r.per);
      if (!name || !(per > 0)) continue;
      const unit = String(r.unit ?? "").trim();
      const key = `${name}|${unit}`;
      let m = byKey.get(key);
      if (!m) byKey.set(key, (m = { name, unit, qty: 0, cost: 0, lines: [] }));
      const qty = per * line.qty * wf;
      m.qty += qty;
      m.cost += qty * (Number(r.price) || 0);
      const desc = String(line.description ?? "");
      if (!m.lines.includes(desc)) m.lines.push(desc);
    }
  }
  const rows = [...byKey.values()].map((m) => {
    const qty = roundMoney(m.qty);
    return { name: m.name, unit: m.unit, qty, price: qty > 0 ? roundMoney(m.cost / m.qty) : 0, cost: roundMoney(m.cost), lines: m.lines };
  });
  rows.sort((a, b) => b.cost - a.cost || collator.compare(a.name, b.name));
  return { rows, total: roundMoney(rows.reduce((a, r) => a + r.cost, 0)), covered, uncovered };
}
