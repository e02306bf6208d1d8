// The start of an AI take-off: what to read (drawings, a bill of quantities, DXF, IFC or the
// project's folder), the recent analysis files, and the focus with the project city. The analysis
// screens host it and receive the choice through `onChoose`.
import { useEffect, useMemo, useState } from "react";
import { translate } from "../../i18n";
import { openPdf } from "../../plans/pdf";
import { api } from "../../shell/api";
import { thumbnail } from "../opening";
import type { FileEntry, RecentEntry } from "../../shell/api/types";
import { CITIES, CITY_LABEL, GROUPS, NOTE_LIMIT, NOTE_PLACEHOLDER, type Focus } from "./focus";
import { GUIDANCE, type InputKind } from "./warnings";
import "./aiinputs.css";

export const RECENT_AI = "ai";
const SEARCH_AFTER = 12;
const THUMB_LIMIT = 30 * 1024 * 1024;

// Thumbnails of the recent PDFs, made one after the other; a file that cannot be read has none.
function useThumbs(entries: readonly RecentEntry[]): ReadonlyMap<string, string> {
  const [thumbs, setThumbs] = useState<ReadonlyMap<string, string>>(new Map());
  const wanted = entries.filter((e) => /\.pdf$/i.test(e.name) && e.size <= THUMB_LIMIT).slice(0, SEARCH_AFTER).map((e) => e.path).join("\n");
  useEffect(() => {
    let live = true;
    (async () => {
      const made = new Map<string, string>();
      for (const path of wanted ? wanted.split("\n") : []) {
        if (!live) return;
        try {
          const doc = await openPdf(await api.readBytes({ path, name: path }));
          const url = await thumbnail(doc);
          void doc.destroy();
          if (url) made.set(path, url);
        } catch {
          // no thumbnail for this one
        }
        if (live) setThumbs(new Map(made));
      }
    })();
    return () => { live = false; };
  }, [wanted]);
  return thumbs;
}

export interface AiChoice { kind: InputKind; files: FileEntry[]; focus: Focus; city: string }
export interface SavedAnalysis { id: string; name: string; files: string[] }

export interface StartScreenProps {
  onChoose: (choice: AiChoice) => void;
  saved?: readonly SavedAnalysis[];
  onOpenSaved?: (id: string) => void;
  defaultCity?: string;
}

const TILES: { kind: InputKind; title: string; note: string; ext: RegExp }[] = [
  { kind: "pdf", title: "مخططات", note: "PDF أو صورة · كميات الصور تقديرية", ext: /\.(pdf|png|jpe?g)$/i },
  { kind: "boq", title: "جدول كميات", note: "Excel أو PDF", ext: /\.(xlsx|xls|csv|pdf)$/i },
  { kind: "dxf", title: "ملف DXF", note: "من AutoCAD", ext: /\.dxf$/i },
  { kind: "ifc", title: "ملف IFC", note: "نموذج BIM", ext: /\.ifc$/i },
  { kind: "folder", title: "مجلد مشروع", note: "كل لوحات المشروع بمناطقها", ext: /./ },
];

const kindOfFiles = (files: readonly FileEntry[], asked: InputKind): InputKind =>
  asked === "pdf" && files.length > 0 && files.every((f) => /\.(png|jpe?g)$/i.test(f.name)) ? "image" : asked;

export function sizeText(bytes: number): string {
  return (Math.max(0, bytes) / (1024 * 1024)).toFixed(1);
}

