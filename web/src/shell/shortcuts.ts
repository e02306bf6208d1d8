// The global keyboard shortcuts of the shell. Ctrl (Cmd on a Mac keyboard), never with Alt; Shift only
// where a shortcut names it, so Ctrl+Shift+N and Ctrl+Alt+S do nothing.

export type ShellAction =
  | { kind: "nextTab" } | { kind: "prevTab" } | { kind: "newProject" } | { kind: "save" } | { kind: "home" }
  | { kind: "closeProject" } | { kind: "stage"; n: 1 | 2 | 3 | 4 } | { kind: "palette" } | { kind: "print" }
  | { kind: "back" };

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const PLAIN: Readonly<Record<string, ShellAction>> = {
  n: { kind: "newProject" },
  s: { kind: "save" },
  o: { kind: "home" },
  w: { kind: "closeProject" },
  k: { kind: "palette" },
  p: { kind: "print" },
};

const STAGE = /^(?:Digit|Numpad)([1-4])$/;

export function shortcutOf(e: KeyPress, mac: boolean): ShellAction | null {
  if (e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey && e.key === "ArrowLeft") return { kind: "back" };
  if (e.key === "BrowserBack") return { kind: "back" };
  const mod = e.ctrlKey || (mac && e.metaKey);
  if (!mod || e.altKey) return null;
  if (e.key === "Tab") return e.shiftKey ? { kind: "prevTab" } : { kind: "nextTab" };
  if (e.shiftKey) return null;
  const stage = STAGE.exec(e.code);
  if (stage) return { kind: "stage", n: Number(stage[1]) as 1 | 2 | 3 | 4 };
  // By the key's letter where the layout is Latin, else by its position (an Arabic layout sends Arabic letters).
  const letter = /^[a-z]$/i.test(e.key) ? e.key.toLowerCase() : /^Key([A-Z])$/.exec(e.code)?.[1].toLowerCase();
  return (letter && Object.prototype.hasOwnProperty.call(PLAIN, letter) ? PLAIN[letter] : null) ?? null;
}
