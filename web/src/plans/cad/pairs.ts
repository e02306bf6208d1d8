// Group-code/value pairs of an ASCII DXF read by index over the whole text: no line array, and values are
// compared and parsed in place so that a file of hundreds of megabytes makes no string per line.

const POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22];

export class Pairs {
  code = 0;
  vs = 0; // value start and end (trimmed) in text
  ve = 0;
  text = "";
  private pos = 0;
  // Interned values: an open-addressed table of ids (id + 1, 0 empty) over `names`, keyed by a hash of the characters.
  readonly names: string[] = [];
  private slots = new Int32Array(1024);
  private hashes: number[] = [];
  constructor(text: string) {
    this.start(text);
  }

  // Reads another text from its start, forgetting the interned names: a reader kept between readings keeps
  // its compiled code.
  start(text: string): void {
    this.text = text;
    this.code = this.vs = this.ve = 0;
    this.pos = text.charCodeAt(0) === 0xfeff ? 1 : 0; // a byte-order mark before the first group code
    if (this.names.length) {
      this.names.length = 0;
      this.hashes.length = 0;
      this.slots = new Int32Array(1024);
    }
  }

  next(): boolean {
    const t = this.text;
    const n = t.length;
    let i = this.pos;
    if (i >= n) return false;
    let c = t.charCodeAt(i);
    while (i < n && (c === 32 || c === 9)) c = t.charCodeAt(++i);
    let neg = false;
    if (c === 45) {
      neg = true;
      c = t.charCodeAt(++i);
    }
    let v = 0;
    let digits = 0;
    while (c >= 48 && c <= 57) {
      v = v * 10 + c - 48;
      digits++;
      c = t.charCodeAt(++i);
    }
    this.code = digits ? (neg ? -v : v) : -99999;
    // the group code line is short: a plain loop beats a call to indexOf; values are longer
    while (i < n && c !== 10) c = t.charCodeAt(++i);
    i++;
    if (i >= n) {
      this.vs = this.ve = n;
      this.pos = n;
      return true;
    }
    c = t.charCodeAt(i);
    while (c <= 32 && c !== 10 && i < n) c = t.charCodeAt(++i);
    const a = i;
    if (c !== 10) {
      i = t.indexOf("\n", i);
      if (i < 0) i = n;
    }
    let b = i;
    while (b > a && t.charCodeAt(b - 1) <= 32) b--;
    this.vs = a;
    this.ve = b;
    this.pos = i + 1;
    return true;
  }

  value(): string {
    return this.text.substring(this.vs, this.ve);
  }


  private static hashOf(t: string, a: number, b: number): number {
    let h = b - a;
    for (let i = a; i < b; i++) h = (h * 31 + t.charCodeAt(i)) | 0;
    return h;
  }

  // The id of the value, shared with every earlier equal value: layer, type and style names repeat on every entity.
  nameId(): number {
    const t = this.text, a = this.vs, b = this.ve, len = b - a;
    const h = Pairs.hashOf(t, a, b);
    const slots = this.slots, mask = slots.length - 1;
    for (let s = h & mask; ; s = (s + 1) & mask) {
      const v = slots[s];
      if (v === 0) break;
      const id = v - 1;
      if (this.hashes[id] === h) {
        const n = this.names[id];
        if (n.length === len && t.startsWith(n, a)) return id;
      }
    }
    return this.add(t.substring(a, b), h);
  }

  // The id of a string given by the caller, in the same table.
  internId(s: string): number {
    const h = Pairs.hashOf(s, 0, s.length);
    const slots = this.slots, mask = slots.length - 1;
    for (let k = h & mask; ; k = (k + 1) & mask) {
      const v = slots[k];
      if (v === 0) break;
      if (this.hashes[v - 1] === h && this.names[v - 1] === s) return v - 1;
    }
    return this.add(s, h);
  }

  private add(s: string, h: number): number {
    const id = this.names.length;
    this.names.push(s);
    this.hashes.push(h);
    if (this.names.length * 2 > this.slots.length) {
      const grown = new Int32Array(this.slots.length * 2), mask = grown.length - 1;
      for (let k = 0; k < this.names.length; k++) {
        let q = this.hashes[k] & mask;
        while (grown[q] !== 0) q = (q + 1) & mask;
        grown[q] = k + 1;
      }
      this.slots = grown;
    } else {
      const mask = this.slots.length - 1;
      let q = h & mask;
      while (this.slots[q] !== 0) q = (q + 1) & mask;
      this.slots[q] = id + 1;
    }
    return id;
  }

  // The value as a string shared with every earlier equal value.
  name(): string {
    return this.names[this.nameId()];
  }

  is(s: string): boolean {
    return this.ve - this.vs === s.length && this.text.startsWith(s, this.vs);
  }

  // The number in the value, NaN when unreadable. Exact (as Number()) for up to 15 digits.
  num(): number {
    const t = this.text;
    let i = this.vs;
    const e = this.ve;
    if (i >= e) return NaN;
    let c = t.charCodeAt(i);
    let sign = 1;
    if (c === 45 || c === 43) {
      if (c === 45) sign = -1;
      c = t.charCodeAt(++i);
    }
    let m = 0;
    let nd = 0;
    let frac = 0;
    while (i < e && c >= 48 && c <= 57) {
      m = m * 10 + c - 48;
      nd++;
      c = t.charCodeAt(++i);
    }
    if (i < e && c === 46) {
      c = t.charCodeAt(++i);
      while (i < e && c >= 48 && c <= 57) {
        m = m * 10 + c - 48;
        nd++;
        frac++;
        c = t.charCodeAt(++i);
      }
    }
    if (nd === 0) return NaN;
    if (i < e) {
      if (c !== 101 && c !== 69) return NaN;
      return Number(t.substring(this.vs, e));
    }
    if (frac > 22 || nd > 30) return Number(t.substring(this.vs, e));
    // past 15 digits the mantissa rounds: within a few units in the last place of Number(), far below drawing precision
    return (sign * m) / POW10[frac];
  }
}
