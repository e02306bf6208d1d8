import { afterEach, expect, it, vi } from "vitest";
import { dataUrlBytes, firstFitting, imageType, REDUCE_FAILED, reduceLargeUploadImage, reduceUploadImage } from "./upload";

afterEach(() => void vi.unstubAllGlobals());

// Canvases whose JPEG size follows the pixel count and the quality, as a real encoder's roughly does.
function stubCanvas(bytesPerPixel: number) {
  const tried: string[] = [];
  vi.stubGlobal("document", {
    createElement: () => {
      const c = {
        width: 0, height: 0,
        getContext: () => ({ fillRect() {}, drawImage() {}, fillStyle: "", imageSmoothingEnabled: false, imageSmoothingQuality: "low" }),
        toDataURL: (_type: string, q: number) => {
          tried.push(`${Math.max(c.width, c.height)}@${q}`);
          return "data:image/jpeg;base64," + "A".repeat(Math.round((c.width * c.height * bytesPerPixel * q * 4) / 3));
        },
      };
      return c;
    },
  });
  return tried;
}

it("measures data URLs by their decoded size and tries limits largest first, quality fastest", () => {
  expect(dataUrlBytes("data:image/jpeg;base64,AAAA")).toBe(3);
  const seen: string[] = [];
  const url = firstFitting((l, q) => (seen.push(`${l}@${q}`), l === 2000 && q === 0.75 ? "x,AA" : "x," + "A".repeat(100)), [2400, 2000], [0.85, 0.75], 10);
  expect(url).toBe("x,AA");
  expect(seen).toEqual(["2400@0.85", "2400@0.75", "2000@0.85", "2000@0.75"]);
});

it("reduces a sheet render under 2 MiB, and fails with the reduction message when it cannot", () => {
  const src = { width: 4000, height: 3000 } as HTMLCanvasElement;
  const tried = stubCanvas(0.5);
  expect(dataUrlBytes(reduceUploadImage(src))).toBeLessThanOrEqual(2 * 1024 * 1024);
  expect(tried[0]).toBe("2400@0.85");
  stubCanvas(2.5);
  expect(() => reduceUploadImage(src)).toThrow(expect.objectContaining({ message: REDUCE_FAILED }));
  const large = stubCanvas(1.2);
  expect(dataUrlBytes(reduceLargeUploadImage(src))).toBeLessThanOrEqual(6 * 1024 * 1024);
  expect(large[0]).toBe("3000@0.85");
});

it.each([["a.PNG", "image/png"], ["b.jpeg", "image/jpeg"], ["c.jpg", "image/jpeg"], ["d.webp", "image/webp"], ["e.tif", "application/octet-stream"]])(
  "imageType(%s) = %s", (name, want) => expect(imageType(name)).toBe(want),
);
