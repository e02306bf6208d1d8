import { describe, expect, it } from "vitest";
import { evaluate, FormulaError, parse, show, type Lookup } from "./formula";

const vars: Record<string, number> = { L: 3, ط: 10, x: 2 };
const lookup: Lookup = (name, at) => {
  if (Object.hasOwn(vars, name)) return vars[name];
  throw new FormulaError(`unknown ${name}`, at);
};
const calc = (f: string) => evaluate(parse(f), lookup);
const failure = (f: string): { message: string; at: number } => {
  try {
    calc(f);
  } catch (e) {
    if (e instanceof FormulaError) return { message: e.message, at: e.at };
    throw e;
  }
  throw new Error(`${f} did not fail`);
};

describe("formula values", () => {
  it.each([
    ["2L", 6], ["(2)(3)", 6], ["1/0", 0], ["-2^2", -4], ["2^-1", 0.5], ["round(1.234, 2)", 1.23], ["round(7.5)", 8],
    ["٣٫٥ × ط", 35], ["2 ^ 3 ^ 2", 512], ["10 − 2 – 3", 5], ["12 ÷ 4 * 3", 9], ["أكبر(1، 5؛ 3)", 5], ["min(4, x, 9)", 2],
    ["if(x - 2, 1, 7)", 7], ["إذا(x, 1, 7)", 1], ["sqrt(-4)", 0], ["ceil(2.1)", 3], ["تقريب_لأعلى(2.1)", 3], ["3*2L", 18],
    ["+x", 2], [".5 + 1.", 1.5], ["MAX(1, 2)", 2],
  ])("%s = %s", (f, want) => {
    expect(calc(f)).toBeCloseTo(want as number, 10);
  });
});

describe("formula errors point at the fault", () => {
  it.each([
    ["L2", "unknown L2", 0],
    ["(1+1)(3)", "رمز غير متوقع «(»", 5],
    ["min()", "الدالة «min» تأخذ 1–20 من القيم", 0],
    ["ceil(1, 2)", "الدالة «ceil» تأخذ 1 من القيم", 0],
    ["", "المعادلة فارغة", 0],
    ["   ", "المعادلة فارغة", 0],
    ["2 + )", "قوس إغلاق زائد", 4],
    ["(2 + 3", "ينقص قوس إغلاق «)»", 6],
    ["2 3)", "رمز غير متوقع «3»", 2],
    ["4)", "قوس إغلاق زائد", 1],
    ["foo(1)", "دالة غير معروفة «foo»", 0],
    ["1 + $", "حرف غير متوقع «$»", 4],
    ["1.2.3 + 1", "رقم غير صالح «1.2.3»", 0],
    [". + 1", "رقم غير صالح «.»", 0],
    ["2 *", "المعادلة ناقصة", 3],
    ["2 * * 3", "رمز غير متوقع «×»", 4],
  ])("%s", (f, message, at) => {
    expect(failure(f)).toEqual({ message, at });
  });
});

describe("display form", () => {
  const value = (n: string) => (Object.hasOwn(vars, n) ? vars[n] : 0);
  it.each([
    ["2L", "2 × 3"],
    ["a - (b - c)", "0 − (0 − 0)"],
    ["(a - b) - c", "0 − 0 − 0"],
    ["x / (x * x)", "2 ÷ (2 × 2)"],
    ["-(x + 1)", "−(2 + 1)"],
    ["(x ^ 2) ^ 3", "(2 ^ 2) ^ 3"],
    ["round(x / 3, 2)", "round(2 ÷ 3, 2)"],
    ["1 / 3", "1 ÷ 3"],
    ["0.33333 * L", "0.333 × 3"],
  ])("%s shows as %s", (f, want) => {
    expect(show(parse(f), value)).toBe(want);
  });
});
