// Which help panel is open, on which tab, from which screen: set by the shell's help and feedback
// actions and by the help button.
export type Tab = "assistant" | "guide" | "tools" | "feedback" | "tickets";

export interface PanelState {
  open: boolean;
  tab: Tab;
  tool?: string;
}

let state: PanelState = { open: false, tab: "assistant" };
let screen = "";
const listeners = new Set<() => void>();

export const panel = {
  get: () => state,
  subscribe(l: () => void) {
    listeners.add(l);
    return () => { listeners.delete(l); };
  },
  open(tab: Tab, tool?: string) {
    state = { open: true, tab, tool };
    listeners.forEach((l) => l());
  },
  close() {
    state = { ...state, open: false };
    listeners.forEach((l) => l());
  },
  screen: () => screen,
  setScreen(key: string) {
    screen = key;
  },
};
