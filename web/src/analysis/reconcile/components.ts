// Component items of a details sheet folded into the item they belong to.
import type { ResultItem } from "../model/manifest";

export const INCLUDES = "يشمل للوحدة الواحدة: ";
export const FOLDED = "ضُمّ إليه {n} مكوّناً من ورقة التفاصيل.";
export const NO_PARENT = "مكوّن لم يُعثر على بنده الأصلي، فبقي بنداً مستقلاً.";
export const SHOWN_COMPONENTS = 8;

export function normaliseCode(code: string): string {
  const c = code.trim().toUpperCase().replace(/^ITEMS?[\s_-]*/, "");
  return /^\d+$/.test(c) ? String(Number(c)) : c;
}

const q2 = (x: number) => String(Math.round(x * 100) / 100);

function componentText(it: ResultItem): string {
  const q = it.proposed.qty;
  return q === null ? it.proposed.description : `${it.proposed.description} ${q2(q)} ${it.proposed.unit}`;
}

export function foldComponents(items: readonly ResultItem[]): ResultItem[] {
  const parents = new Map<string, number>();
  items.forEach((it, i) => {
    const code = normaliseCode(it.proposed.code);
    if (!it.component && code && !parents.has(code)) parents.set(code, i);
  });
  const folded = new Map<number, ResultItem[]>();
  const out: (ResultItem | null)[] = [...items];
  items.forEach((it, i) => {
    if (!it.component) return;
    const at = parents.get(normaliseCode(it.component.parentCode));
    if (at !== undefined) {
      folded.set(at, [...(folded.get(at) ?? []), it]);
      out[i] = null;
    } else {
      const { component: _c, ...rest } = it;
      out[i] = { ...rest, basis: { ...it.basis, review: true, text: it.basis.text ? `${NO_PARENT} ${it.basis.text}` : NO_PARENT } };
    }
  });
  for (const [at, parts] of folded) {
    const p = out[at]!;
    const shown = parts.slice(0, SHOWN_COMPONENTS).map(componentText).join("، ");
    const more = parts.length > SHOWN_COMPONENTS ? ` و${parts.length - SHOWN_COMPONENTS}` : "";
    const includes = `${INCLUDES}${shown}${more}`;
    const spec = p.proposed.spec ? `${p.proposed.spec}. ${includes}` : includes;
    const note = FOLDED.replace("{n}", String(parts.length));
    out[at] = { ...p, proposed: { ...p.proposed, spec }, basis: { ...p.basis, text: p.basis.text ? `${p.basis.text} ${note}` : note } };
  }
  return out.filter((x): x is ResultItem => x !== null);
}
