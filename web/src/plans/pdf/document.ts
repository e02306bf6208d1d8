// Opening PDF drawings with PDF.js. Every asset PDF.js needs (worker, character maps, standard
// fonts) comes from the program's own assets, and eval stays off: drawings are outside input.
import * as pdfjs from "pdfjs-dist";
import type { PDFDocumentProxy } from "pdfjs-dist";
import workerAsset from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { failure, type PageFailure } from "../../shell/errors";

export type PdfDoc = PDFDocumentProxy;
export { pdfjs };

export interface PdfAssets {
  workerSrc: string;
  // Folders ending in "/": the packed character maps and the standard font data.
  cMapUrl: string;
  standardFontDataUrl: string;
}

function defaultAssets(): PdfAssets {
  // Absolute, because PDF.js may fetch them from its worker, whose own address is under assets/.
  const base = new URL(import.meta.env?.BASE_URL ?? "./", document.baseURI);
  return {
    // Hashed by the build ("assets/pdf.worker.min-<hash>.mjs"); the folders are copied by vite.config.ts.
    workerSrc: workerAsset,
    cMapUrl: new URL("pdfjs/cmaps/", base).href,
    standardFontDataUrl: new URL("pdfjs/standard_fonts/", base).href,
  };
}

let assets: PdfAssets | null = null;

// Tests (and the Node bench) point PDF.js at the package's own files.
export function configurePdfAssets(next: PdfAssets): void {
  assets = next;
  pdfjs.GlobalWorkerOptions.workerSrc = next.workerSrc;
}

function currentAssets(): PdfAssets {
  if (!assets) configurePdfAssets(defaultAssets());
  return assets!;
}

export const PROTECTED_PDF = "pdf_protected";
export const UNREADABLE_PDF = "pdf_unreadable";

export function protectedPdf(): PageFailure {
  return failure(PROTECTED_PDF, "هذا الملف محمي بكلمة مرور، فلا يمكن فتحه. احفظ نسخة غير محمية منه ثم افتحها.");
}

export function unreadablePdf(): PageFailure {
  return failure(UNREADABLE_PDF, "تعذّر فتح ملف PDF: الملف تالف أو ليس ملف PDF.");
}

function isPasswordFailure(err: unknown): boolean {
  const name = (err as { name?: unknown } | null)?.name;
  if (name === "PasswordException") return true;
  const text = err instanceof Error ? err.message : String(err);
  return /password/i.test(text) || /password/i.test(String(name ?? ""));
}

export async function openPdf(bytes: Uint8Array | ArrayBuffer): Promise<PdfDoc> {
  const a = currentAssets();
  // PDF.js transfers (detaches) the buffer it is given; callers keep theirs.
  const data = new Uint8Array(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
  const task = pdfjs.getDocument({
    data,
    isEvalSupported: false,
    cMapUrl: a.cMapUrl,
    cMapPacked: true,
    standardFontDataUrl: a.standardFontDataUrl,
  });
  // No password callback: PDF.js then rejects with its password exception, and the protected
  // drawing gets its own message.
  try {
    return await task.promise;
  } catch (err) {
    throw isPasswordFailure(err) ? protectedPdf() : unreadablePdf();
  }
}
