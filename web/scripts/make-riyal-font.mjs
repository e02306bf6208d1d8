// Writes src/assets/fonts/brs-riyal.woff: a font of one glyph, the Saudi riyal sign (U+20C1), which no
// font package ships yet. The outline is drawn here from straight strokes; run `node scripts/make-riyal-font.mjs`.
// The output is byte-for-byte repeatable (fixed dates, no timestamps).
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const UPM = 1000;
const ADVANCE = 760;
const CODE = 0x20c1;

// Closed contours in font units (y up), clockwise. Two upright strokes and two bars slanting upwards
// to the left, in the manner of the sign's published form.
const CONTOURS = [
  [[250, -20], [250, 640], [330, 700], [330, 40]],     // left stroke
  [[460, 40], [460, 700], [540, 760], [540, 100]],     // right stroke
  [[60, 250], [700, 380], [700, 460], [60, 330]],      // lower bar
  [[60, 430], [700, 560], [700, 640], [60, 510]],      // upper bar
];

const u16 = (v) => { const b = Buffer.alloc(2); b.writeUInt16BE(v & 0xffff); return b; };
const i16 = (v) => { const b = Buffer.alloc(2); b.writeInt16BE(v); return b; };
const u32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32BE(v >>> 0); return b; };
const cat = (...parts) => Buffer.concat(parts);
const pad4 = (b) => (b.length % 4 ? cat(b, Buffer.alloc(4 - (b.length % 4))) : b);

function checksum(buf) {
  const b = pad4(buf);
  let sum = 0;
  for (let i = 0; i < b.length; i += 4) sum = (sum + b.readUInt32BE(i)) >>> 0;
  return sum;
}

const pts = CONTOURS.flat();
const xs = pts.map((p) => p[0]);
const ys = pts.map((p) => p[1]);
const [xMin, xMax, yMin, yMax] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];

function glyph() {
  const ends = [];
  let n = 0;
  for (const c of CONTOURS) { n += c.length; ends.push(n - 1); }
  const flags = Buffer.alloc(pts.length, 0x01); // on-curve, 16-bit deltas
  const dx = [], dy = [];
  let px = 0, py = 0;
  for (const [x, y] of pts) { dx.push(i16(x - px)); dy.push(i16(y - py)); px = x; py = y; }
  return pad4(cat(i16(CONTOURS.length), i16(xMin), i16(yMin), i16(xMax), i16(yMax),
    ...ends.map(u16), u16(0), flags, ...dx, ...dy));
}

const notdef = Buffer.alloc(0);
const riyal = glyph();
const tables = {};
tables.glyf = cat(notdef, riyal);
tables.loca = cat(u32(0), u32(notdef.length), u32(notdef.length + riyal.length));
tables.head = cat(u32(0x00010000), u32(0x00010000), u32(0), u32(0x5f0f3cf5), u16(0x000b), u16(UPM),
  u32(0), u32(0xe0000000), u32(0), u32(0xe0000000), // created/modified: fixed
  i16(xMin), i16(yMin), i16(xMax), i16(yMax), u16(0), u16(8), i16(2), i16(1), i16(0));
tables.hhea = cat(u32(0x00010000), i16(880), i16(-120), i16(0), u16(ADVANCE), i16(xMin),
  i16(ADVANCE - xMax), i16(xMax), i16(1), i16(0), i16(0), i16(0), i16(0), i16(0), i16(0), i16(0), u16(2));
tables.hmtx = cat(u16(500), i16(0), u16(ADVANCE), i16(xMin));
// maxp 1.0: numGlyphs, then 13 limits (points, contours, composites, zones, ..., component depth).
tables.maxp = cat(u32(0x00010000), u16(2), u16(pts.length), u16(CONTOURS.length), u16(0), u16(0), u16(2),
  u16(0), u16(0), u16(0), u16(0), u16(0), u16(0), u16(0), u16(0));
// cmap format 4: one segment for the sign and the closing segment.
const sub = cat(u16(4), u16(4), u16(1), u16(0), // segCountX2, searchRange, entrySelector, rangeShift
  u16(CODE), u16(0xffff), u16(0), u16(CODE), u16(0xffff), i16(1 - CODE), i16(1), u16(0), u16(0));
const fmt4 = cat(u16(4), u16(6 + sub.length), u16(0), sub);
tables.cmap = cat(u16(0), u16(1), u16(3), u16(1), u32(12), fmt4);
const names = [[1, "BrsRiyal"], [2, "Regular"], [3, "BrsRiyal-Regular"], [4, "BrsRiyal"], [5, "Version 1.0"], [6, "BrsRiyal-Regular"]];
const strings = names.map(([, s]) => Buffer.from(s, "utf16le").swap16());
let off = 0;
const records = names.map(([id], i) => { const r = cat(u16(3), u16(1), u16(0x409), u16(id), u16(strings[i].length), u16(off)); off += strings[i].length; return r; });
tables.name = cat(u16(0), u16(names.length), u16(6 + 12 * names.length), ...records, ...strings);
tables["OS/2"] = cat(u16(4), i16(ADVANCE), u16(400), u16(5), u16(0), i16(650), i16(600), i16(0), i16(75),
  i16(650), i16(600), i16(0), i16(350), i16(50), i16(250), i16(0), Buffer.alloc(10), u32(0), u32(0), u32(0), u32(0),
  Buffer.from("BRS "), u16(0x40), u16(CODE), u16(CODE), i16(880), i16(-120), i16(0), u16(880), u16(120),
  u32(0), u32(0), i16(500), i16(700), u16(0), u16(CODE), u16(0));
tables.post = cat(u32(0x00030000), u32(0), i16(-100), i16(50), u32(0), u32(0), u32(0), u32(0), u32(0));

const tags = Object.keys(tables).sort();
// head.checkSumAdjustment is computed over the plain font, as a TrueType file would be.
function sfnt() {
  const n = tags.length;
  let offset = 12 + 16 * n;
  const dir = [], body = [];
  for (const t of tags) {
    const data = tables[t];
    dir.push(cat(Buffer.from(t.padEnd(4)), u32(checksum(data)), u32(offset), u32(data.length)));
    body.push(pad4(data));
    offset += pad4(data).length;
  }
  return cat(u32(0x00010000), u16(n), u16(64), u16(2), u16(n * 16 - 64), ...dir, ...body);
}
tables.head.writeUInt32BE((0xb1b0afba - checksum(sfnt())) >>> 0, 8);
const plain = sfnt();

// WOFF 1.0 with the tables stored as they are: the font is tiny, and every reader takes stored tables.
let offset = 44 + 20 * tags.length;
const dir = [], body = [];
for (const t of tags) {
  const data = tables[t];
  const stored = data;
  dir.push(cat(Buffer.from(t.padEnd(4)), u32(offset), u32(stored.length), u32(data.length), u32(checksum(data))));
  body.push(pad4(stored));
  offset += pad4(stored).length;
}
const woff = cat(Buffer.from("wOFF"), u32(0x00010000), u32(offset), u16(tags.length), u16(0), u32(plain.length),
  u16(1), u16(0), u32(0), u32(0), u32(0), u32(0), u32(0), ...dir, ...body);

const at = process.argv.indexOf("--out");
const out = at > 0 ? process.argv[at + 1] : join(dirname(fileURLToPath(import.meta.url)), "..", "src", "assets", "fonts", "brs-riyal.woff");
writeFileSync(out, woff);
console.log(`${out}: ${woff.length} bytes`);
