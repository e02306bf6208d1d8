// Pictures for workbooks: only PNG and JPEG data URLs, with their pixel size read from the header.

import { isPictureUrl } from "../model";

export interface Picture {
  base64: string;
  extension: "png" | "jpeg";
  width: number;
  height: number;
}

function bytesOf(base64: string, max: number): Uint8Array {
  const bin = atob(base64.slice(0, Math.ceil((max * 4) / 3 / 4) * 4));
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

function jpegSize(b: Uint8Array): [number, number] | null {
  let i = 2;
  while (i + 9 < b.length) {
    if (b[i] !== 0xff) return null;
    const marker = b[i + 1];
    const len = (b[i + 2] << 8) | b[i + 3];
    // Start-of-frame markers carry the size; 0xC4, 0xC8 and 0xCC are not frames.
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc)
      return [(b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6]];
    i += 2 + len;
  }
  return null;
}

export function readPicture(url: unknown): Picture | null {
  if (!isPictureUrl(url)) return null;
  const comma = url.indexOf(",");
  const base64 = url.slice(comma + 1);
  const png = url.startsWith("data:image/png");
  try {
    const b = bytesOf(base64, png ? 32 : 256 * 1024);
    let size: [number, number] | null = null;
    if (png) {
      if (b[0] !== 0x89 || b[1] !== 0x50 || b[2] !== 0x4e || b[3] !== 0x47) return null;
      const view = new DataView(b.buffer);
      size = [view.getUint32(16), view.getUint32(20)];
    } else {
      if (b[0] !== 0xff || b[1] !== 0xd8) return null;
      size = jpegSize(b);
    }
    if (!size || !(size[0] > 0) || !(size[1] > 0)) return null;
    return { base64, extension: png ? "png" : "jpeg", width: size[0], height: size[1] };
  } catch {
    return null;
  }
}

/** A picture fitted into a box keeps its aspect ratio: the smaller of the two ratios, sizes rounded. */
export function fitInto(p: { width: number; height: number }, boxW: number, boxH: number): { width: number; height: number } {
  const s = Math.min(boxW / p.width, boxH / p.height);
  return { width: Math.round(p.width * s), height: Math.round(p.height * s) };
}