export function StartScreen({ onChoose, saved = [], onOpenSaved, defaultCity = "" }: StartScreenProps) {
  const [recent, setRecent] = useState<RecentEntry[]>([]);
  const [query, setQuery] = useState("");
  const [focus, setFocus] = useState<Focus>({ categories: [], note: "", others: {} });
  const [city, setCity] = useState(defaultCity);
  const [shown, setShown] = useState<InputKind>("pdf");
  const [error, setError] = useState<string | null>(null);

  const reload = () => void api.recents.list(RECENT_AI).then(setRecent, () => setRecent([]));
  useEffect(reload, []);

  const thumbs = useThumbs(recent);
  const listed = useMemo(() => {
    const q = query.trim().toLowerCase();
    return q ? recent.filter((r) => r.name.toLowerCase().includes(q)) : recent;
  }, [recent, query]);

  const choose = (kind: InputKind, files: FileEntry[]) => {
    if (files.length === 0) return;
    for (const f of files) void api.recents.add(f, RECENT_AI).catch(() => undefined);
    onChoose({ kind: kindOfFiles(files, kind), files, focus, city });
  };

  const pick = async (tile: (typeof TILES)[number]) => {
    setShown(tile.kind);
    setError(null);
    try {
      if (tile.kind === "folder") {
        const folder = await api.pickFolder();
        if (folder) choose("folder", folder.files.map((f) => ({ path: f.path, name: f.name, rel: f.rel })));
        return;
      }
      const files = (await api.pickFiles()).filter((f) => tile.ext.test(f.name));
      if (files.length === 0) return;
      choose(tile.kind, files);
    } catch (err) {
      setError(err instanceof Error ? err.message : String(err));
    }
  };

  const toggle = (id: string) => setFocus((f) => ({ ...f, categories: f.categories.includes(id) ? f.categories.filter((c) => c !== id) : [...f.categories, id] }));

  return (
    <div className="ai-start" data-testid="ai-start">
      <div className="ai-tiles">
        {TILES.map((tile) => (
          <button key={tile.kind} type="button" className="ai-tile" data-testid={`ai-tile-${tile.kind}`} onClick={() => void pick(tile)} onMouseEnter={() => setShown(tile.kind)}>
            <strong>{translate(tile.title)}</strong>
            <span>{translate(tile.note)}</span>
          </button>
        ))}
      </div>
      <ul className="ai-guidance" aria-label={translate("نصائح")}>
        {(GUIDANCE[shown] ?? []).map((g) => <li key={g}>{translate(g)}</li>)}
      </ul>
      {error && <div role="alert">{error}</div>}

      <section className="ai-focus" aria-label={translate("ما يهمك في هذا الحصر")}>
        <h3>{translate("ما يهمك في هذا الحصر")}</h3>
        {GROUPS.map((g) => (
          <fieldset key={g.id}>
            <legend>{translate(g.label)}</legend>
            {g.categories.map((c) => (
              <label key={c.id}>
                <input type="checkbox" checked={focus.categories.includes(c.id)} onChange={() => toggle(c.id)} /> {translate(c.label)}
              </label>
            ))}
            <input type="text" value={focus.others[g.id] ?? ""} placeholder={translate(g.example)} maxLength={NOTE_LIMIT}
              onChange={(e) => { const v = e.target.value; setFocus((f) => ({ ...f, others: { ...f.others, [g.id]: v } })); }} />
          </fieldset>
        ))}
        <label className="ai-note">
          {translate("ملاحظة للحصر")}
          <textarea value={focus.note} maxLength={NOTE_LIMIT} placeholder={translate(NOTE_PLACEHOLDER)} onChange={(e) => { const v = e.target.value; setFocus((f) => ({ ...f, note: v })); }} />
          <span data-testid="ai-note-count">{focus.note.length} / {NOTE_LIMIT}</span>
        </label>
        <label>
          {translate(CITY_LABEL)}{" "}
          <input list="ai-cities" value={city} onChange={(e) => setCity(e.target.value)} />
          <datalist id="ai-cities">{CITIES.map((c) => <option key={c} value={c} />)}</datalist>
        </label>
      </section>

      {(recent.length > 0 || saved.length > 0) && (
        <section className="ai-recent" aria-label={translate("ملفات التحليل الأخيرة")}>
          <h3>{translate("ملفات التحليل الأخيرة")}</h3>
          {recent.length > SEARCH_AFTER && <input type="search" value={query} placeholder={translate("ابحث في الملفات")} onChange={(e) => setQuery(e.target.value)} />}
          <ul>
            {listed.map((r) => (
              <li key={r.path}>
                {thumbs.get(r.path) ? <img src={thumbs.get(r.path)} alt="" width={64} /> : null}
                <button type="button" onClick={() => choose(/\.dxf$/i.test(r.name) ? "dxf" : /\.ifc$/i.test(r.name) ? "ifc" : /\.xlsx?$/i.test(r.name) ? "boq" : "pdf", [{ path: r.path, name: r.name }])}>
                  <bdi>{r.name}</bdi>
                </button>
                <span>{new Date(r.modified).toLocaleDateString()} · {translate("{n} م.ب", { n: sizeText(r.size) })}</span>
                <button type="button" title={translate("أزل من القائمة (لا يُحذف الملف)")} aria-label={translate("أزل من القائمة (لا يُحذف الملف)")}
                  onClick={() => void api.recents.remove(r.path, RECENT_AI).then(reload, reload)}>✕</button>
              </li>
            ))}
            {saved.map((s) => (
              <li key={s.id}>
                <button type="button" onClick={() => onOpenSaved?.(s.id)}><bdi>{s.name}</bdi></button>
                <span>{s.files.slice(0, 2).join("، ")}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
