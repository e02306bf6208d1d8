// Writing an export: the output folder is chosen in the program's own dialog, the export is begun
// there, then the files are written, several to a body and three bodies in flight, so bytes keep crossing
// while a body's files are flushed and the next body is still being made. A failure midway leaves the export open, so the rest can
// be written into it later without writing any file twice.
import { translate } from "../../i18n";

export const FILE_MAX_BYTES = 50 * 1024 * 1024;
export const ZIP_MAX_BYTES = 419_430_400;

export interface ExportFile {
  rel: string;
  bytes: Uint8Array | null;
}

/** Files in one body up to this many bytes (a larger file goes alone), and bodies in flight at once: with two,
 *  the crossing stopped while the page made the next body after an answer. */
export const BATCH_BYTES = 8 * 1024 * 1024;
export const BATCHES_IN_FLIGHT = 3;

export interface Writer {
  pickOutput(): Promise<{ id: string } | null>;
  begin(outId: string, name: string): Promise<{ id: string; name: string; path: string }>;
  /** Writes the files in order and stops at the first failure, whose `details.written` lists the files
   *  written before it. */
  writeFiles(exportId: string, files: { rel: string; bytes: Uint8Array }[]): Promise<unknown>;
}

export interface Written {
  name: string;
  path: string;
  id: string;
  written: string[];
  skipped: string[];
  /** Files not written because the writing stopped; retry writes these. */
  left: ExportFile[];
  error?: unknown;
}

const failureOf = (e: unknown): { code?: string; message?: string } => (typeof e === "object" && e !== null ? (e as { code?: string; message?: string }) : {});

/** Text of a writer failure for a file. */
export function writeFailureText(e: unknown, rel: string): string {
  const f = failureOf(e);
  const file = rel.split("/").pop() ?? rel;
  switch (f.code) {
    case "exists": return translate("الملف «{v}» موجود، ولا يُكتب فوقه.", { v: file });
    case "bad_path": return translate("مجلد التصدير غير معروف أو تغيّر. ابدأ التصدير من جديد.");
    case "too_large": return translate("الملف أكبر من ٥٠ ميغابايت: {v0}", { v0: file });
    case "locked": return translate("الملف «{v}» أو مجلده مقفل. أغلق البرامج التي تستخدمه ثم أعد المحاولة.", { v: file });
    case "denied": return translate("لا يُسمح بالكتابة في مجلد التصدير: {v}", { v: file });
    case "escape": return translate("مسار الملف يخرج من مجلد التصدير: {v}", { v: file });
    case "bad_name": return translate("اسم الملف غير مقبول: {v}", { v: file });
    default: return `${file}: ${f.message ?? String(e)}`;
  }
}

/** How many of a body's files were written before its failure. */
function writtenBefore(e: unknown): number {
  const details = (failureOf(e) as { details?: { written?: unknown } }).details;
  return Array.isArray(details?.written) ? details.written.length : 0;
}

/** Writes the files into the open export; stops at the first failure and answers what is left. */
export async function writeFiles(w: Writer, exp: { id: string; name: string; path: string }, files: readonly ExportFile[], progress?: (n: number, m: number) => void): Promise<Written> {
  const out: Written = { id: exp.id, name: exp.name, path: exp.path, written: [], skipped: [], left: [] };
  const done = new Set<number>();
  let failedAt = files.length; // the first file not written because of a failure
  let failure: unknown;
  let next = 0;
  const fail = (at: number, e: unknown) => {
    if (at < failedAt) [failedAt, failure] = [at, e];
  };
  // The next body's files, in order: up to BATCH_BYTES, a larger file alone.
  const take = (): number[] => {
    const batch: number[] = [];
    let size = 0;
    while (next < files.length && next < failedAt) {
      const f = files[next];
      if (!f.bytes || f.bytes.length === 0) {
        out.skipped.push(f.rel);
        done.add(next++);
        continue;
      }
      if (f.bytes.length > FILE_MAX_BYTES) {
        if (batch.length === 0) fail(next, { code: "too_large", message: f.rel });
        break;
      }
      if (batch.length > 0 && size + f.bytes.length > BATCH_BYTES) break;
      batch.push(next++);
      size += f.bytes.length;
    }
    return batch;
  };
  const sender = async () => {
    for (let batch = take(); batch.length > 0; batch = take()) {
      try {
        await w.writeFiles(exp.id, batch.map((i) => ({ rel: files[i].rel.normalize("NFC"), bytes: files[i].bytes! })));
        for (const i of batch) done.add(i);
      } catch (e) {
        const n = writtenBefore(e);
        for (const i of batch.slice(0, n)) done.add(i);
        fail(batch[n] ?? batch[batch.length - 1], e);
      }
      progress?.(Math.min(done.size, files.length), files.length);
    }
  };
  await Promise.all(Array.from({ length: BATCHES_IN_FLIGHT }, sender));
  for (let i = 0; i < files.length; i++) if (done.has(i) && files[i].bytes?.length) out.written.push(files[i].rel);
  if (failedAt < files.length) {
    out.error = failure;
    out.left = files.slice(failedAt).filter((_, k) => !done.has(failedAt + k));
  }
  return out;
}

/** The whole export; null when the user cancelled the folder choice. */
export async function writeExport(w: Writer, name: string, files: readonly ExportFile[], progress?: (n: number, m: number) => void): Promise<Written | null> {
  const out = await w.pickOutput();
  if (!out) return null;
  const exp = await w.begin(out.id, name.normalize("NFC"));
  return writeFiles(w, exp, files, progress);
}

/** The files not yet written, into the same export. */
export async function retryRest(w: Writer, last: Written, progress?: (n: number, m: number) => void): Promise<Written> {
  const more = await writeFiles(w, last, last.left, progress);
  return { ...more, written: [...last.written, ...more.written], skipped: [...last.skipped, ...more.skipped] };
}

/** A plain browser has no folder to write into: the files go into one ZIP under the export's name. */
export async function zipExport(name: string, files: readonly ExportFile[]): Promise<{ blob: Blob; count: number; skipped: string[] }> {
  const total = files.reduce((n, f) => n + (f.bytes?.length ?? 0), 0);
  if (total > ZIP_MAX_BYTES) throw { code: "too_large", message: translate("الملفات أكبر من {n} ميغابايت، وهو أقصى ما يُنزّل في المتصفح.", { n: ZIP_MAX_BYTES / 1048576 }) };
  const { default: JSZip } = await import("jszip");
  const zip = new JSZip();
  const folder = zip.folder(name.normalize("NFC"))!;
  const skipped: string[] = [];
  let count = 0;
  for (const f of files) {
    if (!f.bytes || f.bytes.length === 0) {
      skipped.push(f.rel);
      continue;
    }
    folder.file(f.rel.normalize("NFC"), f.bytes);
    count++;
  }
  const blob = await zip.generateAsync({ type: "blob", compression: "DEFLATE" });
  return { blob, count, skipped };
}
