// The riyal sign's font is made by a committed script; the committed file must be what it makes.
import fontkit from "@pdf-lib/fontkit";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { expect, it } from "vitest";

const web = resolve(__dirname, "..", "..");

it("the committed BrsRiyal font is the script's output and holds the riyal sign only", () => {
  const dir = mkdtempSync(join(tmpdir(), "riyal-"));
  try {
    const out = join(dir, "brs-riyal.woff");
    execFileSync(process.execPath, [join(web, "scripts", "make-riyal-font.mjs"), "--out", out]);
    const made = readFileSync(out);
    expect(made.equals(readFileSync(join(web, "src", "assets", "fonts", "brs-riyal.woff")))).toBe(true);
    const font = fontkit.create(made) as unknown as {
      familyName: string; hasGlyphForCodePoint(c: number): boolean; glyphForCodePoint(c: number): { advanceWidth: number };
    };
    expect(font.familyName).toBe("BrsRiyal");
    expect(font.hasGlyphForCodePoint(0x20c1)).toBe(true);
    expect(font.glyphForCodePoint(0x20c1).advanceWidth).toBeGreaterThan(0);
    expect(font.hasGlyphForCodePoint(0x41)).toBe(false);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
