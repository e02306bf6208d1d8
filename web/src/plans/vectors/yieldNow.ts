// Cooperative yield: long loops call it often; it returns at once until 30 ms of work have passed,
// then gives the event loop one turn.
const BUDGET_MS = 30;
let windowStart = now();

function now(): number {
  return typeof performance !== "undefined" ? performance.now() : Date.now();
}

export function yieldNow(): Promise<void> | void {
  if (now() - windowStart < BUDGET_MS) return;
  return new Promise<void>((resolve) =>
    setTimeout(() => {
      windowStart = now();
      resolve();
    }, 0),
  );
}
