// What the split screen needs from the program: the tender store, the export writer, the folder
// and PDF readers, the learned maps. Tests give their own.
import { learnTenderTrades } from "../../data";
import { useAccount } from "../../account/AccountProvider";
import { api, channel, isDesktop, raw } from "../../shell/api";
import type { FileEntry } from "../../shell/api/types";
import { useProjectFolder } from "../projectFolders";
import type { loadTender } from "../store";
import { advancedKey } from "./advanced";
import type { Writer } from "./exportWrite";

type Store = Parameters<typeof loadTender>[0];

export interface SplitDeps {
  store: Store;
  writer: Writer;
  reveal(exportId: string): Promise<unknown>;
  now(): Date;
  newId(): string;
  /** A hook: the files of the project's linked folder, or null without one. */
  useFolder(projectId: string): FileEntry[] | null;
  readBytes(file: FileEntry): Promise<Uint8Array>;
  /** A DWG drawing converted to DXF, for its title block. */
  dwgToDxf?(file: FileEntry): Promise<FileEntry>;
  /** The first page's texts of a PDF with their positions, for title blocks. */
  pdfTexts(bytes: Uint8Array): Promise<{ text: string; x: number; y: number }[]>;
  /** A PDF's first page as a JPEG, for the drawings panel's preview. */
  pdfPicture(bytes: Uint8Array, width: number): Promise<Blob>;
  learn(pairs: [string, string | null][]): void;
  /** False in a plain browser: the export is then one downloaded ZIP. */
  desktop: boolean;
  download(blob: Blob, name: string): void;
  /** A hook: the local-storage key of the advanced-mode flag for the signed-in account. */
  useAdvancedKey(): string;
}

function useAccountAdvancedKey(): string {
  const { account } = useAccount();
  return advancedKey(account);
}

function useLinkedFiles(projectId: string): FileEntry[] | null {
  const folder = useProjectFolder(projectId);
  return folder.state.kind === "ready" ? folder.state.listing.files : null;
}

export const realDeps = (): SplitDeps => ({
  store: api.takeoffs,
  writer: {
    pickOutput: () => channel.invoke("tender_pick_output", {}) as Promise<{ id: string } | null>,
    begin: (outId, name) => channel.invoke("tender_begin_export", { outId, name }) as Promise<{ id: string; name: string; path: string }>,
    writeFiles: (id, files) => raw.tenderWriteFiles(id, files),
  },
  reveal: (exportId) => channel.invoke("tender_reveal", { exportId }),
  now: () => new Date(),
  newId: () => crypto.randomUUID(),
  useFolder: useLinkedFiles,
  readBytes: (f) => api.readBytes(f),
  dwgToDxf: (f) => api.dwgToDxf(f),
  learn: learnTenderTrades,
  pdfTexts: async (bytes) => {
    const { openPdf, pageTextData } = await import("../../plans/pdf");
    const pdf = await openPdf(bytes);
    try {
      return (await pageTextData(pdf, 1)).items.map((i) => ({ text: i.s, x: i.x, y: i.y }));
    } finally {
      void pdf.destroy();
    }
  },
  pdfPicture: async (bytes, width) => {
    const { openPdf, renderPage } = await import("../../plans/pdf");
    const pdf = await openPdf(bytes);
    try {
      const canvas = await renderPage(pdf, 1, width);
      return await new Promise<Blob>((resolve, reject) => canvas.toBlob((b) => (b ? resolve(b) : reject(new Error("preview"))), "image/jpeg", 0.8));
    } finally {
      void pdf.destroy();
    }
  },
  useAdvancedKey: useAccountAdvancedKey,
  desktop: isDesktop,
  download: (blob, name) => {
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  },
});
