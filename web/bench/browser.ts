// A sheet of random short lines (with some text when asked) as a base64 PDF, for the Chromium benchmarks.
import { PDFDocument, PDFName } from "pdf-lib";

export async function lineSheet(lines: number, withText: boolean): Promise<string> {
  const doc = await PDFDocument.create();
  const page = doc.addPage([2384, 1684]);
  let seed = 5;
  const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const ops: string[] = [];
  for (let i = 0; i < lines; i += 50) {
    const path: string[] = [];
    for (let k = 0; k < 50; k++) {
      const x = rand() * 2384, y = rand() * 1684;
      path.push(`${x.toFixed(1)} ${y.toFixed(1)} m ${(x + 1 + rand() * 60).toFixed(1)} ${(y + 1 + rand() * 60).toFixed(1)} l`);
    }
    ops.push(path.join(" ") + " S");
  }
  if (withText) {
    const font = await doc.embedFont("Helvetica");
    page.node.set(PDFName.of("Resources"), doc.context.obj({ Font: { F1: font.ref } }));
    for (let i = 0; i < 400; i++) ops.push(`BT /F1 8 Tf ${(rand() * 2300).toFixed(1)} ${(rand() * 1650).toFixed(1)} Td (${1000 + i}) Tj ET`);
  }
  page.node.set(PDFName.of("Contents"), doc.context.register(doc.context.stream(ops.join("\n"))));
  return Buffer.from(await doc.save({ useObjectStreams: false })).toString("base64");
}
