// Writes the program's icon as PNG files: public/favicon.png (the page's icon, also the window's) and the
// desktop entry's icons under ../native/desktop/icons/. A dark green tile with a gold plan: three walls of a
// floor plan over a measuring rule. Drawn here from rectangles, 4x4 samples a pixel; run
// `node scripts/make-icons.mjs`. The output is byte-for-byte repeatable.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const TILE = [0x12, 0x3f, 0x35];
const GOLD = [0xd8, 0xb2, 0x6a];
const LIGHT = [0xf6, 0xea, 0xd0];

// Shapes on a 0..1 square, later ones on top: [x0, y0, x1, y1, colour].
const SHAPES = [
  // the plan's outline walls, open at the door on the bottom left
  [0.2, 0.18, 0.8, 0.26, GOLD],
  [0.2, 0.18, 0.28, 0.66, GOLD],
  [0.72, 0.18, 0.8, 0.66, GOLD],
  [0.44, 0.58, 0.8, 0.66, GOLD],
  [0.46, 0.26, 0.53, 0.46, GOLD],
  // the rule with its ticks
  [0.16, 0.74, 0.84, 0.8, LIGHT],
  ...[0.16, 0.33, 0.5, 0.67, 0.78].map((x) => [x, 0.8, x + 0.06, 0.86, LIGHT]),
];

function inRoundedTile(x, y) {
  const r = 0.2;
  const cx = Math.min(Math.max(x, r), 1 - r);
  const cy = Math.min(Math.max(y, r), 1 - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

function draw(size) {
  const px = Buffer.alloc(size * size * 4);
  const n = 4;
  for (let py = 0; py < size; py++) {
    for (let pxx = 0; pxx < size; pxx++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const x = (pxx + (sx + 0.5) / n) / size;
          const y = (py + (sy + 0.5) / n) / size;
          if (!inRoundedTile(x, y)) continue;
          let c = TILE;
          for (const [x0, y0, x1, y1, colour] of SHAPES) if (x >= x0 && x < x1 && y >= y0 && y < y1) c = colour;
          r += c[0];
          g += c[1];
          b += c[2];
          a += 1;
        }
      }
      const o = (py * size + pxx) * 4;
      if (a) {
        px[o] = Math.round(r / a);
        px[o + 1] = Math.round(g / a);
        px[o + 2] = Math.round(b / a);
      }
      px[o + 3] = Math.round((a / (n * n)) * 255);
    }
  }
  return png(size, px);
}

const CRC = new Uint32Array(256).map((_, i) => {
  let c = i;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

function write(path, bytes) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
}

write(join(here, "..", "public", "favicon.png"), draw(128));
const icons = join(here, "..", "..", "native", "desktop", "icons");
write(join(icons, "32x32", "brisotane.png"), draw(32));
write(join(icons, "128x128", "brisotane.png"), draw(128));
write(join(icons, "256x256", "brisotane.png"), draw(256));
