// Page content written straight into bytes: numbers are formatted digit by digit, so drawing a segment allocates
// nothing.

const DOT = 46, MINUS = 45, SPACE = 32, NL = 10, ZERO = 48;

// Writes v to three decimals at b[n] and a space after it; gives the end. Integers under 2^31 take the fast path.
function put(b: Uint8Array, n: number, v: number): number {
  let m = Math.round((v < 0 ? -v : v) * 1000);
  if (!(m <= 1e15)) m = m === m ? 1e15 : 0;
  if (v < 0 && m > 0) b[n++] = MINUS;
  let frac: number;
  if (m < 2147483648) {
    // digits of the whole part, counted first and written from the right, in 32-bit integers
    let whole = (m / 1000) | 0;
    frac = m - whole * 1000;
    const k = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : whole < 10000 ? 4 : whole < 100000 ? 5 : whole < 1000000 ? 6 : whole < 10000000 ? 7 : 8;
    for (let i = n + k - 1; i >= n; i--) {
      const q = (whole / 10) | 0;
      b[i] = ZERO + (whole - q * 10);
      whole = q;
    }
    n += k;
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
    const d1 = (frac / 100) | 0, r = frac - d1 * 100, d2 = (r / 10) | 0, d3 = r - d2 * 10;
    b[n++] = DOT;
    b[n++] = ZERO + d1;
    if (r > 0) {
      b[n++] = ZERO + d2;
      if (d3 > 0) b[n++] = ZERO + d3;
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
