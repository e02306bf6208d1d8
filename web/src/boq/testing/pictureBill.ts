// A client's PDF bill with a picture beside most rows and a logo on every page, for the row-picture
// tests of the reader and of the import screen.
import { deflateSync } from 'node:zlib';
import { PDFDocument, StandardFonts } from 'pdf-lib';

function crc32(b: Uint8Array): number {
  let c = ~0;
  for (const x of b) {
    c ^= x;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}

// A tiny solid PNG, written by hand so the test needs no image library.
export function png(r: number, g: number, b: number, side = 4): Uint8Array {
  const chunk = (type: string, data: Uint8Array) => {
    const out = new Uint8Array(12 + data.length);
    const dv = new DataView(out.buffer);
    dv.setUint32(0, data.length);
    out.set(new TextEncoder().encode(type), 4);
    out.set(data, 8);
    dv.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  };
  const ihdr = new Uint8Array(13);
  new DataView(ihdr.buffer).setUint32(0, side);
  new DataView(ihdr.buffer).setUint32(4, side);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const stride = side * 3 + 1;
  const raw = new Uint8Array(side * stride);
  for (let y = 0; y < side; y++) for (let x = 0; x < side; x++) raw.set([r, g, b], y * stride + 1 + x * 3);
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', new Uint8Array())];
  const out = new Uint8Array(parts.reduce((s, p) => s + p.length, 0));
  let o = 0;
  for (const p of parts) {
    out.set(p, o);
    o += p.length;
  }
  return out;
}

/** The bill's rows: code, description, unit and quantity. */
export const PICTURE_ROWS = [
  ['1.1', 'Wall mounted water heater 50 litres', 'No', '4'], ['1.2', 'Ceramic wash basin with pedestal', 'No', '6'],
  ['1.3', 'Floor drain stainless steel cover', 'No', '9'], ['2.1', 'Ceiling exhaust fan for toilets', 'No', '5'],
  ['2.2', 'Ball valve brass 25 mm', 'No', '12'], ['2.3', 'Kitchen sink double bowl', 'No', '2'],
];

/** Two pages of three rows; the last row has no picture. */
export async function billWithPictures(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const logo = await doc.embedPng(png(200, 0, 0));
  // Every product has its own picture; the logo is one picture on every page.
  const items = await Promise.all([5, 6, 7, 8, 9, 10].map((side, i) => doc.embedPng(png(0, 40 * i, 200, side))));
  const at = [40, 90, 330, 380];
  for (let p = 0; p < 2; p++) {
    const page = doc.addPage([595, 842]);
    page.drawImage(logo, { x: 40, y: 770, width: 50, height: 50 });
    page.drawText('Plumbing fixtures schedule', { x: 120, y: 790, size: 12, font });
    ['Item', 'Description', 'Unit', 'Qty'].forEach((h, c) => page.drawText(h, { x: at[c], y: 720, size: 10, font }));
    for (let i = 0; i < 3; i++) {
      const y = 650 - i * 120;
      PICTURE_ROWS[p * 3 + i].forEach((t, c) => page.drawText(t, { x: at[c], y, size: 10, font }));
      // The picture of the row a little above its text line, as a printed sheet places it.
      if (!(p === 1 && i === 2)) page.drawImage(items[p * 3 + i], { x: 420, y: y - 20, width: 60, height: 60 });
    }
  }
  return doc.save();
}
