// The translation check: every Arabic text that the page shows through the translation functions has
// its English entry, and no Arabic text sits in JSX untranslated (JSX text never reaches `translate`).
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { interfaceTexts } from "./check.testing";
import { dictionary } from "./dictionary";
// Every table, as the page has once the workspace is in.
import "./workspaceTexts";

const src = resolve(__dirname, "..");

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === "testing" ? [] : sources(path);
    return /\.(ts|tsx)$/.test(name) && !/\.(test|bench)\.tsx?$/.test(name) ? [path] : [];
  });
}

describe("the scanner", () => {
  it("finds call arguments with escapes and JSX text, not comments or data tables", () => {
    const code = [
      'const a = translate("احفظ \\"الآن\\"", { n });',
      "const b = t('افتح');",
      "// translate(\"تعليق\")",
      'const words = ["حذف", "امسح"];',
      "return (<p className=\"x\">نص ظاهر</p>);",
      "  <span>",
      "    سطر آخر",
      "  </span>",
      '<input placeholder="ابحث" />',
      'await ask("احذف؟");',
    ].join("\n");
    expect(interfaceTexts(code, true).map((f) => [f.kind, f.text, f.line])).toEqual([
      ["call", 'احفظ "الآن"', 1],
      ["call", "افتح", 2],
      ["jsx", "نص ظاهر", 5],
      ["jsx", "سطر آخر", 7],
      ["jsx", "ابحث", 9],
      ["dialog", "احذف؟", 10],
    ]);
  });
});

it("every interface text has its English entry and JSX holds no bare Arabic", () => {
  const problems: string[] = [];
  for (const file of sources(src)) {
    const where = relative(src, file);
    for (const f of interfaceTexts(readFileSync(file, "utf8"), file.endsWith(".tsx"))) {
      if (f.kind === "jsx") problems.push(`${where}:${f.line}: Arabic JSX text is never translated: ${f.text}`);
      else if (f.kind === "dialog") problems.push(`${where}:${f.line}: pass the dialog's text through translate: ${f.text}`);
      else if (!Object.prototype.hasOwnProperty.call(dictionary, f.text)) problems.push(`${where}:${f.line}: no English for: ${f.text}`);
    }
  }
  expect(problems).toEqual([]);
});

it("entries keep the placeholders of their Arabic text", () => {
  const names = (s: string) => [...s.matchAll(/\{([^{}\s]+)\}/g)].map((m) => m[1]).sort();
  const bad = Object.entries(dictionary).filter(([ar, en]) => names(ar).join() !== names(en).join() || en.trim() === "");
  expect(bad).toEqual([]);
});
