// The save service: the user chooses where a file goes and the native side writes it, or a plain
// browser downloads it. Each save finishes before the next starts; no dialog stays open while writing.
import { textKey, translate } from "../i18n";
import { channel, isDesktop, raw } from "./api";
import { baseName } from "./api/entries";
import type { Channel, RawBody } from "./api/transport";
import type { FileRef } from "./api/types";

export const SAVED_EVENT = "brs-saved";

export interface SavedDetail {
  name: string;
  path?: string;
  /** An export folder of a tender, shown through its own export id rather than a picked path. */
  exportId?: string;
}

export interface SaveFilter {
  name: string;
  extensions: string[];
}

const DEFAULT_NAME = textKey("ملف");

export function safeName(text: string): string {
  const name = text.replace(/[\\/:*?"<>|]+/g, " ").replace(/\s+/g, " ").trim().slice(0, 80).trim();
  return name === "" ? translate(DEFAULT_NAME) : name;
}

// The name without its last extension, then the suffix (which carries the new extension).
export function besideName(name: string, suffix: string): string {
  const dot = name.lastIndexOf(".");
  return (dot > 0 ? name.slice(0, dot) : name) + suffix;
}

export interface SaveHost {
  channel: Channel;
  desktop: boolean;
  saveFile(path: string, bytes: RawBody): Promise<unknown>;
  download(name: string, bytes: RawBody): void;
  announce(detail: SavedDetail): void;
}

function browserDownload(name: string, bytes: RawBody): void {
  const blob = bytes instanceof Blob ? bytes : new Blob([bytes as BlobPart]);
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.rel = "noopener";
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export function createSaveService(host: SaveHost) {
  let tail: Promise<unknown> = Promise.resolve();
  const inTurn = <T>(work: () => Promise<T>): Promise<T> => {
    const run = tail.then(work, work);
    tail = run.catch(() => undefined);
    return run;
  };

  const pick = async (defaultName: string, filter: SaveFilter): Promise<string | null> => {
    const path = await host.channel.invoke<string | null>("pick_save", {
      defaultName, filterName: filter.name, extensions: filter.extensions,
    });
    return typeof path === "string" && path !== "" ? path : null;
  };

  const saveBytesAt = (defaultName: string, bytes: RawBody, filter: SaveFilter) =>
    inTurn(async (): Promise<SavedDetail | null> => {
      if (!host.desktop) {
        host.download(defaultName, bytes);
        host.announce({ name: defaultName });
        return { name: defaultName };
      }
      const path = await pick(defaultName, filter);
      if (path === null) return null;
      await host.saveFile(path, bytes);
      const saved = { name: baseName(path), path };
      host.announce(saved);
      return saved;
    });

  return {
    saveBytesAt,
    saveBytes: async (defaultName: string, bytes: RawBody, filter: SaveFilter) =>
      (await saveBytesAt(defaultName, bytes, filter))?.name ?? null,
    saveBeside: (file: FileRef, suffix: string, bytes: RawBody) =>
      inTurn(async (): Promise<string> => {
        const name = besideName(file.name, suffix);
        if (host.desktop && typeof file.path === "string" && file.path !== "") {
          const target = await host.channel.invoke<string>("allow_beside", { base: file.path, name });
          await host.saveFile(target, bytes);
        } else {
          host.download(name, bytes);
        }
        return name;
      }),
    savePdfHtml: (defaultName: string, html: string, landscape: boolean) =>
      inTurn(async (): Promise<SavedDetail | null> => {
        if (!host.desktop) return null;
        const path = await pick(defaultName, { name: translate("مستند PDF"), extensions: ["pdf"] });
        if (path === null) return null;
        await host.channel.invoke("save_pdf_html", { html, path, landscape });
        const saved = { name: baseName(path), path };
        host.announce(saved);
        return saved;
      }),
    revealSaved: (path: string) => host.channel.invoke<null>("reveal_saved", { path }),
  };
}

const service = createSaveService({
  channel,
  desktop: isDesktop,
  saveFile: raw.saveFile,
  download: browserDownload,
  announce: (detail) => window.dispatchEvent(new CustomEvent<SavedDetail>(SAVED_EVENT, { detail })),
});

export const { saveBytesAt, saveBytes, saveBeside, savePdfHtml, revealSaved } = service;
