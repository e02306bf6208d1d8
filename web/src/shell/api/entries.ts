// Native answers (paths, listings) turned into the file entries pages use.
import type { FileEntry, FolderListing, PickedFolder } from "./types";

export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/"));
  return cut < 0 ? path : path.slice(cut + 1);
}

export function entryOf(path: string): FileEntry {
  return { path, name: baseName(path) };
}

export function slashRel(rel: string): string {
  return rel.replace(/\\/g, "/");
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

export function pickedFolderOf(answer: unknown): PickedFolder | null {
  if (!isRecord(answer) || typeof answer.root !== "string" || answer.root === "") return null;
  const files = Array.isArray(answer.files) ? answer.files : [];
  return {
    root: answer.root,
    files: files.filter(isRecord).map((f) => {
      const path = String(f.path ?? "");
      return { path, rel: slashRel(String(f.rel ?? "")), name: baseName(path) };
    }),
  };
}

export function folderListingOf(answer: unknown): FolderListing | null {
  if (!isRecord(answer)) return null;
  const files = Array.isArray(answer.files) ? answer.files : [];
  return {
    ...answer,
    id: String(answer.id ?? ""),
    name: String(answer.name ?? ""),
    display: String(answer.display ?? ""),
    files: files.filter(isRecord).map((f) => {
      const path = String(f.path ?? "");
      const entry: FileEntry = { path, name: baseName(path), rel: slashRel(String(f.rel ?? "")) };
      if (typeof f.size === "number") entry.size = f.size;
      const mtime = typeof f.mtime === "number" ? f.mtime : f.modified;
      if (typeof mtime === "number") entry.mtime = mtime;
      return entry;
    }),
  };
}

// "plan.DWG" -> "plan.dxf"; any other name gets the extension added.
export function dxfNameOf(name: string): string {
  return name.replace(/\.dwg$/i, "") + ".dxf";
}
