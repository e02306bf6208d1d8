// Sending a quotation document out: as a PDF through the native print (the save service), or to the
// system print dialog from an invisible frame when the desktop side is not there.

import { safeName as fileSafeName } from "../tender/names";

export interface PdfSaver {
  desktop: boolean;
  savePdfHtml(defaultName: string, html: string, landscape: boolean): Promise<{ name: string; path?: string } | null>;
}

/** The offered file name: displayed number, separator, the project name made safe, ".pdf". */
export function quotePdfName(number: string, projectName: string): string {
  const head = [number.trim(), String(projectName ?? "").trim()].filter(Boolean).join(" - ");
  return fileSafeName(head, 120, "pdf");
}

/** Saves the document as PDF, or prints it when saving is not available; null when the user cancelled. */
export async function saveOrPrint(saver: PdfSaver, name: string, html: string, landscape: boolean, doc?: Document): Promise<{ name: string; path?: string } | null> {
  if (!saver.desktop) {
    await printHtml(html, doc ?? document);
    return null;
  }
  return saver.savePdfHtml(name, html, landscape);
}

function settled(img: HTMLImageElement): Promise<void> {
  if (img.complete) return Promise.resolve();
  return new Promise((done) => {
    img.addEventListener("load", () => done(), { once: true });
    img.addEventListener("error", () => done(), { once: true });
  });
}

/**
 * Writes the HTML into a zero-size frame at the end of the page, waits for its pictures (loaded or
 * failed) and fonts, and opens the print dialog; the frame goes 60 seconds later. The frame may run
 * no script: the document is ours, but it carries the company's texts.
 */
export async function printHtml(html: string, doc: Document = document, removeAfterMs = 60_000): Promise<HTMLIFrameElement> {
  const frame = doc.createElement("iframe");
  frame.setAttribute("sandbox", "allow-same-origin allow-modals");
  frame.setAttribute("aria-hidden", "true");
  frame.style.cssText = "position:fixed;width:0;height:0;border:0;right:0;bottom:0;";
  const loaded = new Promise<void>((done) => frame.addEventListener("load", () => done(), { once: true }));
  frame.srcdoc = html;
  doc.body.appendChild(frame);
  await loaded;
  const inner = frame.contentDocument;
  if (inner) {
    await Promise.all(Array.from(inner.images).map(settled));
    await inner.fonts?.ready.catch(() => undefined);
  }
  frame.contentWindow?.focus();
  frame.contentWindow?.print();
  setTimeout(() => frame.remove(), removeAfterMs);
  return frame;
}
