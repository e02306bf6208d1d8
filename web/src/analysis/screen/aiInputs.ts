// What the AI take-off stage takes from the take-off inputs (focus picker, drawing census) when their
// owner registers them; without them it sends no focus and no census.
import type { Focus } from "../requests/bodies";

export interface AiTakeoffInputs {
  // The chosen work categories and note, or null when nothing is chosen.
  focus(): Focus | null;
  // The drawing census of the chosen floor plans, when the drawing has layers.
  census?(pdf: Uint8Array, pages: readonly number[]): Promise<unknown | null>;
}

let current: AiTakeoffInputs = { focus: () => null };

export function provideAiTakeoffInputs(next: AiTakeoffInputs): void {
  current = next;
}

export const aiTakeoffInputs = (): AiTakeoffInputs => current;
