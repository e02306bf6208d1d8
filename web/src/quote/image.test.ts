import { describe, expect, it } from "vitest";
import { alphaBox, imageKind, prepareImage, scaledSize, whiteToAlpha, CANNOT_OPEN, EMPTY_AFTER_WHITE, type Raster } from "./image";

const PNG_HEAD = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0, 0, 0, 0, 0]);

function image(width: number, height: number, rgba: (x: number, y: number) => number[]): ImageData {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(rgba(x, y), (y * width + x) * 4);
  return { width, height, data, colorSpace: "srgb" } as ImageData;
}

/** A raster whose picture is white with one dark square, and whose encoded length is its pixel count. */
function fakeRaster(width: number, height: number, seen: number[][] = [], white = false): Raster {
  return {
    async decode() {
      return { width, height, pixels: (w, h) => (seen.push([w, h]), image(w, h, (x, y) => (!white && x === 1 && y === 1 ? [10, 10, 10, 255] : [255, 255, 255, 255]))) };
    },
    crop: (img, box) => image(box.width, box.height, (x, y) => [...img.data.slice(((y + box.y) * img.width + x + box.x) * 4, ((y + box.y) * img.width + x + box.x) * 4 + 4)]),
    encode: (img, type) => `data:${type};base64,` + "A".repeat(img.width * img.height),
  };
}

describe("the image helper", () => {
  it("knows the three picture kinds by their first bytes", () => {
    expect(imageKind(PNG_HEAD)).toBe("png");
    expect(imageKind(new Uint8Array([0xff, 0xd8, 0xff, 0xe0]))).toBe("jpeg");
    expect(imageKind(new TextEncoder().encode("RIFF....WEBPVP8 "))).toBe("webp");
    expect(imageKind(new TextEncoder().encode("GIF89a"))).toBeNull();
  });

  it("scales down, never up, and fades near-white pixels", () => {
    expect(scaledSize(1600, 400, 800)).toEqual({ width: 800, height: 200 });
    expect(scaledSize(100, 50, 800)).toEqual({ width: 100, height: 50 });
    const px = new Uint8ClampedArray([240, 250, 255, 255, 200, 220, 230, 255, 100, 100, 100, 255]);
    whiteToAlpha(px);
    expect([px[3], px[7], px[11]]).toEqual([0, 198, 255]); // m 240 clears, m 200 keeps 35/45 of 255, m 100 stays
    expect(alphaBox(new Uint8ClampedArray([0, 0, 0, 16, 0, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0]), 2, 2)).toEqual({ x: 1, y: 0, width: 1, height: 1 });
  });

  it("crops to what is left after the white background, and refuses a picture that is all white", async () => {
    expect(await prepareImage(PNG_HEAD, { max: 600, removeWhite: true }, fakeRaster(4, 4))).toBe("data:image/png;base64,A");
    await expect(prepareImage(PNG_HEAD, { max: 600, removeWhite: true }, fakeRaster(4, 4, [], true))).rejects.toThrow(EMPTY_AFTER_WHITE);
    await expect(prepareImage(new Uint8Array([1, 2, 3]), { max: 600 })).rejects.toThrow(CANNOT_OPEN);
  });

  it("tries again at three quarters of the size while the result is over 450 KiB", async () => {
    const seen: number[][] = [];
    await prepareImage(PNG_HEAD, { max: 1000 }, fakeRaster(1000, 1000, seen));
    // 1000² and 750² are too long; 563² (316,969 characters and the prefix) is short enough.
    expect(seen).toEqual([[1000, 1000], [750, 750], [563, 563]]);
  });
});
