// Saved views of the sheet: the item list's filter and which drawing layers and content are hidden,
// saved under a name and applied again; the state before the first view comes back when the views are
// left. While a view is applied, what the user filters, hides or shows is written into it.
import { useEffect, useRef, useState } from "react";
import { translate } from "../i18n";
import type { SavedView } from "./document";
import type { TakeoffSession } from "./session";
import { asViewFilter, sameFilter, setListFilter, useListFilter, type ViewFilter } from "./listFilter";
import { elementById } from "./catalogue/catalogue";

const strings = (v: unknown[]): string[] => v.filter((x): x is string => typeof x === "string");

/** A name for a new view: the one typed, else the filtered element or division, else the next numbered one. */
export function viewName(typed: string, views: readonly SavedView[], vf: ViewFilter = {}): string {
  const t = typed.trim();
  if (t) return t.slice(0, 60);
  const el = vf.el ? elementById(vf.el) : undefined;
  const by = el ? translate(el.label) : vf.div ?? "";
  if (by) return by.slice(0, 60);
  let n = views.length + 1;
  while (views.some((v) => v.name === translate("عرض {n}", { n }))) n++;
  return translate("عرض {n}", { n });
}

export function SavedViews({ session }: { session: TakeoffSession }) {
  const state = session.state;
  const [applied, setApplied] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [filter] = useListFilter(session);
  const before = useRef<{ hidden: string[]; chidden: string[]; vf: ViewFilter } | null>(null);

  // The applied view follows what is filtered and hidden meanwhile.
  const key = `${state.hidden.join("\n")}|${state.chidden.join("\n")}|${JSON.stringify(filter)}`;
  useEffect(() => {
    if (!applied) return;
    const views = session.state.views;
    const v = views.find((x) => x.id === applied);
    if (!v) return setApplied(null);
    const same = JSON.stringify(v.hiddenL) === JSON.stringify(session.state.hidden) && JSON.stringify(v.chid) === JSON.stringify(session.state.chidden)
      && sameFilter(asViewFilter(v.vf), filter);
    if (!same) session.change({ views: views.map((x) => (x.id === applied ? { ...x, vf: { ...filter }, hiddenL: [...session.state.hidden], chid: [...session.state.chidden] } : x)) }, null);
  }, [key, applied, session]); // eslint-disable-line react-hooks/exhaustive-deps

  const save = () => {
    const v: SavedView = { id: `v${Date.now().toString(36)}`, name: viewName(name, state.views, filter), vf: { ...filter }, hiddenL: [...state.hidden], chid: [...state.chidden] };
    session.change({ views: [...state.views, v] }, null);
    setName("");
  };
  const apply = (v: SavedView) => {
    before.current ??= { hidden: [...state.hidden], chidden: [...state.chidden], vf: { ...filter } };
    session.change({ hidden: strings(v.hiddenL), chidden: strings(v.chid) }, "v");
    setListFilter(session, asViewFilter(v.vf));
    setApplied(v.id);
  };
  const leave = () => {
    const b = before.current;
    before.current = null;
    setApplied(null);
    if (b) {
      session.change({ hidden: b.hidden, chidden: b.chidden }, "v");
      setListFilter(session, b.vf);
    }
  };
  const remove = (v: SavedView) => {
    session.change({ views: state.views.filter((x) => x.id !== v.id) }, null);
    if (applied === v.id) setApplied(null);
  };
  return (
    <details className="tk-views" data-testid="tk-views">
      <summary>{translate("العروض المحفوظة")}</summary>
      <ul>
        {state.views.map((v) => (
          <li key={v.id}>
            <button type="button" aria-pressed={applied === v.id} onClick={() => apply(v)}>{String(v.name ?? v.id)}</button>
            <button type="button" aria-label={translate("احذف العرض «{n}»", { n: String(v.name ?? v.id) })} onClick={() => remove(v)}>×</button>
          </li>
        ))}
      </ul>
      <input aria-label={translate("اسم العرض")} value={name} onChange={(e) => setName(e.target.value)} />
      <button type="button" onClick={save}>{translate("احفظ العرض الحالي")}</button>
      {applied && <button type="button" onClick={leave}>{translate("اترك العروض")}</button>}
    </details>
  );
}
