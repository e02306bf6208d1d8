// Zone names read from the title blocks of a project folder's sheets: one page per zone rendered 3,000
// pixels wide, its two title-block crops sent in batches to the title reading, and the names kept for
// the folder so a second opening asks only for pages not read yet.
import type { PdfDoc } from "../../plans/pdf/document";
import { renderPage } from "../../plans/pdf/render";
import { api } from "../../shell/api";
import { TERMS_ACCEPTED_EVENT, TERMS_FAILURE_CODE } from "../../shell/api/transport";
import type { Sheet } from "../model/sheets";
import { namesOfAnswer, RENDER_WIDTH, silentTitleFailure, titleBatches, titleCrops, titlePages, zoneNames } from "../requests/zoneNames";

const STORE = "brs-zone-titles:";

function knownNames(folderKey: string): Map<number, string> {
  try {
    const raw = JSON.parse(localStorage.getItem(STORE + folderKey) ?? "{}") as Record<string, unknown>;
    return new Map(Object.entries(raw).flatMap(([k, v]) => (/^\d+$/.test(k) && typeof v === "string" && v ? [[Number(k), v] as [number, string]] : [])));
  } catch {
    return new Map();
  }
}

function keepNames(folderKey: string, names: ReadonlyMap<number, string>): void {
  try {
    localStorage.setItem(STORE + folderKey, JSON.stringify(Object.fromEntries(names)));
  } catch {
    // a full storage only costs a second reading next time
  }
}

async function crops(doc: PdfDoc, page: number): Promise<{ id: string; image: string }[]> {
  const vp = (await doc.getPage(page)).getViewport({ scale: 1 });
  const canvas = await renderPage(doc, page, Math.round(RENDER_WIDTH * Math.max(vp.width, vp.height) / vp.width));
  return titleCrops(page, canvas.height).map((c) => {
    const k = Math.min(1, c.maxWidth / Math.max(1, c.w));
    const out = document.createElement("canvas");
    out.width = Math.max(1, Math.round(c.w * k));
    out.height = Math.max(1, Math.round(c.h * k));
    out.getContext("2d")!.drawImage(canvas, c.x, c.y, c.w, c.h, 0, 0, out.width, out.height);
    return { id: c.id, image: out.toDataURL("image/jpeg", 0.7) };
  });
}

// Resolves once the user has accepted the terms (after a refusal opened the dialog).
const termsAccepted = () => new Promise<void>((resolve) => window.addEventListener(TERMS_ACCEPTED_EVENT, () => resolve(), { once: true }));

const codeOf = (e: unknown) => (e && typeof e === "object" ? (e as { code?: unknown }).code : undefined);

// The names found for the zones (zone -> name); a silent failure gives none, another one is thrown.
export async function readZoneNames(doc: PdfDoc, sheets: readonly Sheet[], folderKey: string, lang: string): Promise<Map<string, string>> {
  const pages = titlePages(sheets);
  let found = knownNames(folderKey);
  for (const batch of titleBatches(pages, found)) {
    const images = [];
    for (const p of batch) images.push(...await crops(doc, p));
    for (;;) {
      try {
        found = namesOfAnswer(await api.titles({ lang, images }), found);
        break;
      } catch (e) {
        if (codeOf(e) === TERMS_FAILURE_CODE) {
          await termsAccepted();
          continue;
        }
        if (silentTitleFailure(e)) return zoneNames(sheets, found);
        throw e;
      }
    }
  }
  keepNames(folderKey, found);
  return zoneNames(sheets, found);
}

// Zones of a project folder's sheets: the files of each subfolder are one zone, numbered in page order.
export function folderZones(sources: readonly { file: string; page: number }[], relOf: (file: string) => string | undefined): Map<number, string> {
  const folderOf = (file: string) => {
    const rel = relOf(file) ?? "";
    const cut = rel.replace(/\\/g, "/").lastIndexOf("/");
    return cut > 0 ? rel.slice(0, cut) : "";
  };
  const folders: string[] = [];
  const out = new Map<number, string>();
  sources.forEach((s, i) => {
    const f = folderOf(s.file);
    if (!f) return;
    if (!folders.includes(f)) folders.push(f);
    out.set(i + 1, `منطقة ${folders.indexOf(f) + 1}`);
  });
  return folders.length >= 2 ? out : new Map();
}
