import { deflateSync } from 'node:zlib';
import JSZip from 'jszip';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { beforeAll, describe, expect, it } from 'vitest';
import { openPdf } from '../plans/pdf/document';
import { usePackagePdfjs } from '../plans/testing/nodePdfjs';
import { imgKey, pairPictures, pdfRowImagesDoc, xlsxRowImages, type PdfImageDoc } from './rowImages';

beforeAll(() => usePackagePdfjs());

function crc32(b: Uint8Array): number {
  let c = ~0;
  for (const x of b) {
    c ^= x;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}

// A tiny solid PNG, written by hand so the test needs no image library.
function png(r: number, g: number, b: number, side = 4): Uint8Array {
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

async function billWithPictures(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const logo = await doc.embedPng(png(200, 0, 0));
  // Every product has its own picture; the logo is one picture on every page.
  const items = await Promise.all([5, 6, 7, 8, 9, 10].map((side) => doc.embedPng(png(0, 0, 200, side))));
  const rows = [['1.1', 'Wall mounted water heater 50 litres'], ['1.2', 'Ceramic wash basin with pedestal'], ['1.3', 'Floor drain stainless steel cover'],
    ['2.1', 'Ceiling exhaust fan for toilets'], ['2.2', 'Ball valve brass 25 mm'], ['2.3', 'Kitchen sink double bowl']];
  for (let p = 0; p < 2; p++) {
    const page = doc.addPage([595, 842]);
    page.drawImage(logo, { x: 40, y: 770, width: 50, height: 50 });
    page.drawText('Plumbing fixtures schedule', { x: 120, y: 790, size: 12, font });
    for (let i = 0; i < 3; i++) {
      const [code, text] = rows[p * 3 + i];
      const y = 650 - i * 120;
      page.drawText(code, { x: 40, y, size: 10, font });
      page.drawText(text, { x: 90, y, size: 10, font });
      // The picture of the row a little above its text line, as a printed sheet places it.
      if (!(p === 1 && i === 2)) page.drawImage(items[p * 3 + i], { x: 420, y: y - 20, width: 60, height: 60 });
    }
  }
  return doc.save();
}

describe('row pictures', () => {
  it('pairs PDF pictures with their rows; the logo on every page is never one', async () => {
    const doc = (await openPdf(await billWithPictures())) as unknown as PdfImageDoc;
    const rows = [
      { id: 'a', code: '1.1', text: 'Wall mounted water heater 50 litres' },
      { id: 'b', code: '1.2', text: 'Ceramic wash basin with pedestal' },
      { id: 'c', code: '1.3', text: 'Floor drain stainless steel cover' },
      { id: 'd', code: '2.1', text: 'Ceiling exhaust fan for toilets' },
      { id: 'e', code: '2.2', text: 'Ball valve brass 25 mm' },
      { id: 'f', code: '2.3', text: 'Kitchen sink double bowl' },
      { id: 'g', code: '9.9', text: 'Schedule line that is not in the file' },
    ];
    const found: number[] = [];
    const cuts: string[] = [];
    const pics = await pdfRowImagesDoc(doc, rows, {
      onFound: (a, p) => found.push(a, p),
      cut: async (_page, n, r) => {
        cuts.push(`${n}:${Math.round(r.y)}`);
        return `pic ${n} ${Math.round(r.x)}`;
      },
    });
    expect(found).toEqual([6, 5]);
    expect([...pics.keys()].sort()).toEqual(['a', 'b', 'c', 'd', 'e']);
    expect([...pics.values()].every((v) => v.endsWith(' 420'))).toBe(true);
    expect(cuts.some((c) => c.endsWith(':22'))).toBe(false);
  });

  it('pairing prefers the offset that pairs the most pictures', () => {
    expect(pairPictures([{ x: 0, y: 95, w: 20, h: 20 }, { x: 0, y: 195, w: 20, h: 20 }], [100, 200, 300])).toEqual([[0, 0], [1, 1]]);
    expect(pairPictures([], [100])).toEqual([]);
  });

  it('keys XLSX pictures by sheet and anchor row; a broken package gives none', async () => {
    const zip = new JSZip();
    zip.file('xl/workbook.xml', '<workbook xmlns:r="urn:r"><sheets><sheet name="البنود &amp; الصور" sheetId="1" r:id="rId1"/></sheets></workbook>');
    zip.file('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>');
    zip.file('xl/worksheets/sheet1.xml', '<worksheet/>');
    zip.file('xl/worksheets/_rels/sheet1.xml.rels', '<Relationships><Relationship Id="rId1" Type="http://x/relationships/drawing" Target="/xl/drawings/drawing1.xml"/></Relationships>');
    zip.file('xl/drawings/drawing1.xml', `<xdr:wsDr xmlns:xdr="urn:x" xmlns:a="urn:a" xmlns:r="urn:r">
      <xdr:twoCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:row>3</xdr:row></xdr:from><xdr:pic><a:blip r:embed="rId1"/></xdr:pic></xdr:twoCellAnchor>
      <xdr:oneCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:row>3</xdr:row></xdr:from><xdr:pic><a:blip r:embed="rId2"/></xdr:pic></xdr:oneCellAnchor>
      <xdr:oneCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:row>7</xdr:row></xdr:from><xdr:pic><a:blip r:embed="rId2"/></xdr:pic></xdr:oneCellAnchor>
      <xdr:oneCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:row>9</xdr:row></xdr:from><xdr:pic><a:blip r:embed="rId3"/></xdr:pic></xdr:oneCellAnchor>
    </xdr:wsDr>`);
    zip.file('xl/drawings/_rels/drawing1.xml.rels', '<Relationships><Relationship Id="rId1" Target="../media/image1.png"/><Relationship Id="rId2" Target="../media/image2.JPEG"/><Relationship Id="rId3" Target="../media/broken.gif"/></Relationships>');
    zip.file('xl/media/image1.png', png(1, 2, 3));
    zip.file('xl/media/image2.JPEG', new Uint8Array([0xff, 0xd8, 0xff]));
    zip.file('xl/media/broken.gif', new Uint8Array([1]));
    const bytes = await zip.generateAsync({ type: 'uint8array' });
    const pics = await xlsxRowImages(bytes, async (b, mime) => (mime === 'image/gif' ? null : `${mime}:${b.length}`));
    expect(pics).toEqual(new Map([
      [imgKey('البنود & الصور', 4), `image/png:${png(1, 2, 3).length}`],
      [imgKey('البنود & الصور', 8), 'image/jpeg:3'],
    ]));
    expect(await xlsxRowImages(new Uint8Array([1, 2, 3]))).toEqual(new Map());
  });
});
