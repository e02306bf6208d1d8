// Finds interface texts in page sources: string arguments of the translation functions and JSX
// text. Used by the translation check; kept apart so the scanner itself is tested.

const ARABIC = /[\u0600-\u06FF]/;
const CALL = /(?<![\w$])(?:translate|translateParts|translateTrimmed|textKey|tr|t)\(\s*(?:"((?:\\.|[^"\\])*)"|'((?:\\.|[^'\\])*)')/g;
// Text between a closing ">" of a tag and the next "<" or "{", on its own in JSX.
const JSX_TEXT = /(?<=[A-Za-z0-9"'}\/]>|^\s*)([^<>{}`;=()\n]*[\u0600-\u06FF][^<>{}`;=()\n]*)(?=<|\{|$)/gm;

// Dialogs show their message as given: an Arabic literal there would stay Arabic in English.
const RAW_DIALOG = /(?<![\w$.])(?:ask|inform)\(\s*(?:"((?:\\.|[^"\\])*)"|'((?:\\.|[^'\\])*)')/g;

// Shown attributes written as plain strings in JSX: these never pass through `translate` either.
const JSX_ATTR = /\s(?:title|aria-label|placeholder|data-tip|alt|label)="([^"]*[\u0600-\u06FF][^"]*)"/g;

export interface Found {
  text: string;
  line: number;
  kind: "call" | "jsx" | "dialog";
}

function unescape(s: string): string {
  return s.replace(/\\(u\{[0-9a-fA-F]+\}|u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)/g, (_, e: string) => {
    if (e[0] === "u" && e.length > 1) return String.fromCodePoint(parseInt(e.replace(/[u{}]/g, ""), 16));
    if (e[0] === "x" && e.length === 3) return String.fromCharCode(parseInt(e.slice(1), 16));
    return ({ n: "\n", t: "\t", r: "\r" } as Record<string, string>)[e] ?? e;
  });
}

function lineAt(source: string, index: number): number {
  let n = 1;
  for (let i = 0; i < index; i++) if (source.charCodeAt(i) === 10) n++;
  return n;
}

// Comments would be read as JSX text; blank them out, keeping line numbers.
function withoutComments(source: string): string {
  return source
    .replace(/\/\*[\s\S]*?\*\//g, (c) => c.replace(/[^\n]/g, " "))
    .replace(/(^|[^:"'\\])\/\/[^\n]*/g, (c, pre: string) => pre + " ".repeat(c.length - pre.length));
}

export function interfaceTexts(source: string, jsx: boolean): Found[] {
  const code = withoutComments(source);
  const found: Found[] = [];
  for (const m of code.matchAll(CALL)) {
    const text = unescape(m[1] ?? m[2] ?? "");
    if (ARABIC.test(text)) found.push({ text, line: lineAt(code, m.index), kind: "call" });
  }
  for (const m of code.matchAll(RAW_DIALOG)) {
    const text = unescape(m[1] ?? m[2] ?? "");
    if (ARABIC.test(text)) found.push({ text, line: lineAt(code, m.index), kind: "dialog" });
  }
  if (jsx) {
    for (const m of code.matchAll(JSX_ATTR)) found.push({ text: m[1], line: lineAt(code, m.index), kind: "jsx" });
    // Only inside JSX: lines of a return (...) block that start with markup or continue text.
    for (const m of code.matchAll(JSX_TEXT)) {
      const text = m[1].trim();
      if (!text || /["']/.test(text)) continue;
      const before = code.slice(Math.max(0, m.index - 1), m.index);
      if (before !== ">" && !/^\s*$/.test(code.slice(code.lastIndexOf("\n", m.index) + 1, m.index))) continue;
      found.push({ text, line: lineAt(code, m.index), kind: "jsx" });
    }
  }
  return found.sort((a, b) => a.line - b.line);
}
