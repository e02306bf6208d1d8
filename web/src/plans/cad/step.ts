// STEP physical file (ISO 10303-21) instances indexed in one pass: id, type and the span of the arguments.
// Arguments are split only for the instances a reader looks at.

export interface StepIndex {
  text: string;
  count: number;
  ids: Int32Array;
  types: string[];
  argStart: Uint32Array;
  argEnd: Uint32Array;
  byType: Map<string, number[]>;
  header: string;
  at(id: number): number; // instance index of an id, -1 when absent
}

const MAX_DENSE_ID = 1 << 26;

// Index of the quote that ends a string starting at `i` (a doubled quote is one quote inside it).
function closingQuote(text: string, i: number): number {
  const n = text.length;
  while (i < n) {
    if (text.charCodeAt(i) === 39) {
      if (text.charCodeAt(i + 1) === 39) i += 2;
      else return i;
    } else i++;
  }
  return n;
}

export function indexStep(text: string): StepIndex {
  const n = text.length;
  let cap = Math.max(1024, Math.ceil(n / 60));
  let ids = new Int32Array(cap);
  let argStart = new Uint32Array(cap);
  let argEnd = new Uint32Array(cap);
  const types: string[] = [];
  const byType = new Map<string, number[]>();
  const typeCache = new Map<number, { spell: string; upper: string }[]>();
  let count = 0;
  let i = 0;
  let headerEnd = 0;
  const data = text.indexOf("DATA;");
  if (data >= 0) {
    headerEnd = data;
    i = data + 5;
  }
  while (i < n) {
    let c = text.charCodeAt(i);
    if (c !== 35) {
      // anything but an instance: skip to the end of the statement, strings and comments respected
      if (c <= 32) { i++; continue; }
      if (c === 47 && text.charCodeAt(i + 1) === 42) {
        const e = text.indexOf("*/", i + 2);
        i = e < 0 ? n : e + 2;
        continue;
      }
      while (i < n) {
        c = text.charCodeAt(i);
        if (c === 39) i = closingQuote(text, i + 1);
        else if (c === 59) break;
        i++;
      }
      i++;
      continue;
    }
    i++;
    let id = 0;
    while (i < n && (c = text.charCodeAt(i)) >= 48 && c <= 57) {
      id = id * 10 + c - 48;
      i++;
    }
    while (i < n && (c = text.charCodeAt(i)) <= 32) i++;
    if (c !== 61) continue; // not "#n=": a reference outside an instance, skip on
    i++;
    while (i < n && (c = text.charCodeAt(i)) <= 32) i++;
    const ts = i;
    let h = 0;
    while (i < n && (((c = text.charCodeAt(i)) >= 65 && c <= 90) || (c >= 48 && c <= 57) || c === 95 || (c >= 97 && c <= 122))) {
      h = (h * 31 + (c >= 97 ? c - 32 : c)) | 0;
      i++;
    }
    const te = i;
    let upper: string | undefined;
    let bucket = typeCache.get(h);
    if (bucket) for (const e of bucket) if (e.spell.length === te - ts && text.startsWith(e.spell, ts)) { upper = e.upper; break; }
    if (upper === undefined) {
      const spell = text.substring(ts, te);
      upper = spell.toUpperCase();
      if (!bucket) typeCache.set(h, (bucket = []));
      bucket.push({ spell, upper });
    }
    while (i < n && (c = text.charCodeAt(i)) <= 32) i++;
    if (c !== 40) continue;
    const as = i + 1;
    let depth = 1;
    i++;
    while (i < n && depth > 0) {
      c = text.charCodeAt(i);
      if (c === 39) i = closingQuote(text, i + 1);
      else if (c === 40) depth++;
      else if (c === 41) depth--;
      i++;
    }
    const ae = i - 1;
    const semi = text.indexOf(";", i);
    i = semi < 0 ? n : semi + 1;
    if (count === cap) {
      cap *= 2;
      const ni = new Int32Array(cap); ni.set(ids); ids = ni;
      const ns = new Uint32Array(cap); ns.set(argStart); argStart = ns;
      const ne = new Uint32Array(cap); ne.set(argEnd); argEnd = ne;
    }
    ids[count] = id;
    argStart[count] = as;
    argEnd[count] = ae;
    types.push(upper);
    let list = byType.get(upper);
    if (!list) byType.set(upper, (list = []));
    list.push(count);
    count++;
  }
  let maxId = 0;
  for (let k = 0; k < count; k++) if (ids[k] > maxId) maxId = ids[k];
  let at: (id: number) => number;
  if (maxId < MAX_DENSE_ID && maxId < count * 16 + 1024) {
    const dense = new Int32Array(maxId + 1).fill(-1);
    for (let k = 0; k < count; k++) dense[ids[k]] = k;
    at = (id) => (id >= 0 && id <= maxId ? dense[id] : -1);
  } else {
    const sparse = new Map<number, number>();
    for (let k = 0; k < count; k++) sparse.set(ids[k], k);
    at = (id) => sparse.get(id) ?? -1;
  }
  return { text, count, ids, types, argStart, argEnd, byType, header: text.substring(0, Math.min(headerEnd, 20_000)), at };
}

