// An A1 sheet of short dashed and solid lines as a PDF, for the vector extraction benchmarks.
import { PDFDocument, PDFName } from "pdf-lib";

export const A1: [number, number] = [2384, 1684];

export async function a1Sheet(segments: number): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const page = doc.addPage(A1);
  const parts: string[] = [];
  let seed = 1;
  const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  for (let i = 0; i < segments; i += 50) {
    const path: string[] = [];
    for (let k = 0; k < 50; k++) {
      const x = (rand() * A1[0]).toFixed(2), y = (rand() * A1[1]).toFixed(2);
      path.push(`${x} ${y} m ${(Number(x) + 1 + rand() * 40).toFixed(2)} ${(Number(y) + 1 + rand() * 40).toFixed(2)} l`);
    }
    parts.push(`${(i / 50) % 7 === 0 ? "[6 2] 0 d" : "[] 0 d"} ${path.join(" ")} S`);
  }
  page.node.set(PDFName.of("Contents"), doc.context.register(doc.context.stream(parts.join("\n"))));
  return doc.save({ useObjectStreams: false });
}
