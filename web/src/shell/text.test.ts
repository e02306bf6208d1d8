import { describe, expect, it } from "vitest";
import { decodeDrawingText, jsonSize } from "./text";

describe("jsonSize", () => {
  it.each([
    [{ a: "b/c" }, '{"a":"b/c"}'.length + 1],
    ["سلام", 2 + 4 * 6],
    [[1, 2], 5],
    [undefined, 0],
    ["😀", 2 + 2 * 6],
  ])("%j -> %d", (value, size) => expect(jsonSize(value)).toBe(size));
});

describe("decodeDrawingText", () => {
  const latin = (s: string) => Uint8Array.from(s, (c) => c.charCodeAt(0));
  const dxf = (codepage: string, body: number[]) =>
    new Uint8Array([...latin(`  9\n$DWGCODEPAGE\n  3\n${codepage}\n  1\n`), ...body]);
  it.each([
    ["UTF-8 as it is", new TextEncoder().encode("غرفة 1"), "غرفة 1"],
    ["Arabic Windows code page", dxf("ANSI_1256", [0xc7, 0xe1]), "ا" + "ل"],
    ["Shift JIS", dxf("ANSI_932", [0x82, 0xa0]), "あ"],
    ["Korean", dxf("ANSI_949", [0xb0, 0xa1]), "가"],
    ["simplified Chinese", dxf("ansi_936", [0xc4, 0xe3]), "你"],
    ["traditional Chinese", dxf("ANSI_950", [0xa7, 0x41]), "你"],
    ["no code page: Windows-1252", latin("caf\xe9"), "café"],
    ["Cyrillic", dxf("ANSI_1251", [0xc4, 0xe0]), "Да"],
    ["an unknown code page: Windows-1252", dxf("ANSI_77777", [0xe9]), "é"],
  ])("%s", (_, bytes, tail) => expect(decodeDrawingText(bytes).endsWith(tail)).toBe(true));
});
