// The toast that names a saved file, with a button that shows it in the file manager.
import { useEffect, useState } from "react";
import { translate, translateParts } from "../i18n";
import { channel, errorMessage } from "./api";
import { SAVED_EVENT, revealSaved, type SavedDetail } from "./save";

const SHOWN_MS = 10_000;

// The end of a name that reads wrongly inside Arabic text: "-3.xlsx", " 12.pdf" or a bare ".pdf".
export function splitNameEnd(name: string): [string, string] {
  const m = /[\d\-_ ]*\.[A-Za-z0-9]+$/.exec(name);
  if (!m || m.index === 0) return [name, ""];
  // A space between the name and its number stays with the Arabic part.
  const lead = /^ */.exec(m[0])![0].length;
  return [name.slice(0, m.index + lead), name.slice(m.index + lead)];
}

const revealExport = (exportId: string) => channel.invoke<null>("tender_reveal", { exportId });

export function SavedNotice({ reveal = revealSaved, showExport = revealExport }: { reveal?: (path: string) => Promise<unknown>; showExport?: (exportId: string) => Promise<unknown> }) {
  const [saved, setSaved] = useState<{ detail: SavedDetail; n: number } | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let n = 0;
    const on = (e: Event) => {
      const detail = (e as CustomEvent<SavedDetail>).detail;
      if (!detail || typeof detail.name !== "string") return;
      setSaved({ detail, n: ++n });
      setError(null);
    };
    window.addEventListener(SAVED_EVENT, on);
    return () => window.removeEventListener(SAVED_EVENT, on);
  }, []);

  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(null), SHOWN_MS);
    return () => clearTimeout(timer);
  }, [saved]);

  if (!saved) return null;
  const { name, path, exportId } = saved.detail;
  const [head, end] = splitNameEnd(name);
  const shownName = <b className="saved-name">{head}{end && <bdi dir="ltr" className="saved-end">{end}</bdi>}</b>;
  return (
    <div className="saved-notice" role="status">
      <span>✓ {translateParts(exportId ? "حُفظ مجلد التصدير {name}" : "حُفظ الملف {name}", { name: shownName })}</span>
      {path && (
        <button
          type="button"
          className="btn link"
          onClick={() => (exportId ? showExport(exportId) : reveal(path)).then(() => setError(null), (f) => setError(errorMessage(f)))}
        >
          {translate("أظهره في المجلد")}
        </button>
      )}
      <button type="button" className="modal-x" aria-label={translate("إغلاق")} onClick={() => setSaved(null)}>✕</button>
      {error && <div className="saved-error" role="alert">{translate("تعذّر إظهار الملف: {e}", { e: error })}</div>}
    </div>
  );
}
