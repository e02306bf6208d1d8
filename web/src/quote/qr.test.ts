// QR symbols drawn by us, rasterised by Chromium and read back by zbar.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser } from "playwright-core";
import { qrModules, qrSvg, QrTooLong } from "./qr";

const CHROMIUM = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => existsSync(p));
const ZBAR = existsSync("/usr/bin/zbarimg");
let browser: Browser;
let dir: string;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "brs-qr-"));
  if (CHROMIUM && ZBAR) browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--disable-gpu"] });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

describe("QR codes", () => {
  it("takes the smallest version that holds the text", () => {
    expect(qrModules("Q-2026-007").length).toBe(21);
    expect(qrModules("x".repeat(14)).length).toBe(21); // 14 bytes is version 1-M's limit
    expect(qrModules("x".repeat(15)).length).toBe(25);
    expect(qrModules("x".repeat(2331)).length).toBe(177); // version 40-M holds 2331 bytes
    expect(() => qrModules("x".repeat(2332))).toThrow(QrTooLong);
  });

  const texts = [
    ["short", "Q-2026-007"],
    ["Arabic lines", ["عرض سعر Q-2026-007", "شركة البناء", "الرقم الضريبي: 300000000000003", "التاريخ: 2026-06-01", "الإجمالي شامل الضريبة: 1,234.56 ر.س", "صالح حتى: 2026-07-01"].join("\n")],
    ["long", Array.from({ length: 60 }, (_, i) => `line ${i} ١٢٣ ✓`).join("\n")],
  ];
  it.skipIf(!CHROMIUM || !ZBAR).each(texts)("a %s text reads back unchanged", async (_name, text) => {
    const page = await browser.newPage({ viewport: { width: 900, height: 900 } });
    await page.setContent(`<body style="margin:0;background:#fff">${qrSvg(text, 800)}</body>`);
    const png = join(dir, "qr.png");
    writeFileSync(png, await page.locator("svg").screenshot());
    await page.close();
    const r = spawnSync("/usr/bin/zbarimg", ["--raw", "-q", "-Sdisable", "-Sqrcode.enable", png], { encoding: "utf8" });
    expect(r.status).toBe(0);
    expect(r.stdout.replace(/\n$/, "")).toBe(text);
  }, 30_000);
});
