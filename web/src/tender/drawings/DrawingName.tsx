// A drawing's name in the panel; hovering or focusing it for a moment shows a small preview.
import { useEffect, useRef, useState } from "react";
import { translate } from "../../i18n";
import type { FileEntry } from "../../shell/api/types";
import { placeBelow, PREVIEW_DELAY_MS, PREVIEW_HEIGHT, PREVIEW_WIDTH, PreviewCache, previewKind } from "./preview";

export interface PreviewDeps {
  readBytes(f: FileEntry): Promise<Uint8Array>;
  /** A PDF's first page as a JPEG picture, `width` pixels across. */
  pdfPicture(bytes: Uint8Array, width: number): Promise<Blob>;
}

const cache = new PreviewCache((url) => URL.revokeObjectURL(url));

export function DrawingName({ entry, title, code, deps }: { entry: FileEntry; title?: string; code?: string; deps: PreviewDeps | null }) {
  const [shown, setShown] = useState<{ url?: string; text?: string; below: boolean } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const ref = useRef<HTMLSpanElement | null>(null);
  useEffect(() => () => { if (timer.current) clearTimeout(timer.current); }, []);

  const open = () => {
    if (!deps) return;
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => void load(), PREVIEW_DELAY_MS);
  };
  const close = () => {
    if (timer.current) clearTimeout(timer.current);
    setShown(null);
  };
  const load = async () => {
    const below = placeBelow(ref.current?.getBoundingClientRect().bottom ?? 0, window.innerHeight);
    const kind = previewKind(entry.name, entry.size);
    const ext = /\.([^.]+)$/.exec(entry.name)?.[1]?.toUpperCase() ?? "";
    if (kind === "cad") return setShown({ text: code ? `${ext} · ${code}` : ext, below });
    if (kind === "none") return setShown({ text: translate("لا معاينة لهذا الملف"), below });
    const key = PreviewCache.key(entry.path, entry.size);
    let url = cache.get(key);
    if (!url) {
      try {
        const bytes = await deps!.readBytes(entry);
        const blob = kind === "pdf" ? await deps!.pdfPicture(bytes, PREVIEW_WIDTH) : new Blob([new Uint8Array(bytes)]);
        url = URL.createObjectURL(blob);
        cache.set(key, url);
      } catch {
        return setShown({ text: translate("لا معاينة لهذا الملف"), below });
      }
    }
    setShown({ url, below });
  };

  return (
    <span ref={ref} className="drawing-name" tabIndex={0} title={title} onMouseEnter={open} onMouseLeave={close} onFocus={open} onBlur={close}>
      {entry.name}
      {shown && (
        <span className={`drawing-preview ${shown.below ? "below" : "above"}`} role="tooltip">
          {shown.url ? <img src={shown.url} alt="" style={{ maxHeight: PREVIEW_HEIGHT, maxWidth: PREVIEW_WIDTH }} /> : shown.text}
        </span>
      )}
    </span>
  );
}
