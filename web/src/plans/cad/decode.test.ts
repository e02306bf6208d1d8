import { describe, expect, it } from "vitest";
import { decode } from "./decode";

const latin = (s: string) => Uint8Array.from([...s].map((c) => c.charCodeAt(0)));
const header = (page: string) => `0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\n${page}\n0\nENDSEC\n`;
// "غرفة" in windows-1256
const ARABIC_1256 = "\xdb\xd1\xdd\xc9";

describe("decode", () => {
  it.each([
    ["ANSI_1256", ARABIC_1256, "غرفة"],
    ["ansi_1256", ARABIC_1256, "غرفة"],
    ["ANSI_1252", "caf\xe9", "café"],
    ["ANSI_", "caf\xe9", "café"],
    ["ANSI_932", "\x93\xfa", "日"],
    ["UTF8", "caf\xe9", "caf\ufffd"],
  ])("header %s", (page, body, text) => {
    expect(decode(latin(header(page) + body))).toContain(text);
  });

  it("keeps valid UTF-8 as it is even when the header names code page 1256", () => {
    const bytes = new TextEncoder().encode(header("ANSI_1256") + "غرفة نوم");
    expect(decode(bytes)).toContain("غرفة نوم");
  });

  it("looks for the marker only in the first 64 KiB", () => {
    const filler = "999\n" + "x".repeat(70_000) + "\n";
    const text = decode(latin(filler + header("ANSI_1256") + ARABIC_1256));
    expect(text).toContain("ÛÑÝÉ");
    expect(text).not.toContain("غرفة");
  });

  it("reads a file without a header as windows-1252", () => {
    expect(decode(latin("0\nSECTION\n1\ncaf\xe9\n"))).toContain("café");
  });
});
