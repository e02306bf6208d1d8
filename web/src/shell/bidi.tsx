// Arabic text that carries Latin names and codes ("D1، W1، W2", "IFC", "Office 25 م²"): each Latin run is
// isolated, so the separators between runs keep the Arabic order instead of joining the Latin runs into one
// left-to-right block read backwards.
import { Fragment, type ReactNode } from "react";

const LATIN_RUN = /[A-Za-z][A-Za-z0-9_.\-/]*(?: +[A-Za-z][A-Za-z0-9_.\-/]*)*/g;

export function isolateLatin(text: string): ReactNode[] {
  const out: ReactNode[] = [];
  let last = 0;
  for (const m of text.matchAll(LATIN_RUN)) {
    if (m.index > last) out.push(text.slice(last, m.index));
    out.push(<bdi key={m.index}>{m[0]}</bdi>);
    last = m.index + m[0].length;
  }
  if (last < text.length) out.push(text.slice(last));
  return out;
}

/** A paragraph of Arabic text with Latin runs, laid right to left whatever the interface language. */
export function ArabicText({ text, className, testId }: { text: string; className?: string; testId?: string }) {
  return (
    <p className={className} data-testid={testId} dir="rtl" lang="ar">
      {isolateLatin(text).map((n, i) => <Fragment key={i}>{n}</Fragment>)}
    </p>
  );
}
