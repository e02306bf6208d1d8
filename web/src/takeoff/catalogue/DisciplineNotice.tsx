// When a drawing's name and sheet titles say its trade, the ribbon switches to that discipline and
// says so, with a way back to the one the user had.
import { translate } from "../../i18n";
import { disciplineNow, setDiscipline } from "./active";
import { DISCIPLINES, type DisciplineId } from "./catalogue";
import { drawingDiscipline } from "./drawingDiscipline";

export interface DisciplineSwitch { key: string; to: DisciplineId; from: DisciplineId }

const label = (d: DisciplineId) => translate(DISCIPLINES.find((x) => x.id === d)!.label);

/** Switches the ribbon to the drawing's discipline; null when it is unknown or already chosen. */
export function switchToDrawing(key: string, names: readonly string[]): DisciplineSwitch | null {
  const to = drawingDiscipline(names);
  const from = disciplineNow();
  if (!to || to === from) return null;
  setDiscipline(to);
  return { key, to, from };
}

export function DisciplineNotice({ change, onDone }: { change: DisciplineSwitch; onDone: () => void }) {
  return (
    <div className="tk-notice" role="status" data-testid="tk-discipline">
      <span>{translate("المخطط من قسم {d} بحسب اسمه وعناوين لوحاته، فالشريط على عناصر هذا القسم.", { d: label(change.to) })}</span>{" "}
      <button type="button" onClick={() => { setDiscipline(change.from); onDone(); }}>{translate("ارجع إلى {d}", { d: label(change.from) })}</button>
      <button type="button" aria-label={translate("أغلق")} onClick={onDone}>✕</button>
    </div>
  );
}
