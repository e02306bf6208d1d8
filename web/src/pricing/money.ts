// Money is rounded as a spreadsheet's ROUND does: the value is read at 15 significant digits
// (which undoes binary representation errors at every magnitude) and that decimal is rounded
// half away from zero. A fixed nudge such as 1e-7 stops absorbing the error above about 10^7.

const DECIMALS_LIMIT = 1e15; // above this a double holds no cents at all
const EXACT_CENTS = 9e13; // below this, cents fit a double exactly

export function roundMoney(x: number): number {
  return roundDecimal(x, 2);
}

/** Rounds to `places` decimals (0 to 6) half away from zero, at 15 significant digits. */
export function roundDecimal(x: number, places: number): number {
  if (!Number.isFinite(x)) return 0;
  const ax = Math.abs(x);
  if (ax >= DECIMALS_LIMIT) return x;
  const half = 0.5 * 10 ** -places;
  if (ax < half * 0.5) return 0;
  const scale = 10 ** places;
  if (ax < EXACT_CENTS / scale) {
    // Away from a tie the binary error cannot change the answer; only near-ties need the decimal reading.
    const y = ax * scale;
    const f = y - Math.floor(y);
    if (Math.abs(f - 0.5) > y * 1e-14 + 1e-9) {
      const r = (f > 0.5 ? Math.ceil(y) : Math.floor(y)) / scale;
      return r === 0 ? 0 : x < 0 ? -r : r;
    }
  }
  const text = ax.toPrecision(15);
  const dot = text.indexOf(".");
  const intPart = dot < 0 ? text : text.slice(0, dot);
  const fracPart = dot < 0 ? "" : text.slice(dot + 1);
  const kept = (fracPart + "0".repeat(places + 1)).slice(0, places + 1);
  const roundUp = kept.charCodeAt(places) >= 53; // "5"
  let r: number;
  if (ax < EXACT_CENTS) {
    const units = Number(intPart) * scale + (places ? Number(kept.slice(0, places)) : 0) + (roundUp ? 1 : 0);
    r = units / scale;
  } else {
    const units =
      BigInt(intPart) * BigInt(scale) + (places ? BigInt(kept.slice(0, places)) : 0n) + (roundUp ? 1n : 0n);
    r = Number(units) / scale;
  }
  if (r === 0) return 0;
  return x < 0 ? -r : r;
}

/** Whole cents of an amount, for exact sums. */
export function toCents(x: number): number {
  return Math.round(roundMoney(x) * 100);
}

// Made on first use: the page's first number format costs milliseconds that the program's start need not pay.
let formats: { money: Intl.NumberFormat; qty: Intl.NumberFormat } | null = null;
const numberFormats = () =>
  (formats ??= {
    money: new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 }),
    qty: new Intl.NumberFormat("en-US", { minimumFractionDigits: 0, maximumFractionDigits: 3 }),
  });

/** Money with exactly two decimals; never "-0.00". */
export function formatMoney(x: number): string {
  const r = roundMoney(x);
  return numberFormats().money.format(r === 0 ? 0 : r);
}

/** A quantity with at most three decimals. */
export function formatQty(x: number): string {
  const r = roundDecimal(x, 3);
  return numberFormats().qty.format(r === 0 ? 0 : r);
}

const ARABIC_INDIC_ZERO = 0x0660;

/**
 * A number typed by the user: Arabic-Indic digits, "٫" as the decimal point, "," and "٬" as
 * thousands separators (dropped). Anything else that is not a number gives NaN.
 */
export function parseTypedNumber(text: string): number {
  if (typeof text !== "string") return NaN;
  let s = "";
  for (const ch of text.trim()) {
    const c = ch.codePointAt(0)!;
    if (c >= ARABIC_INDIC_ZERO && c <= ARABIC_INDIC_ZERO + 9) s += String(c - ARABIC_INDIC_ZERO);
    else if (ch === "٫") s += ".";
    else if (ch === "," || ch === "٬") continue;
    else s += ch;
  }
  if (!/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(s)) return NaN;
  return Number(s);
}

function pad2(n: number): string {
  return n < 10 ? "0" + n : String(n);
}

/** "YYYY-MM-DD" of the local calendar date. */
export function dateText(d: Date): string {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

export function todayText(now: Date = new Date()): string {
  return dateText(now);
}
