// One PDF from the files chosen for an AI take-off: every page of each PDF and one page per image,
// with the PDF layers of every file still switchable in the result.
import { PDFArray, PDFDict, PDFDocument, PDFName, PDFRef, type PDFPage } from "pdf-lib";
import { translatorFor, type Language } from "../../i18n";

export interface InputFile { name: string; bytes: Uint8Array }
export interface Assembled { bytes: Uint8Array; sources: { file: string; page: number }[] }

export const MAX_INPUT_BYTES = 200 * 1024 * 1024;
export const MAX_PAGES = 500;

const isPdf = (b: Uint8Array) => b[0] === 0x25 && b[1] === 0x50 && b[2] === 0x44 && b[3] === 0x46;
const isPng = (b: Uint8Array) => b[0] === 137 && b[1] === 80;

// Optional content groups a page's resources name, directly or through form objects two levels down.
function groupsOf(doc: PDFDocument, page: PDFPage): PDFRef[] {
  const found: PDFRef[] = [];
  const seen = new Set<string>();
  const walk = (res: unknown, depth: number) => {
    const r = res instanceof PDFRef ? doc.context.lookup(res) : res;
    if (!(r instanceof PDFDict)) return;
    const props = r.lookupMaybe(PDFName.of("Properties"), PDFDict);
    if (props) {
      for (const [, v] of props.entries()) {
        if (!(v instanceof PDFRef)) continue;
        const d = doc.context.lookup(v);
        if (d instanceof PDFDict && d.get(PDFName.of("Type")) === PDFName.of("OCG") && !seen.has(v.toString())) {
          seen.add(v.toString());
          found.push(v);
        }
      }
    }
    if (depth >= 2) return;
    const xo = r.lookupMaybe(PDFName.of("XObject"), PDFDict);
    if (!xo) return;
    for (const [, v] of xo.entries()) {
      const x = v instanceof PDFRef ? doc.context.lookup(v) : v;
      const dict = x && typeof x === "object" && "dict" in x ? (x as { dict: PDFDict }).dict : null;
      if (dict && dict.get(PDFName.of("Subtype")) === PDFName.of("Form")) walk(dict.get(PDFName.of("Resources")), depth + 1);
    }
  };
  walk(page.node.get(PDFName.of("Resources")), 0);
  return found;
}

/** The files as one PDF with its page sources; a single PDF goes as it is. */
export async function assembleInputs(files: readonly InputFile[], lang: Language = "ar"): Promise<Assembled> {
  const t = translatorFor(lang).t;
  const total = files.reduce((s, f) => s + f.bytes.length, 0);
  if (total > MAX_INPUT_BYTES) throw new Error(t("الملفات أكبر من أن تُرسل معاً ({n} م.ب).", { n: Math.round(total / 1048576) }));
  if (files.length === 1 && isPdf(files[0]!.bytes)) {
    const f = files[0]!;
    let pages: number;
    try {
      pages = (await PDFDocument.load(f.bytes, { ignoreEncryption: true, updateMetadata: false })).getPageCount();
    } catch {
      throw new Error(t("تعذّر فتح الملف «{f}» بصيغة PDF.", { f: f.name }));
    }
    return { bytes: f.bytes, sources: Array.from({ length: pages }, (_, i) => ({ file: f.name, page: i + 1 })) };
  }
  const out = await PDFDocument.create();
  const sources: Assembled["sources"] = [];
  for (const f of files) {
    if (isPdf(f.bytes)) {
      let copied: PDFPage[];
      try {
        const src = await PDFDocument.load(f.bytes, { ignoreEncryption: true, updateMetadata: false });
        copied = await out.copyPages(src, src.getPageIndices());
      } catch {
        throw new Error(t("تعذّر فتح الملف «{f}» بصيغة PDF.", { f: f.name }));
      }
      copied.forEach((p, i) => {
        out.addPage(p);
        sources.push({ file: f.name, page: i + 1 });
      });
    } else {
      let img;
      try {
        img = isPng(f.bytes) ? await out.embedPng(f.bytes) : await out.embedJpg(f.bytes);
      } catch {
        throw new Error(t("تعذّر فتح الصورة «{f}». استعمل PNG أو JPG.", { f: f.name }));
      }
      const page = out.addPage([img.width, img.height]);
      page.drawImage(img, { x: 0, y: 0, width: img.width, height: img.height });
      sources.push({ file: f.name, page: 1 });
    }
    if (sources.length > MAX_PAGES) throw new Error(t("الملفات فيها أكثر من {n} صفحة.", { n: MAX_PAGES }));
  }
  declareLayers(out);
  return { bytes: await out.save({ useObjectStreams: false }), sources };
}

/** Declares again, in the catalogue, the layers the document's pages use (all on, in page order), so that
 * pages copied from other files keep their layers switchable. */
export function declareLayers(out: PDFDocument): void {
  const groups: PDFRef[] = [];
  for (const p of out.getPages()) for (const g of groupsOf(out, p)) if (!groups.some((x) => x === g)) groups.push(g);
  if (groups.length > 0) {
    const all = PDFArray.withContext(out.context);
    for (const g of groups) all.push(g);
    const on = PDFArray.withContext(out.context);
    for (const g of groups) on.push(g);
    const order = PDFArray.withContext(out.context);
    for (const g of groups) order.push(g);
    out.catalog.set(PDFName.of("OCProperties"), out.context.obj({
      OCGs: all,
      D: out.context.obj({ ON: on, OFF: [], Order: order, BaseState: "ON" }),
    }));
  }
}
