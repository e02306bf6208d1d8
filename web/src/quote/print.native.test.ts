// The quotation printed by the program itself: its window's hidden web view prints the document
// through the native print (a test hook of the window), and poppler and qpdf read the PDF back.
// Runs where the program has been built (make native-test) and an X server can be started.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { buildQuoteDocument } from "./document";
import { qdb, qline, qproject } from "./testing";

const repoRoot = resolve(__dirname, "..", "..", "..");
const BIN = process.env.BRS_BIN || join(repoRoot, "build", "test", "brisotane");
const XVFB = existsSync("/usr/bin/xvfb-run");
const dir = mkdtempSync(join(tmpdir(), "brs-native-print-"));

afterAll(() => rmSync(dir, { recursive: true, force: true }));

// The same helpers the window tests put before their scripts.
const PRELUDE = `
const t = (op, extra) => window.webkit.messageHandlers.brs_test.postMessage(Object.assign({ op }, extra || {})).then((a) => a.value);
const out = (tag, value) => t('print', { text: tag + ' ' + JSON.stringify(value === undefined ? null : value) });
const ready = new Promise((r) => window.addEventListener('DOMContentLoaded', r));
`;

function tool(cmd: string, args: string[]): string {
  const r = spawnSync(cmd, args, { encoding: "utf8" });
  if (r.status !== 0 && cmd !== "qpdf") throw new Error(`${cmd}: ${r.stderr}`);
  return r.stdout + r.stderr;
}

describe.skipIf(!existsSync(BIN) || !XVFB)("the quotation printed by the program", () => {
  it("is an A4 PDF with the quotation's number, Arabic text and totals on every page it needs", () => {
    const lines = Array.from({ length: 45 }, (_, i) => qline({ subcontract: 250 + i }, { description: `أعمال الخرسانة المسلحة للقواعد رقم ${i + 1}`, qty: 3 }));
    const p = qproject(lines, { name: "فيلا الندى" });
    const db = qdb([p], { quoteTemplate: { words: true, qr: true, orientation: "landscape" } });
    const { html, model } = buildQuoteDocument(db, p, { lang: "ar", number: "Q-2026-011", date: "2026-06-01" });
    const pdf = join(dir, "quote.pdf");
    const script = join(dir, "script.js");
    writeFileSync(script, `${PRELUDE}
ready.then(async () => {
  const r = await t('print_pdf', { html: ${JSON.stringify(html)}, path: ${JSON.stringify(pdf)}, landscape: true });
  out('PRINTED', r);
  t('quit');
});`);
    const runtime = join(dir, "run");
    mkdirSync(runtime, { recursive: true });
    chmodSync(runtime, 0o700);
    const env = {
      ...process.env,
      XDG_CONFIG_HOME: join(dir, "config"),
      XDG_DATA_HOME: join(dir, "data"),
      XDG_CACHE_HOME: join(dir, "cache"),
      XDG_RUNTIME_DIR: runtime,
      BRS_TEST_SCRIPT: script,
      WEBKIT_DISABLE_DMABUF_RENDERER: "1",
      ASAN_OPTIONS: "detect_leaks=0",
    };
    const run = spawnSync("/usr/bin/xvfb-run", ["-a", BIN], { env, encoding: "utf8", timeout: 120_000 });
    expect(run.stdout).toContain("PRINTED null");

    const info = tool("pdfinfo", [pdf]);
    const [w, h] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info)!.slice(1).map(Number);
    expect([Math.round(w), Math.round(h)]).toEqual([842, 595]);
    expect(Number(/Pages:\s+(\d+)/.exec(info)![1])).toBeGreaterThan(1);
    expect(tool("qpdf", ["--check", pdf])).toContain("No syntax or stream encoding errors");
    const text = tool("pdftotext", [pdf, "-"]).normalize("NFKC");
    expect(text).toContain("Q-2026-011");
    const total = model.totals.find((r) => r.key === "total")!.value.toLocaleString("en-US", { minimumFractionDigits: 2 });
    expect(text).toContain(total);
    expect(text.replace(/\s+/g, "")).toMatch(/الخرسانة|ةناسرخلا/);
  }, 150_000);
});
