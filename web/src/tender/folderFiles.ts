// The files of a project's linked folder as the tender sees them: bills first, then spreadsheets,
// shallower paths first. The program's own earlier export folders are left out with all inside them.
import type { FileEntry } from "../shell/api/types";
import { normalise } from "../data/text";

export type FolderClass = "bill" | "sheet" | "spec" | "image" | "other";
export const FOLDER_SHOWN = 300;

const SHEET_EXT = new Set(["xlsx", "xls", "xlsb", "csv"]);
const IMAGE_EXT = new Set(["png", "jpg", "jpeg", "webp", "tif", "tiff", "bmp"]);
const BILL_WORDS = ["boq", "bill of quantities", "bill of quantity", "bills of quantities", "جدول كميات", "جداول كميات", "كميات"];
const SPEC_WORDS = ["مواصفات", "شروط", "terms", "conditions"];
// "spec", "specs" and their long forms, as a word of the name.
const SPEC_TERM = /(?:^|\s)(?:ال)?spec(?:ification)?s?(?:\s|$)/;
const EXPORT_FOLDER = / - RFQ - \d{4}-\d{2}-\d{2}(?: \(\d+\))?$/;
const EXPORT_MARKERS = new Set(["00-المطابقة.xlsx", "00-reconciliation.xlsx"]);

const parts = (e: FileEntry) => (e.rel ?? e.name).replace(/\\/g, "/").split("/").filter((p) => p !== "");
const ext = (name: string) => /\.([^.]+)$/.exec(name.toLowerCase())?.[1] ?? "";
const hasWord = (text: string, list: string[]) => {
  const t = ` ${normalise(text.replace(/[_\-.]+/g, " "))} `;
  return list.some((w) => t.includes(` ${normalise(w)} `) || t.includes(` ال${normalise(w)} `));
};

export function classify(name: string): FolderClass {
  const e = ext(name);
  const stem = name.replace(/\.[^.]+$/, "");
  if ((SHEET_EXT.has(e) || e === "pdf") && hasWord(stem, BILL_WORDS)) return "bill";
  if ((hasWord(stem, SPEC_WORDS) || SPEC_TERM.test(` ${normalise(stem.replace(/[_\-.]+/g, " "))} `)) && (e === "pdf" || e === "doc" || e === "docx" || SHEET_EXT.has(e))) return "spec";
  if (SHEET_EXT.has(e)) return "sheet";
  if (IMAGE_EXT.has(e)) return "image";
  return "other";
}

const RANK: Record<FolderClass, number> = { bill: 0, sheet: 1, spec: 2, image: 3, other: 4 };

export interface FolderFile {
  entry: FileEntry;
  cls: FolderClass;
  depth: number;
}

/** The folder's files without earlier export folders, bills and spreadsheets first. */
export function tenderFolderFiles(files: readonly FileEntry[]): FolderFile[] {
  const exportDirs = new Set<string>();
  for (const f of files) {
    const p = parts(f);
    p.slice(0, -1).forEach((seg, i) => {
      if (EXPORT_FOLDER.test(seg)) exportDirs.add(p.slice(0, i + 1).join("/").toLowerCase());
    });
    if (p.length > 1 && EXPORT_MARKERS.has(p[p.length - 1].toLowerCase())) exportDirs.add(p.slice(0, -1).join("/").toLowerCase());
  }
  const inside = (p: string[]) => {
    for (let i = 1; i < p.length; i++) if (exportDirs.has(p.slice(0, i).join("/").toLowerCase())) return true;
    return false;
  };
  const out: FolderFile[] = [];
  for (const entry of files) {
    const p = parts(entry);
    if (p.length === 0 || inside(p)) continue;
    out.push({ entry, cls: classify(p[p.length - 1]), depth: p.length - 1 });
  }
  return out
    .map((f, i) => ({ f, i }))
    .sort((a, b) => RANK[a.f.cls] - RANK[b.f.cls] || a.f.depth - b.f.depth || a.i - b.i)
    .map((x) => x.f);
}
