// The company's logo and stamp through the settings screen, the real page and the test host: pictures
// go through the documents' image helper, so a stamp on white paper is kept cropped to its ink, and a
// picture over 8 MiB is refused with its message.
import { deflateSync } from "node:zlib";
import { expect, test } from "./fixtures";
import { openFromPalette, openPage, storedDb } from "./helpers";

test.beforeEach(async ({ page }) => {
  await openPage(page);
});

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
/** A white RGB picture of `size` pixels with a black square of `ink` pixels in its middle. */
function stampPng(size: number, ink: number): Buffer {
  const rows: Buffer[] = [];
  const from = (size - ink) / 2;
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 3, 255);
    row[0] = 0;
    if (y >= from && y < from + ink) for (let x = from; x < from + ink; x++) row.fill(0, 1 + x * 3, 4 + x * 3);
    rows.push(row);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(Buffer.concat(rows))), chunk("IEND", Buffer.alloc(0))]);
}

test("a stamp on white paper is kept cropped to its ink, and a picture over 8 MiB is refused", async ({ page }) => {
  await openFromPalette(page, "الإعدادات");
  await page.getByLabel("الختم", { exact: true }).setInputFiles({ name: "ختم.png", mimeType: "image/png", buffer: stampPng(60, 20) });
  await expect.poll(async () => {
    const stamp = (await storedDb<{ settings: { stamp?: string } }>(page)).settings.stamp ?? "";
    if (!stamp.startsWith("data:image/png;base64,")) return null;
    const png = Buffer.from(stamp.slice(stamp.indexOf(",") + 1), "base64");
    return [png.readUInt32BE(16), png.readUInt32BE(20)];
  }).toEqual([20, 20]);

  const big = Buffer.concat([stampPng(8, 2), Buffer.alloc(8 * 1024 * 1024)]);
  await page.getByLabel("الشعار", { exact: true }).setInputFiles({ name: "شعار.png", mimeType: "image/png", buffer: big });
  await expect(page.getByRole("dialog")).toContainText("الصورة أكبر من 8 ميغابايت. اختر صورة أصغر.");
});
