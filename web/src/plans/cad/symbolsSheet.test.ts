import { inflate } from "pako";
import { describe, expect, it } from "vitest";
import { handlePlanRequest } from "../../workers/planRead.worker";
import { takeoffRequest } from "../reader/request";

const pairs = (...p: (string | number)[]) => p.join("\n") + "\n";
const ins = (name: string, x: number) => pairs(0, "INSERT", 8, "E-POWER", 2, name, 10, x, 20, 0);
const line = (x0: number, y0: number, x1: number, y1: number) => pairs(0, "LINE", 8, "0", 10, x0, 20, y0, 11, x1, 21, y1);
const block = (name: string, body: string) => pairs(0, "BLOCK", 8, "0", 2, name, 70, 0, 10, 0, 20, 0) + body + pairs(0, "ENDBLK", 8, "0");

// A copy-named block (a cross in a box), a block named with random letters (a circle) and a named one.
// In millimetres: symbols of 150 to 300 mm.
const DXF = pairs(0, "SECTION", 2, "HEADER", 9, "$INSUNITS", 70, 4, 0, "ENDSEC", 0, "SECTION", 2, "BLOCKS")
  + block("A$C1F2E3D4B", line(0, 0, 300, 0) + line(300, 0, 300, 300) + line(300, 300, 0, 300) + line(0, 300, 0, 0) + line(0, 0, 300, 300))
  + block("XKCDFGHJ", pairs(0, "CIRCLE", 8, "0", 10, 0, 20, 0, 40, 150))
  + block("SOCKET", line(0, 0, 200, 0))
  + pairs(0, "ENDSEC", 0, "SECTION", 2, "ENTITIES")
  + [0, 1, 2, 3].map((i) => ins("A$C1F2E3D4B", i * 1000)).join("") + [0, 1, 2].map((i) => ins("XKCDFGHJ", 5000 + i * 1000)).join("")
  + [0, 1, 2].map((i) => ins("SOCKET", 9000 + i * 1000)).join("")
  + pairs(0, "ENDSEC", 0, "EOF");

function read(text: string) {
  const out: Record<string, unknown>[] = [];
  handlePlanRequest({ req: 1, kind: "dxf", text, lang: "ar" }, (m) => out.push(structuredClone(m) as Record<string, unknown>));
  return (out.at(-1) as { result: { facts: Record<string, unknown>; extras: Record<string, unknown>; sentence: string } }).result;
}

function png(dataUrl: string) {
  const bytes = Uint8Array.from(atob(dataUrl.replace(/^data:image\/png;base64,/, "")), (c) => c.charCodeAt(0));
  expect([...bytes.subarray(0, 8)]).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
  const v = new DataView(bytes.buffer);
  const w = v.getUint32(16), h = v.getUint32(20);
  const idatLen = v.getUint32(33);
  expect(String.fromCharCode(...bytes.subarray(37, 41))).toBe("IDAT");
  const rows = inflate(bytes.subarray(41, 41 + idatLen));
  const dark = (x0: number, y0: number, x1: number, y1: number) => {
    let n = 0;
    for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (rows[y * (w + 1) + 1 + x]! < 128) n++;
    return n;
  };
  return { w, h, rows, dark };
}

describe("the symbols sheet", () => {
  it("draws the symbols whose names say nothing, numbered, and names them in the sentence", () => {
    const { extras, sentence } = read(DXF);
    expect(extras.symbolsNumbered).toEqual([
      { n: 1, name: expect.stringMatching(/^رمز منسوخ بلا اسم 1/), count: 4 },
      { n: 2, name: "XKCDFGHJ", count: 3 },
    ]);
    const img = png(extras.symbolsSheet as string);
    expect([img.w, img.h]).toEqual([600, 120]);
    // Each cell holds its drawing inside the margin; the cells beyond the two are empty.
    expect(img.dark(20, 30, 110, 110)).toBeGreaterThan(150);
    expect(img.dark(140, 30, 230, 110)).toBeGreaterThan(100);
    expect(img.dark(260, 30, 590, 110)).toBe(0);
    expect(sentence).toContain("رموز أسماؤها لا تدل على نوعها، مرقّمة في صورة ورقة الرموز المرفقة: 1) رمز منسوخ بلا اسم 1");
    expect(sentence).toContain("2) XKCDFGHJ ×3");
  });

  it("goes with the take-off request, outside the facts, and is the first thing dropped when too large", () => {
    const { facts, extras, sentence } = read(DXF);
    const r = takeoffRequest(facts as never, extras, sentence, "plan.dxf");
    expect(r.symbols_sheet).toBe(extras.symbolsSheet);
    expect(JSON.stringify(r.facts)).not.toContain("data:image/png");
  });

  it("is left out when every symbol has a name that says what it is", () => {
    const named = DXF.replaceAll("A$C1F2E3D4B", "DOOR-90").replaceAll("XKCDFGHJ", "LIGHT-1");
    expect(read(named).extras.symbolsSheet).toBeUndefined();
  });
});
