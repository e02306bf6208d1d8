// The small formula language of quantity templates: tokens, tree, value and display form.
import { fill, MSG } from "./messages";

export class FormulaError extends Error {
  constructor(message: string, readonly at: number) {
    super(message);
  }
}

export type Token =
  | { t: "num"; v: number; at: number }
  | { t: "id"; v: string; at: number }
  | { t: "op"; v: string; at: number };

export type Node =
  | { k: "num"; v: number }
  | { k: "var"; name: string; at: number }
  | { k: "neg"; a: Node }
  | { k: "bin"; op: "+" | "-" | "*" | "/" | "^"; a: Node; b: Node }
  | { k: "fn"; name: string; args: Node[]; at: number };

interface FnSpec {
  min: number;
  max: number;
  run(args: number[]): number;
}

export const FUNCTIONS: ReadonlyMap<string, FnSpec> = new Map<string, FnSpec>([
  ["min", { min: 1, max: 20, run: (a) => Math.min(...a) }],
  ["max", { min: 1, max: 20, run: (a) => Math.max(...a) }],
  ["round", { min: 1, max: 2, run: ([x, d = 0]) => { const p = 10 ** Math.round(d); return Math.round(x * p) / p; } }],
  ["ceil", { min: 1, max: 1, run: ([x]) => Math.ceil(x) }],
  ["sqrt", { min: 1, max: 1, run: ([x]) => Math.sqrt(Math.max(0, x)) }],
  ["if", { min: 3, max: 3, run: ([c, a, b]) => (c > 0 ? a : b) }],
]);

const ALIASES: ReadonlyMap<string, string> = new Map([
  ["أصغر", "min"], ["الأصغر", "min"], ["أكبر", "max"], ["الأكبر", "max"], ["تقريب", "round"],
  ["تقريب_لأعلى", "ceil"], ["جذر", "sqrt"], ["إذا", "if"], ["اذا", "if"],
]);

export const resolveFunction = (name: string) => ALIASES.get(name) ?? name.toLowerCase();

const OPERATORS: Readonly<Record<string, string>> = {
  "+": "+", "-": "-", "*": "*", "/": "/", "^": "^", "(": "(", ")": ")", ",": ",",
  "×": "*", "÷": "/", "−": "-", "–": "-", "،": ",", "؛": ",",
};

const isArabicDigit = (c: string) => c >= "٠" && c <= "٩";
const isNumberChar = (c: string) => (c >= "0" && c <= "9") || isArabicDigit(c) || c === "." || c === "٫";
const ID_START = /[\p{L}_]/u;
const ID_PART = /[\p{L}\p{Nd}_\u064B-\u0670]/u;

export function tokenize(text: string): Token[] {
  const out: Token[] = [];
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (/\s/.test(c)) {
      i++;
      continue;
    }
    if (isNumberChar(c)) {
      const at = i;
      let s = "";
      while (i < text.length && isNumberChar(text[i])) {
        const d = text[i];
        s += isArabicDigit(d) ? String(d.charCodeAt(0) - 0x0660) : d === "٫" ? "." : d;
        i++;
      }
      const v = Number(s);
      if (s === "." || !Number.isFinite(v)) throw new FormulaError(fill(MSG.badNumber, { s: text.slice(at, i) }), at);
      out.push({ t: "num", v, at });
      continue;
    }
    const cp = String.fromCodePoint(text.codePointAt(i)!);
    if (ID_START.test(cp)) {
      const at = i;
      i += cp.length;
      while (i < text.length) {
        const n = String.fromCodePoint(text.codePointAt(i)!);
        if (!ID_PART.test(n)) break;
        i += n.length;
      }
      out.push({ t: "id", v: text.slice(at, i), at });
      continue;
    }
    const op = OPERATORS[c];
    if (op === undefined || !Object.hasOwn(OPERATORS, c)) throw new FormulaError(fill(MSG.badChar, { c: cp }), i);
    out.push({ t: "op", v: op, at: i });
    i++;
  }
  return out;
}

const shownOp = (v: string) => (v === "*" ? "×" : v === "/" ? "÷" : v);

