// The drawings of the tender folder: drawing types outside earlier export folders, by relative path;
// pictures beside DWG or DXF files travel with them instead of being classified.
import type { FileEntry } from "../../shell/api/types";
import { tenderFolderFiles } from "../folderFiles";
import { classify, folderMajority, type Discipline } from "./classify";
import type { AuxEntry, DrawingEntry } from "./choose";

const DRAWING_TYPES = new Set(["pdf", "dwg", "dxf", "ifc", "png", "jpg", "jpeg", "webp"]);
const PICTURES = new Set(["png", "jpg", "jpeg", "webp"]);
const extOf = (name: string) => /\.([^.]+)$/.exec(name.toLowerCase())?.[1] ?? "";
const relOf = (e: FileEntry) => (e.rel ?? e.path ?? e.name).replace(/\\/g, "/");
const dirOf = (rel: string) => rel.split("/").slice(0, -1).join("/");

export interface FolderDrawings {
  drawings: (DrawingEntry & { entry: FileEntry })[];
  aux: (AuxEntry & { entry: FileEntry })[];
}

export function tenderDrawings(files: readonly FileEntry[], learned: ReadonlyMap<string, Discipline> = new Map()): FolderDrawings {
  const list = tenderFolderFiles(files).map((f) => f.entry).filter((e) => DRAWING_TYPES.has(extOf(e.name)));
  list.sort((a, b) => (relOf(a) < relOf(b) ? -1 : relOf(a) > relOf(b) ? 1 : 0));
  const cadDirs = new Set(list.filter((e) => /^(dwg|dxf)$/.test(extOf(e.name))).map((e) => dirOf(relOf(e))));
  const drawings: FolderDrawings["drawings"] = [];
  const aux: FolderDrawings["aux"] = [];
  for (const e of list) {
    const rel = relOf(e);
    const base = { key: rel, name: e.name, rel, ...(typeof e.size === "number" ? { size: e.size } : {}), entry: e };
    if (PICTURES.has(extOf(e.name)) && cadDirs.has(dirOf(rel))) aux.push({ ...base, dir: dirOf(rel) });
    else drawings.push({ ...base, cls: classify(e.name, rel, learned) });
  }
  return { drawings: folderMajority(drawings), aux };
}
