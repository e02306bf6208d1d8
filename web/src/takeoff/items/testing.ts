// A session stand-in for tests of the item modules: state, listeners and changes, nothing saved.
import type { TakeoffState } from "../document";

export class FakeSession {
  private listeners = new Set<() => void>();
  /** Changes recorded as undoable steps. */
  steps = 0;
  constructor(public state: TakeoffState) {}
  subscribe = (l: () => void): (() => void) => {
    this.listeners.add(l);
    return () => this.listeners.delete(l);
  };
  change = (next: Partial<TakeoffState>, undo: "m" | "v" | null = null): void => {
    this.state = { ...this.state, ...next };
    if (undo) this.steps++;
    this.listeners.forEach((l) => l());
  };
}
