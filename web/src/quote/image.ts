// Logos, stamps and item pictures: PNG, JPEG or WebP up to 8 MiB, scaled down to a maximum side,
// optionally with the white background made transparent and cropped, as a PNG or JPEG data URL
// (the documents print no other kind).

import { textKey } from "../i18n";

export const MAX_IMAGE_BYTES = 8 * 1024 * 1024;
const RETRY_LENGTH = 450 * 1024;

export const CANNOT_OPEN = textKey("تعذّر فتح الصورة. استعمل PNG أو JPG.");
export const EMPTY_AFTER_WHITE = textKey("الصورة فارغة بعد إزالة الخلفية البيضاء. جرّب دون إزالة الخلفية.");
export const TOO_LARGE = textKey("الصورة أكبر من 8 ميغابايت. اختر صورة أصغر.");

export class ImageError extends Error {
  constructor(public readonly text: string) {
    super(text);
  }
}

export type ImageKind = "png" | "jpeg" | "webp";

export function imageKind(head: Uint8Array): ImageKind | null {
  if (head[0] === 0x89 && head[1] === 0x50 && head[2] === 0x4e && head[3] === 0x47) return "png";
  if (head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) return "jpeg";
  const ascii = (a: number, b: number) => String.fromCharCode(...head.slice(a, b));
  if (ascii(0, 4) === "RIFF" && ascii(8, 12) === "WEBP") return "webp";
  return null;
}

/** Never enlarged: the longer side becomes at most `max`. */
export function scaledSize(width: number, height: number, max: number): { width: number; height: number } {
  const s = Math.min(1, max / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * s)), height: Math.max(1, Math.round(height * s)) };
}

/** White to transparent: the smallest of red, green and blue at 235 or more clears the pixel, above 190 fades it. */
export function whiteToAlpha(data: Uint8ClampedArray): void {
  for (let i = 0; i < data.length; i += 4) {
    const m = Math.min(data[i], data[i + 1], data[i + 2]);
    if (m >= 235) data[i + 3] = 0;
    else if (m > 190) data[i + 3] = Math.round((data[i + 3] * (235 - m)) / 45);
  }
}

/** The smallest box holding every pixel with alpha above 16, or null when there is none. */
export function alphaBox(data: Uint8ClampedArray, width: number, height: number): { x: number; y: number; width: number; height: number } | null {
  let x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++)
      if (data[(y * width + x) * 4 + 3] > 16) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  return x1 < 0 ? null : { x: x0, y: y0, width: x1 - x0 + 1, height: y1 - y0 + 1 };
}

/** What the helper needs from the platform: decoding, drawing at a size, and encoding. */
export interface Raster {
  decode(bytes: Uint8Array, kind: ImageKind): Promise<{ width: number; height: number; pixels(width: number, height: number): ImageData }>;
  encode(image: ImageData, type: "image/png" | "image/jpeg"): string;
  crop(image: ImageData, box: { x: number; y: number; width: number; height: number }): ImageData;
}

export async function prepareImage(bytes: Uint8Array, opts: { max: number; removeWhite?: boolean }, raster: Raster = canvasRaster()): Promise<string> {
  if (bytes.length > MAX_IMAGE_BYTES) throw new ImageError(TOO_LARGE);
  const kind = imageKind(bytes.subarray(0, 16));
  if (!kind) throw new ImageError(CANNOT_OPEN);
  let source: Awaited<ReturnType<Raster["decode"]>>;
  try {
    source = await raster.decode(bytes, kind);
  } catch {
    throw new ImageError(CANNOT_OPEN);
  }
  let max = opts.max;
  for (;;) {
    const size = scaledSize(source.width, source.height, max);
    let image = source.pixels(size.width, size.height);
    let type: "image/png" | "image/jpeg" = kind === "jpeg" ? "image/jpeg" : "image/png";
    if (opts.removeWhite) {
      whiteToAlpha(image.data);
      const box = alphaBox(image.data, image.width, image.height);
      if (!box) throw new ImageError(EMPTY_AFTER_WHITE);
      image = raster.crop(image, box);
      type = "image/png";
    }
    const url = raster.encode(image, type);
    if (url.length <= RETRY_LENGTH || max <= 200) return url;
    max = Math.round(max * 0.75);
  }
}

/** The browser's canvas. */
export function canvasRaster(): Raster {
  const canvas = (w: number, h: number) => {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    return c;
  };
  return {
    async decode(bytes, kind) {
      const bitmap = await createImageBitmap(new Blob([bytes as BlobPart], { type: `image/${kind}` }));
      return {
        width: bitmap.width,
        height: bitmap.height,
        pixels(w, h) {
          const ctx = canvas(w, h).getContext("2d")!;
          ctx.drawImage(bitmap, 0, 0, w, h);
          return ctx.getImageData(0, 0, w, h);
        },
      };
    },
    crop(image, box) {
      const ctx = canvas(image.width, image.height).getContext("2d")!;
      ctx.putImageData(image, 0, 0);
      return ctx.getImageData(box.x, box.y, box.width, box.height);
    },
    encode(image, type) {
      const c = canvas(image.width, image.height);
      const ctx = c.getContext("2d")!;
      if (type === "image/jpeg") {
        ctx.fillStyle = "#ffffff";
        ctx.fillRect(0, 0, c.width, c.height);
        const tmp = canvas(image.width, image.height);
        tmp.getContext("2d")!.putImageData(image, 0, 0);
        ctx.drawImage(tmp, 0, 0);
      } else ctx.putImageData(image, 0, 0);
      return c.toDataURL(type, 0.9);
    },
  };
}
