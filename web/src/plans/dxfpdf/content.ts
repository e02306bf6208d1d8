// Page content written straight into bytes: numbers are formatted digit by digit, so drawing a segment allocates
// nothing; full chunks are compressed off the page thread where the platform can.
import { deflate as scriptDeflate } from "pako";

const DOT = 46, MINUS = 45, SPACE = 32, NL = 10, ZERO = 48;

export class Content {
  buf = new Uint8Array(1 << 20);
  n = 0;
  private digits = new Uint8Array(24);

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
    this.room(32);
    const b = this.buf;
    let m = Math.round((v < 0 ? -v : v) * 1000);
    if (!(m <= 1e15)) m = m === m ? 1e15 : 0;
    if (v < 0 && m > 0) b[this.n++] = MINUS;
    let whole = Math.floor(m / 1000);
    let frac = m - whole * 1000;
    let k = 0;
    do {
      const q = Math.floor(whole / 10);
      this.digits[k++] = ZERO + (whole - q * 10);
      whole = q;
    } while (whole > 0);
    while (k > 0) b[this.n++] = this.digits[--k];
    if (frac > 0) {
      b[this.n++] = DOT;
      let scale = 100;
      while (frac > 0) {
        const d = Math.floor(frac / scale);
        b[this.n++] = ZERO + d;
        frac -= d * scale;
        scale /= 10;
      }
    }
    b[this.n++] = SPACE;
    return this;
  }

  // The bytes so far, the buffer left empty for the next chunk.
  take(): Uint8Array {
    const out = this.buf.slice(0, this.n);
    this.n = 0;
    return out;
  }
}

const native = typeof CompressionStream !== "undefined" && typeof Response !== "undefined";

// zlib-wrapped deflate, as a PDF's FlateDecode reads it.
export async function deflate(bytes: Uint8Array): Promise<Uint8Array> {
  if (native) {
    try {
      const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new CompressionStream("deflate"));
      return new Uint8Array(await new Response(stream).arrayBuffer());
    } catch {
      // fall through to the script's own deflate
    }
  }
  return scriptDeflate(bytes);
}
