// The discipline a drawing belongs to, read from its file name and sheet titles (and its items' codes),
// as the ribbon's disciplines: a new drawing opens on the elements of its own trade.
import { discipline, type Discipline } from "../../plans/schedules";
import type { DisciplineId } from "./catalogue";

const RIBBON: Record<Discipline, DisciplineId> = {
  architecture: "arch", structure: "struct", steel: "steel", mechanical: "mech", plumbing: "plumb",
  fire: "fire", electrical: "elec", site: "site", roads: "roads",
};

export function drawingDiscipline(names: readonly string[], codes: readonly string[] = []): DisciplineId | null {
  const d = discipline(names, codes);
  return d ? RIBBON[d] : null;
}
