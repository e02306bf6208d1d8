// Scales the user confirmed, remembered per page signature in local storage (the newest 500).
export const CONFIRMED_KEY = "brs-scale-confirmed";
export const CONFIRMED_LIMIT = 500;

function storage(): Storage | null {
  try {
    return typeof localStorage !== "undefined" ? localStorage : null;
  } catch {
    return null;
  }
}

function readAll(): Map<string, number> {
  const out = new Map<string, number>();
  try {
    const data: unknown = JSON.parse(storage()?.getItem(CONFIRMED_KEY) ?? "{}");
    if (data && typeof data === "object" && !Array.isArray(data)) {
      for (const [k, v] of Object.entries(data)) if (typeof v === "number" && Number.isFinite(v)) out.set(k, v);
    }
  } catch {
    // Unreadable content counts as empty.
  }
  return out;
}

function writeAll(m: Map<string, number>): void {
  while (m.size > CONFIRMED_LIMIT) m.delete(m.keys().next().value!);
  try {
    storage()?.setItem(CONFIRMED_KEY, JSON.stringify(Object.fromEntries(m)));
  } catch {
    // A full or missing storage only loses the memory of this confirmation.
  }
}

export function confirmedScale(sig: string): number | null {
  return readAll().get(sig) ?? null;
}

// Re-confirming moves the sheet to the newest end, so the eviction of the oldest keeps it.
export function storeConfirmed(sig: string, scale: number | null): void {
  const m = readAll();
  m.delete(sig);
  if (scale !== null) m.set(sig, scale);
  writeAll(m);
}
