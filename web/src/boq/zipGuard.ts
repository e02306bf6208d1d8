// Declared sizes of a ZIP package, read from its central directory without inflating
// anything, so a small file that unpacks to gigabytes is refused before it is opened.
import { LIMITS, failure, tooLarge, type ReadFailure } from './errors';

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
    return failure('too_large', `محتوى الملف بعد فك الضغط أكبر من الحد المسموح (${LIMITS.unpackedBytes / 1048576} ميغابايت).`);
  return null;
}
