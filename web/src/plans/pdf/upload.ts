// Images for upload to the analysis service: JPEG data URLs under the service's size limits.
import { failure } from "../../shell/errors";

const MIB = 1024 * 1024;
const BACKGROUND = "#ffffff";

type Source = HTMLCanvasElement | ImageBitmap;

function workingCanvas(src: Source, limit: number): HTMLCanvasElement {
  const scale = Math.min(1, limit / Math.max(src.width, src.height));
  const c = document.createElement("canvas");
  c.width = Math.max(1, Math.round(src.width * scale));
  c.height = Math.max(1, Math.round(src.height * scale));
  const ctx = c.getContext("2d")!;
  ctx.fillStyle = BACKGROUND;
  ctx.fillRect(0, 0, c.width, c.height);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(src, 0, 0, c.width, c.height);
  return c;
}

export function dataUrlBytes(url: string): number {
  return Math.round(((url.length - url.indexOf(",") - 1) * 3) / 4);
}

// The first JPEG, limits tried largest first and quality varying fastest, that fits under `max` bytes.
export function firstFitting(
  encode: (limit: number, quality: number) => string,
  limits: readonly number[],
  qualities: readonly number[],
  max: number,
): string | null {
  for (const l of limits) {
    for (const q of qualities) {
      const url = encode(l, q);
      if (dataUrlBytes(url) <= max) return url;
    }
  }
  return null;
}

export const REDUCE_FAILED = "تعذّر تصغير الصورة إلى أقل من 2 ميغابايت.";

export function reduceUploadImage(src: Source): string {
  const url = firstFitting((l, q) => workingCanvas(src, l).toDataURL("image/jpeg", q), [2400, 2000, 1600],
    [0.85, 0.75, 0.65, 0.55], 2 * MIB);
  if (!url) throw failure("image_too_large", REDUCE_FAILED);
  return url;
}

export function reduceLargeUploadImage(src: HTMLCanvasElement): string {
  const url = firstFitting((l, q) => workingCanvas(src, l).toDataURL("image/jpeg", q), [3000, 2600, 2200],
    [0.85, 0.75, 0.65], 6 * MIB);
  return url ?? reduceUploadImage(src);
}

export function imageType(fileName: string): string {
  const ext = fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase();
  if (ext === "png") return "image/png";
  if (ext === "jpg" || ext === "jpeg") return "image/jpeg";
  if (ext === "webp") return "image/webp";
  return "application/octet-stream";
}

export async function readUploadImage(bytes: Uint8Array, fileName: string): Promise<string> {
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: imageType(fileName) }));
  } catch {
    throw failure("bad_image", `تعذّر قراءة الصورة: ${fileName}`);
  }
  try {
    return reduceUploadImage(bitmap);
  } finally {
    bitmap.close();
  }
}