export function parse(text: string): Node {
  if (text.trim() === "") throw new FormulaError(MSG.empty, 0);
  const toks = tokenize(text);
  let p = 0;
  const end = text.length;
  const peek = () => toks[p];
  const isOp = (v: string) => toks[p]?.t === "op" && toks[p].v === v;
  const unexpected = (): never => {
    const t = toks[p];
    if (!t) throw new FormulaError(MSG.unexpectedEnd, end);
    if (t.t === "op" && t.v === ")") throw new FormulaError(MSG.extraClose, t.at);
    throw new FormulaError(fill(MSG.unexpected, { v: t.t === "op" ? shownOp(t.v) : String(t.v) }), t.at);
  };

  // Left-associative chain of `next` joined by the given operators.
  const chain = (next: () => Node, ops: readonly ("+" | "-" | "*" | "/")[]) => (): Node => {
    let a = next();
    while (ops.some(isOp)) {
      const op = toks[p++].v as (typeof ops)[number];
      a = { k: "bin", op, a, b: next() };
    }
    return a;
  };
  // A number literal directly before a name or "(" multiplies it: 2L, 3(x+1), (2)(3).
  const operand = (): Node => {
    let a = unary();
    while (a.k === "num" && (peek()?.t === "id" || isOp("("))) a = { k: "bin", op: "*", a, b: power() };
    return a;
  };
  const unary = (): Node => {
    if (isOp("-")) {
      p++;
      return { k: "neg", a: unary() };
    }
    if (isOp("+")) {
      p++;
      return unary();
    }
    return power();
  };
  const power = (): Node => {
    const a = primary();
    if (isOp("^")) {
      p++;
      return { k: "bin", op: "^", a, b: unary() };
    }
    return a;
  };
  const product = chain(operand, ["*", "/"]);
  const sum = chain(product, ["+", "-"]);
  const close = () => {
    if (!isOp(")")) throw new FormulaError(MSG.missingClose, peek()?.at ?? end);
    p++;
  };
  const primary = (): Node => {
    const t = peek();
    if (!t) return unexpected();
    if (t.t === "num") {
      p++;
      return { k: "num", v: t.v };
    }
    if (t.t === "id") {
      p++;
      if (!isOp("(")) return { k: "var", name: t.v, at: t.at };
      const name = resolveFunction(t.v);
      const spec = FUNCTIONS.get(name);
      if (!spec) throw new FormulaError(fill(MSG.unknownFunction, { n: t.v }), t.at);
      p++;
      const args: Node[] = [];
      if (!isOp(")")) {
        args.push(sum());
        while (isOp(",")) {
          p++;
          args.push(sum());
        }
      }
      close();
      if (args.length < spec.min || args.length > spec.max) {
        const a = spec.min === spec.max ? String(spec.min) : `${spec.min}–${spec.max}`;
        throw new FormulaError(fill(MSG.argCount, { n: name, a }), t.at);
      }
      return { k: "fn", name, args, at: t.at };
    }
    if (t.v === "(") {
      p++;
      const inner = sum();
      close();
      return inner;
    }
    return unexpected();
  };

  const tree = sum();
  if (p < toks.length) unexpected();
  return tree;
}

// Looks a name up, or throws a FormulaError at its position.
export type Lookup = (name: string, at: number) => number;

export function evaluate(node: Node, lookup: Lookup): number {
  switch (node.k) {
    case "num":
      return node.v;
    case "var":
      return lookup(node.name, node.at);
    case "neg":
      return -evaluate(node.a, lookup);
    case "bin":
      return binary(node.op, evaluate(node.a, lookup), evaluate(node.b, lookup));
    case "fn":
      if (node.name === "if") {
        return evaluate(node.args[0], lookup) > 0 ? evaluate(node.args[1], lookup) : evaluate(node.args[2], lookup);
      }
      return FUNCTIONS.get(node.name)!.run(node.args.map((a) => evaluate(a, lookup)));
  }
}

function binary(op: "+" | "-" | "*" | "/" | "^", a: number, b: number): number {
  switch (op) {
    case "+": return a + b;
    case "-": return a - b;
    case "*": return a * b;
    // A division by zero counts as nothing rather than poisoning the bill.
    case "/": return b === 0 ? 0 : a / b;
    case "^": return a ** b;
  }
}

const PREC = { "+": 1, "-": 1, "*": 2, "/": 2, "^": 3 } as const;
const SHOWN = { "+": "+", "-": "−", "*": "×", "/": "÷", "^": "^" } as const;

export const showNumber = (x: number) => String(Math.round(x * 1000) / 1000);

// The formula with values in place of names, as the note of a bill line shows it.
export function show(node: Node, value: (name: string) => number, level = 0): string {
  switch (node.k) {
    case "num":
      return showNumber(node.v);
    case "var":
      return showNumber(value(node.name));
    case "neg":
      return "−" + show(node.a, value, 4);
    case "fn":
      return `${node.name}(${node.args.map((a) => show(a, value)).join(", ")})`;
    case "bin": {
      const p = PREC[node.op];
      // Right-associative power: a power on the left needs its brackets.
      const left = show(node.a, value, node.op === "^" ? p + 1 : p);
      const right = show(node.b, value, node.op === "-" || node.op === "/" ? p + 1 : p);
      const text = `${left} ${SHOWN[node.op]} ${right}`;
      return p < level ? `(${text})` : text;
    }
  }
}
