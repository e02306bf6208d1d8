// Declared sizes of a ZIP package, read from its central directory without inflating
// anything, so a small file that unpacks to gigabytes is refused before it is opened.
import { Inflate } from 'pako';
import { LIMITS, MSG_TOO_MANY_CELLS, failure, tooLarge, unpackedTooLarge, type ReadFailure } from './errors';

export interface ZipSizes {
  entries: number;
  unpacked: number;
}

export function zipSizes(bytes: Uint8Array): ZipSizes | null {
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const min = Math.max(0, bytes.length - 22 - 0xffff);
  let eocd = -1;
  for (let i = bytes.length - 22; i >= min; i--) {
    if (dv.getUint32(i, true) === 0x06054b50) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) return null;
  const count = dv.getUint16(eocd + 10, true);
  const cdOffset = dv.getUint32(eocd + 16, true);
  let p = cdOffset;
  let unpacked = 0;
  let entries = 0;
  // ZIP64 packages mark their counts and offsets 0xFFFF..., the walk below stops at the first
  // record that is not a directory entry, so they count what can be read and no more.
  while (p + 46 <= bytes.length && dv.getUint32(p, true) === 0x02014b50) {
    const size = dv.getUint32(p + 24, true);
    if (size === 0xffffffff) return { entries: entries + 1, unpacked: Number.POSITIVE_INFINITY };
    unpacked += size;
    entries++;
    p += 46 + dv.getUint16(p + 28, true) + dv.getUint16(p + 30, true) + dv.getUint16(p + 32, true);
  }
  if (entries === 0 && count > 0) return null;
  return { entries, unpacked };
}

/** A refusal when a package is larger than the program opens, else null. */
export function checkPackage(bytes: Uint8Array): ReadFailure | null {
  if (bytes.length > LIMITS.fileBytes) return tooLarge(LIMITS.fileBytes / 1048576);
  const sizes = zipSizes(bytes);
  if (!sizes) return null; // not a ZIP: the reader reports it as unreadable
  if (sizes.entries > LIMITS.entries || sizes.unpacked > LIMITS.unpackedBytes)
    return unpackedTooLarge(LIMITS.unpackedBytes / 1048576);
  return measurePackage(bytes);
}

const SLICE = 16 * 1024;
const LT = 0x3c;
const C = 0x63;
// After "<c" one of these starts a cell element (and not <col>, <cfRule> and the like).
const AFTER_C = new Set([0x20, 0x3e, 0x2f, 0x09, 0x0a, 0x0d]);

/**
 * The package inflated once, part by part, without keeping what comes out: declared sizes can lie,
 * so the XML really unpacked and the cells of the sheets are counted against the budget and the
 * reading stops as soon as either is spent.
 */
export function measurePackage(bytes: Uint8Array, limits: { xmlBytes: number; cells: number } = LIMITS): ReadFailure | null {
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let eocd = -1;
  for (let i = bytes.length - 22, min = Math.max(0, bytes.length - 22 - 0xffff); i >= min; i--) {
    if (dv.getUint32(i, true) === 0x06054b50) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) return null;
  let p = dv.getUint32(eocd + 16, true);
  let xml = 0;
  let cells = 0;
  const over = () => (xml > limits.xmlBytes ? unpackedTooLarge(Math.round(limits.xmlBytes / 1048576)) : cells > limits.cells ? failure('too_large', MSG_TOO_MANY_CELLS.replace('{n}', String(limits.cells))) : null);
  while (p + 46 <= bytes.length && dv.getUint32(p, true) === 0x02014b50) {
    const method = dv.getUint16(p + 10, true);
    const packed = dv.getUint32(p + 20, true);
    const nameLen = dv.getUint16(p + 28, true);
    const local = dv.getUint32(p + 42, true);
    const name = new TextDecoder().decode(bytes.subarray(p + 46, p + 46 + nameLen));
    p += 46 + nameLen + dv.getUint16(p + 30, true) + dv.getUint16(p + 32, true);
    if (!/\.(xml|rels|vml)$/i.test(name) || local + 30 > bytes.length || dv.getUint32(local, true) !== 0x04034b50) continue;
    const start = local + 30 + dv.getUint16(local + 26, true) + dv.getUint16(local + 28, true);
    const data = bytes.subarray(start, Math.min(bytes.length, start + packed));
    const sheet = /^xl\/worksheets\/[^/]+\.xml$/i.test(name);
    let tail = [0, 0];
    const count = (chunk: Uint8Array) => {
      xml += chunk.length;
      if (!sheet) return;
      let [a, b] = tail;
      for (let i = 0; i < chunk.length; i++) {
        const c = chunk[i];
        if (a === LT && b === C && AFTER_C.has(c)) cells++;
        a = b;
        b = c;
      }
      tail = [a, b];
    };
    if (method === 0) {
      count(data);
    } else if (method === 8) {
      const inf = new Inflate({ raw: true, chunkSize: 64 * 1024 });
      inf.onData = count;
      for (let i = 0; i < data.length; i += SLICE) {
        inf.push(data.subarray(i, Math.min(data.length, i + SLICE)), i + SLICE >= data.length);
        if (inf.err || over()) break;
      }
    }
    const refused = over();
    if (refused) return refused;
  }
  return null;
}