// Top-level arguments of one instance, quotes and parentheses respected.
export function splitArgs(s: string): string[] {
  const out: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c === 39) i = closingQuote(s, i + 1);
    else if (c === 40) depth++;
    else if (c === 41) depth--;
    else if (c === 44 && depth === 0) {
      out.push(s.substring(start, i).trim());
      start = i + 1;
    }
  }
  const last = s.substring(start).trim();
  if (last || out.length) out.push(last);
  return out;
}

export function argsOf(ix: StepIndex, k: number): string[] {
  return splitArgs(ix.text.substring(ix.argStart[k], ix.argEnd[k]));
}

export const refOf = (a: string | undefined): number => (a && a.charCodeAt(0) === 35 ? parseInt(a.slice(1), 10) : -1);
export function refsOf(a: string | undefined): number[] {
  if (!a || a[0] !== "(") return [];
  const out: number[] = [];
  const re = /#(\d+)/g;
  let m: RegExpExecArray | null;
  while ((m = re.exec(a))) out.push(+m[1]);
  return out;
}

// A number argument, also inside a typed value such as IFCAREAMEASURE(12.5).
export function numOf(a: string | undefined): number {
  if (!a || a === "$" || a === "*") return NaN;
  const open = a.indexOf("(");
  const v = open >= 0 ? a.slice(open + 1, a.lastIndexOf(")")) : a;
  return v.trim() === "" ? NaN : Number(v);
}

// A STEP string decoded: \X2\ UTF-16 groups, \X4\ code points, \X\ one byte, \S\ high half, doubled quotes.
export function stringOf(a: string | undefined): string | null {
  if (!a) return null;
  let s = a;
  const open = s.indexOf("'");
  if (open < 0) return null;
  if (open > 0) s = s.slice(open, s.lastIndexOf(")") > open ? s.lastIndexOf(")") : undefined);
  if (!s.startsWith("'") || !s.endsWith("'") || s.length < 2) return null;
  return decodeStepString(s.slice(1, -1));
}

const isHex = (c: number): boolean => (c >= 48 && c <= 57) || (c >= 65 && c <= 70) || (c >= 97 && c <= 102);

// The end of a run of hex groups of `width` closed by \X0\, or -1 when the run is malformed.
function hexRunEnd(s: string, from: number, width: number): number {
  let i = from;
  while (i + width <= s.length) {
    let k = 0;
    while (k < width && isHex(s.charCodeAt(i + k))) k++;
    if (k < width) break;
    i += width;
  }
  return i > from && s.startsWith("\\X0\\", i) ? i : -1;
}

// One pass over the text, so a name of any length decodes without deep recursion or argument spreads.
export function decodeStepString(raw: string): string {
  const s = raw.replace(/''/g, "'");
  if (s.indexOf("\\") < 0) return s;
  const parts: string[] = [];
  let plain = 0;
  let i = s.indexOf("\\");
  while (i >= 0 && i < s.length) {
    let next = -1;
    let out = "";
    if (s.startsWith("\\X2\\", i) || s.startsWith("\\X4\\", i)) {
      const width = s[i + 2] === "2" ? 4 : 8;
      const end = hexRunEnd(s, i + 4, width);
      if (end >= 0) {
        const chars: string[] = [];
        for (let k = i + 4; k < end; k += width) {
          const v = parseInt(s.slice(k, k + width), 16);
          if (width === 4) chars.push(String.fromCharCode(v));
          else if (v <= 0x10ffff) chars.push(String.fromCodePoint(v));
        }
        out = chars.join("");
        next = end + 4;
      }
    } else if (s.startsWith("\\X\\", i) && isHex(s.charCodeAt(i + 3)) && isHex(s.charCodeAt(i + 4))) {
      out = String.fromCharCode(parseInt(s.slice(i + 3, i + 5), 16));
      next = i + 5;
    } else if (s.startsWith("\\S\\", i) && i + 3 < s.length) {
      out = String.fromCharCode(s.charCodeAt(i + 3) + 128);
      next = i + 4;
    }
    if (next < 0) {
      i = s.indexOf("\\", i + 1);
      continue;
    }
    parts.push(s.slice(plain, i), out);
    plain = next;
    i = s.indexOf("\\", next);
  }
  parts.push(s.slice(plain));
  return parts.join("");
}

export const enumOf = (a: string | undefined): string => (a && a[0] === "." ? a.slice(1, -1).toUpperCase() : "");
