// Logo and stamp images: scaled down to a largest side and, when asked, the white paper around a
// stamp made transparent. Stored as PNG data addresses.

export const LOGO_MAX = 800;
export const STAMP_MAX = 600;
export const IMAGE_TYPES = ["image/png", "image/jpeg", "image/webp"];
// A pixel this close to white on every channel counts as paper.
const WHITE_FLOOR = 235;

export function scaledSize(w: number, h: number, max: number): [number, number] {
  const k = Math.min(1, max / Math.max(w, h, 1));
  return [Math.max(1, Math.round(w * k)), Math.max(1, Math.round(h * k))];
}

/** Makes near-white pixels transparent, fading the ones between paper and ink. */
export function clearWhite(rgba: Uint8ClampedArray): void {
  for (let i = 0; i < rgba.length; i += 4) {
    const low = Math.min(rgba[i]!, rgba[i + 1]!, rgba[i + 2]!);
    if (low >= WHITE_FLOOR) rgba[i + 3] = 0;
    else if (low > 200) rgba[i + 3] = Math.min(rgba[i + 3]!, Math.round(((WHITE_FLOOR - low) / (WHITE_FLOOR - 200)) * 255));
  }
}

export async function prepareImage(file: Blob, max: number, removeWhite: boolean): Promise<string> {
  const bitmap = await createImageBitmap(file);
  const [w, h] = scaledSize(bitmap.width, bitmap.height, max);
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const g = canvas.getContext("2d");
  if (!g) throw new Error("canvas");
  g.drawImage(bitmap, 0, 0, w, h);
  bitmap.close();
  if (removeWhite) {
    const data = g.getImageData(0, 0, w, h);
    clearWhite(data.data);
    g.putImageData(data, 0, 0);
  }
  return canvas.toDataURL("image/png");
}
