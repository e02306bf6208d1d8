// Previews of drawings in the panel: pictures as they are, a PDF's first page as a small JPEG,
// nothing for large or other files. Kept per path and size, at most 60, the oldest released first.
export const PREVIEW_MAX_BYTES = 30 * 1024 * 1024;
export const PREVIEW_CACHE = 60;
export const PREVIEW_DELAY_MS = 180;
export const PREVIEW_WIDTH = 260;
export const PREVIEW_HEIGHT = 200;

export type PreviewKind = "image" | "pdf" | "cad" | "none";

export function previewKind(name: string, size: number | undefined): PreviewKind {
  const ext = /\.([^.]+)$/.exec(name.toLowerCase())?.[1] ?? "";
  if (["dwg", "dxf", "ifc"].includes(ext)) return "cad";
  if (typeof size === "number" && size > PREVIEW_MAX_BYTES) return "none";
  if (["png", "jpg", "jpeg", "webp"].includes(ext)) return "image";
  if (ext === "pdf") return "pdf";
  return "none";
}

/** Below the name when the preview fits under it in the window, else above. */
export const placeBelow = (nameBottom: number, windowHeight: number) => nameBottom + PREVIEW_HEIGHT <= windowHeight;

export class PreviewCache {
  private readonly map = new Map<string, string>();
  constructor(private readonly release: (url: string) => void, private readonly limit = PREVIEW_CACHE) {}

  static key(path: string, size: number | undefined) {
    return `${path}|${size ?? ""}`;
  }

  get(key: string): string | undefined {
    const url = this.map.get(key);
    if (url !== undefined) {
      this.map.delete(key);
      this.map.set(key, url);
    }
    return url;
  }

  set(key: string, url: string): void {
    const old = this.map.get(key);
    if (old !== undefined && old !== url) this.release(old);
    this.map.delete(key);
    this.map.set(key, url);
    while (this.map.size > this.limit) {
      const [k, u] = this.map.entries().next().value!;
      this.map.delete(k);
      this.release(u);
    }
  }

  get size() {
    return this.map.size;
  }
}
