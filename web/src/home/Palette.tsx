// The command palette (Ctrl+K): the open project's views and the fixed commands, or the recent
// projects; a query searches pages, projects, parties and items.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { isLoaded, subscribe, useCompany } from "../data/store";
import { translate } from "../i18n";
import { shellHooks, type PageProps } from "../shell/pages";
import { projectOf } from "../shell/routes";
import { Modal } from "../shell/widgets";
import { NO_RESULTS, paletteResults, type PaletteEntry } from "./palette";
import { recentOpened, recordOpened } from "./prefs";

let shown = false;
const listeners = new Set<() => void>();
export function togglePalette(): void {
  shown = !shown;
  listeners.forEach((l) => l());
}
const subscribePalette = (l: () => void) => {
  listeners.add(l);
  return () => listeners.delete(l);
};

export function PaletteHost(props: PageProps) {
  const open = useSyncExternalStore(subscribePalette, () => shown);
  const loaded = useSyncExternalStore(subscribe, isLoaded);
  if (!open || !loaded) return null;
  return <Palette {...props} />;
}

function Palette({ route, go }: PageProps) {
  const db = useCompany();
  const [query, setQuery] = useState("");
  const [at, setAt] = useState(0);
  const projectId = projectOf(route);
  const project = projectId ? db.projects.find((p) => p.id === projectId) ?? null : null;
  const results = useMemo(() => paletteResults(db, query, project, recentOpened(), (t) => translate(t)), [db, query, project]);
  useEffect(() => setAt(0), [query]);
  const close = () => togglePalette();
  const run = (e: PaletteEntry) => {
    close();
    if (e.action === "help") return shellHooks.help?.();
    if (e.kind === "project" && e.route) recordOpened(String(e.route.id));
    if (e.route) go(e.route);
  };
  const label = (e: PaletteEntry) => (e.kind === "command" || e.kind === "view" ? translate(e.label) : e.label);
  return (
    <Modal title={translate("بحث")} onClose={close} className="palette">
      <input className="input" autoFocus value={query} aria-label={translate("ابحث عن صفحة أو مشروع أو جهة أو بند")}
        placeholder={translate("ابحث عن صفحة أو مشروع أو جهة أو بند")}
        onChange={(e) => setQuery(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "ArrowDown") { e.preventDefault(); setAt(Math.min(at + 1, results.length - 1)); }
          else if (e.key === "ArrowUp") { e.preventDefault(); setAt(Math.max(at - 1, 0)); }
          else if (e.key === "Enter" && results[at]) { e.preventDefault(); run(results[at]!); }
        }} />
      {results.length === 0 && query.trim() !== "" ? (
        <p className="muted">{translate(NO_RESULTS)}</p>
      ) : (
        <ul role="listbox" className="palette-list">
          {results.map((e, i) => (
            <li key={e.kind + i} role="option" aria-selected={i === at}>
              <button type="button" className={"palette-item" + (i === at ? " on" : "")} onClick={() => run(e)}>
                {label(e)} {e.note && <span className="muted">{e.note}</span>}
              </button>
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}
