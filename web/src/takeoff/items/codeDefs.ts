// An item code's definition (description, colour, marker) and the rules that keep it the same for
// every item with that code: adopting a known definition, passing a changed one on, and the variants
// of a code across drawings.
import type { Meas } from "../document";
import { str } from "./quantity";

export interface CodeDef { code: string; desc: string; color: string; mk: string; mks: string }

export const codeKey = (code: unknown): string => str(code).trim().toLowerCase();

export function defOf(m: Meas): CodeDef | null {
  const code = str(m.code).trim();
  if (!code) return null;
  return { code, desc: str(m.desc), color: str(m.color).toLowerCase(), mk: str(m.mk) || "sq", mks: str(m.mks) || "m" };
}

const sameDef = (a: CodeDef, b: CodeDef) => a.desc === b.desc && a.color === b.color && a.mk === b.mk && a.mks === b.mks;

export interface DefCheck {
  meas: Meas[];
  /** Definitions that changed while their code stayed: to pass to the project's other drawings. */
  changed: CodeDef[];
  /** Items that took the definition of their (new) code. */
  adopted: number;
  /** Items changed to follow a changed definition. */
  followed: number;
}

/**
 * Compares the items with the definitions seen last: an item with a new code takes the definition of
 * another item with that code (else of another drawing); an item whose definition changed passes
 * it to every other item with its code.
 */
export function checkDefinitions(before: ReadonlyMap<string, CodeDef>, meas: readonly Meas[], elsewhere: (code: string) => CodeDef | null = () => null): DefCheck {
  let out = [...meas];
  const changed: CodeDef[] = [];
  let adopted = 0, followed = 0;
  // A code whose new definition was passed on is settled for this check.
  const settled = new Set<string>();
  for (let i = 0; i < out.length; i++) {
    const m = out[i]!;
    const d = defOf(m);
    if (!d || settled.has(codeKey(d.code))) continue;
    const was = before.get(m.id);
    if (!was || codeKey(was.code) !== codeKey(d.code)) {
      const other = out.map(defOf).find((x, j) => j !== i && x && codeKey(x.code) === codeKey(d.code) && before.get(out[j]!.id) !== undefined) ?? elsewhere(d.code);
      if (other && !sameDef(other, d)) {
        out[i] = { ...m, desc: other.desc, color: other.color, mk: other.mk, mks: other.mks };
        adopted++;
      }
    } else if (!sameDef(was, d)) {
      changed.push(d);
      settled.add(codeKey(d.code));
      out = out.map((x, j) => {
        const xd = defOf(x);
        if (j === i || !xd || codeKey(xd.code) !== codeKey(d.code) || sameDef(xd, d)) return x;
        followed++;
        return { ...x, desc: d.desc, color: d.color, mk: d.mk, mks: d.mks };
      });
    }
  }
  return { meas: out, changed, adopted, followed };
}

export function definitionsOf(meas: readonly Meas[]): Map<string, CodeDef> {
  const out = new Map<string, CodeDef>();
  for (const m of meas) {
    const d = defOf(m);
    if (d) out.set(m.id, d);
  }
  return out;
}

export interface Variant { def: CodeDef; count: number; drawings: string[] }

/** Codes with more than one definition across drawings, variants most frequent first, sorted by code. */
export function codeVariants(drawings: readonly { name: string; meas: readonly Meas[] }[]): { code: string; variants: Variant[] }[] {
  const byCode = new Map<string, Map<string, Variant>>();
  for (const d of drawings) {
    for (const m of d.meas) {
      const def = defOf(m);
      if (!def) continue;
      const k = codeKey(def.code);
      const vs = byCode.get(k) ?? new Map<string, Variant>();
      const vk = JSON.stringify([def.desc, def.color, def.mk, def.mks]);
      const v = vs.get(vk) ?? { def, count: 0, drawings: [] };
      v.count++;
      if (!v.drawings.includes(d.name)) v.drawings.push(d.name);
      vs.set(vk, v);
      byCode.set(k, vs);
    }
  }
  return [...byCode].filter(([, vs]) => vs.size > 1).map(([, vs]) => {
    const variants = [...vs.values()].sort((a, b) => b.count - a.count);
    return { code: variants[0]!.def.code, variants };
  }).sort((a, b) => a.code.localeCompare(b.code));
}
