// The program's revert copies: over the native take-off store, the per-project keys and the store's
// revert action. The shell takes a copy when it takes its own and discards through it.
import { revertProject } from "../data/actions/lines";
import { current, isLoaded } from "../data/store";
import { api } from "../shell/api";
import { projectPart } from "../takeoff/keys";
import { createReverter } from "./revert";

export const projectReverts = createReverter({
  takeoffs: api.takeoffs,
  projectPart,
  current: (id) => (isLoaded() ? current().projects.find((p) => p.id === id) ?? null : null),
  put: revertProject,
});
