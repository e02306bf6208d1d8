// Panels of the project page that other modules provide: the quotation step and the profitability
// dialog register here at start, so the page does not import them.

import type { ComponentType } from "react";
import type { StepId } from "./boqStage";

export interface ProjectHooks {
  QuotePanel?: ComponentType<{ projectId: string; onStep: (step: StepId) => void }>;
  ProfitDialog?: ComponentType<{ projectId: string; onClose: () => void }>;
}

export const projectHooks: ProjectHooks = {};

export function setProjectHooks(next: Partial<ProjectHooks>): void {
  Object.assign(projectHooks, next);
}
