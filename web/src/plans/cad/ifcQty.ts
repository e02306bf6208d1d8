// Stored quantities of one IFC object and the choice among their names.

export interface Qty { kind: "L" | "A" | "V" | "W" | "C"; value: number }

export function pickQuantity(q: Map<string, Qty>, kind: Qty["kind"], patterns: RegExp[]): number | null {
  for (const re of patterns) {
    let best: { name: string; v: number } | null = null;
    for (const [name, v] of q) {
      if (v.kind !== kind || !(v.value > 0) || !re.test(name)) continue;
      if (!best) { best = { name, v: v.value }; continue; }
      const net = /net/i.test(name), bnet = /net/i.test(best.name);
      if ((net && !bnet) || (net === bnet && name.length < best.name.length)) best = { name, v: v.value };
    }
    if (best) return best.v;
  }
  return null;
}
