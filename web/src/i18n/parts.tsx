// `translate` for sentences that carry elements (bold numbers, links) in their placeholders.
import { Fragment, type ReactNode } from "react";
import { getLanguage, lookup } from "./runtime";

export function translateParts(text: string, values: Readonly<Record<string, ReactNode>>): ReactNode[] {
  const source = getLanguage() === "en" ? (lookup(text) ?? text) : text;
  const out: ReactNode[] = [];
  let last = 0;
  let k = 0;
  for (const m of source.matchAll(/\{([^{}\s]+)\}/g)) {
    if (!Object.prototype.hasOwnProperty.call(values, m[1])) continue;
    if (m.index > last) out.push(source.slice(last, m.index));
    out.push(<Fragment key={`p${k++}`}>{values[m[1]]}</Fragment>);
    last = m.index + m[0].length;
  }
  if (last < source.length) out.push(source.slice(last));
  return out;
}
