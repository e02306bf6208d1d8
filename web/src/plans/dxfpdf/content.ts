// Page content written straight into bytes: numbers are formatted digit by digit, so drawing a segment allocates
// nothing.

const DOT = 46, MINUS = 45, SPACE = 32, NL = 10, ZERO = 48;

// The two digits of 0 to 99.
const PAIRS = Uint8Array.from({ length: 200 }, (_, i) => ZERO + (i & 1 ? (i >> 1) % 10 : Math.floor((i >> 1) / 10)));

// Writes v to three decimals at b[n] and a space after it; gives the end. Integers under 2^31 take the fast path.
function put(b: Uint8Array, n: number, v: number): number {
  // Math.round of a value not below zero, in the two operations that compile to instructions: the sum is exact
  // but for the largest value under one half and the odd integers beyond 2^52, which the check brings back
  const a = (v < 0 ? -v : v) * 1000;
  let m = Math.floor(a + 0.5);
  if (m - a > 0.5) m -= 1;
  if (!(m <= 1e15)) m = m === m ? 1e15 : 0;
  if (v < 0 && m > 0) b[n++] = MINUS;
  let frac: number;
  if (m < 2147483648) {
    // the whole part two digits at a time, in 32-bit integers
    const whole = (m / 1000) | 0;
    frac = m - whole * 1000;
    if (whole < 100) {
      if (whole < 10) b[n++] = ZERO + whole;
      else { b[n] = PAIRS[2 * whole]; b[n + 1] = PAIRS[2 * whole + 1]; n += 2; }
    } else if (whole < 10000) {
      const hi = (whole / 100) | 0, lo = whole - hi * 100;
      if (hi < 10) b[n++] = ZERO + hi;
      else { b[n] = PAIRS[2 * hi]; b[n + 1] = PAIRS[2 * hi + 1]; n += 2; }
      b[n] = PAIRS[2 * lo]; b[n + 1] = PAIRS[2 * lo + 1]; n += 2;
    } else {
      let w = whole, k = 5;
      for (let t = (w / 100000) | 0; t > 0; t = (t / 10) | 0) k++;
      for (let i = n + k - 1; i >= n; i--) {
        const q = (w / 10) | 0;
        b[i] = ZERO + (w - q * 10);
        w = q;
      }
      n += k;
    }
  } else {
    let whole = Math.floor(m / 1000);
    frac = m - whole * 1000;
    let k = 1;
    for (let w = whole; w >= 10; k++) w = Math.floor(w / 10);
    for (let i = n + k - 1; i >= n; i--) {
      const q = Math.floor(whole / 10);
      b[i] = ZERO + (whole - q * 10);
      whole = q;
    }
    n += k;
  }
  if (frac > 0) {
    const d1 = (frac / 100) | 0, r = frac - d1 * 100;
    b[n] = DOT;
    b[n + 1] = ZERO + d1;
    n += 2;
    if (r > 0) {
      b[n++] = PAIRS[2 * r];
      if (r % 10 > 0) b[n++] = PAIRS[2 * r + 1];
    }
  }
  b[n] = SPACE;
  return n + 1;
}

export class Content {
  buf = new Uint8Array(1 << 20);
  n = 0;
  textSize = NaN; // the font size set last on the page

  private room(k: number) {
    if (this.n + k <= this.buf.length) return;
    const b = new Uint8Array(Math.max(this.buf.length * 2, this.n + k));
    b.set(this.buf.subarray(0, this.n));
    this.buf = b;
  }

  // ASCII text: operators, names and hex strings.
  raw(s: string): this {
    this.room(s.length + 1);
    const b = this.buf;
    let n = this.n;
    for (let i = 0; i < s.length; i++) b[n++] = s.charCodeAt(i);
    this.n = n;
    return this;
  }

  line(s: string): this {
    this.raw(s);
    this.buf[this.n++] = NL;
    return this;
  }

  // A number to three decimals, as short as it goes, then a space.
  num(v: number): this {
    if (this.n + 32 > this.buf.length) this.room(32);
    this.n = put(this.buf, this.n, v);
    return this;
  }

  // A segment of the path being stroked: "x1 y1 m x2 y2 l", or only "x2 y2 l" when it starts where the one
  // before it ended. With round caps and joins the joined path covers the same ink as separate segments, in
  // about half the bytes to write and compress.
  private endX = NaN;
  private endY = NaN;
  seg(x1: number, y1: number, x2: number, y2: number): void {
    if (this.n + 128 > this.buf.length) this.room(128);
    const b = this.buf;
    let n = this.n;
    if (x1 !== this.endX || y1 !== this.endY) {
      n = put(b, n, x1);
      n = put(b, n, y1);
      b[n] = 109; b[n + 1] = SPACE; // "m "
      n += 2;
    }
    n = put(b, n, x2);
    n = put(b, n, y2);
    b[n] = 108; b[n + 1] = NL; // "l\n"
    this.n = n + 2;
    this.endX = x2;
    this.endY = y2;
  }

  // Ends the path of segments: the next one starts a path of its own.
  stroke(): this {
    this.endX = this.endY = NaN;
    return this.line("S");
  }

  // The bytes so far, the buffer left empty for the next chunk.
  take(): Uint8Array {
    const out = this.buf.slice(0, this.n);
    this.n = 0;
    return out;
  }
}
