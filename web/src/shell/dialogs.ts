// One modal at a time: questions and messages wait in a first-in first-out queue that the dialog
// host shows. Before the host is mounted the native (or browser) box answers instead.

export interface AskOptions {
  title?: string;
  ok?: string;
  cancel?: string;
  danger?: boolean;
}

export interface Choice {
  label: string;
  value: string;
  danger?: boolean;
}

export interface DialogRequest {
  id: number;
  kind: "question" | "information" | "choice";
  message: string;
  options: AskOptions;
  choices?: Choice[];
  // true/false for questions and messages; the chosen value (or null when dismissed) for a choice.
  answer: (value: boolean | string | null) => void;
}

let queue: DialogRequest[] = [];
let nextId = 1;
let hosted = false;
const listeners = new Set<() => void>();

const notify = () => listeners.forEach((l) => l());

function boxText(message: string, title?: string): string {
  return title ? `${title}\n\n${message}` : message;
}

// The desktop program replaces window.confirm by its native box, which answers a promise.
async function nativeQuestion(message: string, title?: string): Promise<boolean> {
  try {
    return (await Promise.resolve(window.confirm(boxText(message, title)))) === true;
  } catch {
    return false;
  }
}

function enqueue<T>(kind: DialogRequest["kind"], message: string, options: AskOptions, choices?: Choice[]): Promise<T> {
  return new Promise((resolve) => {
    queue = [...queue, { id: nextId++, kind, message, options, choices, answer: resolve as (v: unknown) => void }];
    notify();
  });
}

export function ask(message: string, options: AskOptions = {}): Promise<boolean> {
  if (!hosted) return nativeQuestion(message, options.title);
  return enqueue<boolean>("question", message, options);
}

// A question with several answers (save, don't save, cancel), in the same queue. Dismissing it
// answers null. Without the host only the first choice and dismissal can be offered.
export async function choose(message: string, title: string, choices: Choice[]): Promise<string | null> {
  if (!hosted) return (await nativeQuestion(message, title)) ? choices[0]?.value ?? null : null;
  return enqueue<string | null>("choice", message, { title }, choices);
}

export async function inform(message: string, title?: string): Promise<void> {
  if (!hosted) {
    try {
      await Promise.resolve(window.alert(boxText(message, title)));
    } catch {
      // nothing to tell the user with
    }
    return;
  }
  await enqueue<boolean>("information", message, title ? { title } : {});
}

// The dialog host calls these.
export function attachDialogHost(): () => void {
  hosted = true;
  return () => {
    hosted = false;
  };
}

export function currentDialog(): DialogRequest | null {
  return queue[0] ?? null;
}

export function answerDialog(id: number, yes: boolean | string | null): void {
  const first = queue[0];
  if (!first || first.id !== id) return;
  queue = queue.slice(1);
  first.answer(yes);
  notify();
}

export function subscribeDialogs(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
