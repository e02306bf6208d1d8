import JSZip from 'jszip';
import { beforeAll, describe, expect, it } from 'vitest';
import { openPdf } from '../plans/pdf/document';
import { usePackagePdfjs } from '../plans/testing/nodePdfjs';
import { imgKey, pairPictures, pdfRowImagesDoc, xlsxRowImages, type PdfImageDoc } from './rowImages';
import { billWithPictures, png } from './testing/pictureBill';

beforeAll(() => usePackagePdfjs());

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
