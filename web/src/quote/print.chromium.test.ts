// The quotation document as a browser renders and prints it: Chromium (the system's, through
// playwright-core) lays it out with our fonts and prints A4; poppler reads the PDF back.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser } from "playwright-core";
import { buildQuoteDocument } from "./document";
import { qdb, qline, qproject } from "./testing";

const webRoot = resolve(__dirname, "..", "..");
const CHROMIUM = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => existsSync(p));
let browser: Browser;
let dir: string;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "brs-quote-"));
  browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--disable-gpu"] });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

function tool(cmd: string, args: string[]): string {
  const r = spawnSync(cmd, args, { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`${cmd}: ${r.stderr}`);
  return r.stdout;
}

describe.skipIf(!CHROMIUM)("the printed quotation", () => {
  it.each([
    ["portrait", 595, 842],
    ["landscape", 842, 595],
  ] as const)("renders with the Noto faces and prints %s A4 with its Arabic text", async (orientation, w, h) => {
    const lines = Array.from({ length: 60 }, (_, i) => qline({ subcontract: 100 + i }, { description: `توريد وتركيب بلاط رخام رقم ${i + 1}`, qty: 2 }));
    const p = qproject(lines, { name: "فيلا الندى" });
    const db = qdb([p], { quoteTemplate: { orientation, words: true, color: "#aa3300" } });
    const { html, model } = buildQuoteDocument(db, p, { lang: "ar", number: "Q-2026-009", fontBase: pathToFileURL(webRoot + "/").href });
    const file = join(dir, `quote-${orientation}.html`);
    writeFileSync(file, html);
    const page = await browser.newPage();
    await page.goto(pathToFileURL(file).href);
    const facts = await page.evaluate(async () => {
      await document.fonts.ready;
      const faces = [...document.fonts].filter((f) => f.family.includes("Noto Sans Arabic") && f.status === "loaded").length;
      const table = document.querySelector("table.items") as HTMLElement;
      const group = document.querySelector("tr.group td") as HTMLElement;
      return { faces, dir: getComputedStyle(document.body).direction, tableWidth: table.getBoundingClientRect().width, bodyWidth: document.body.getBoundingClientRect().width, groupBg: getComputedStyle(group).backgroundColor };
    });
    expect(facts.faces).toBeGreaterThanOrEqual(2);
    expect(facts.dir).toBe("rtl");
    expect(facts.tableWidth).toBeGreaterThan(facts.bodyWidth * 0.9);
    expect(facts.groupBg).toBe("rgba(170, 51, 0, 0.12)");
    const pdf = join(dir, `quote-${orientation}.pdf`);
    await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
    await page.close();
    const info = tool("pdfinfo", [pdf]);
    const [pw, ph] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info)!.slice(1).map(Number);
    expect([Math.round(pw), Math.round(ph)]).toEqual([w, h]);
    expect(Number(/Pages:\s+(\d+)/.exec(info)![1])).toBeGreaterThan(1);
    const text = tool("pdftotext", [pdf, "-"]).normalize("NFKC");
    expect(text).toContain("Q-2026-009");
    const total = model.totals.find((r) => r.key === "total")!.value.toLocaleString("en-US", { minimumFractionDigits: 2 });
    expect(text).toContain(total);
    // Arabic comes back in presentation forms and visual order; NFKC restores the letters.
    expect(text.replace(/\s+/g, "")).toMatch(/الندى|ىدنلا/);
  }, 60_000);
});
