// A page signature that names a sheet across sessions: its size, text and line work hashed.
import type { Segment } from "../vectors/segment";

const OFFSET = 2166136261;
const PRIME = 16777619;

export function fnv1a(text: string): number {
  let h = OFFSET;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), PRIME) >>> 0;
  return h >>> 0;
}

export function segmentHash(segs: readonly Segment[]): number {
  let h = OFFSET;
  for (const s of segs) {
    const v = Math.round(s.x0 * 10) + 31 * Math.round(s.y0 * 10) + 961 * Math.round(s.x1 * 10) + 29791 * Math.round(s.y1 * 10);
    h = Math.imul(h ^ v, PRIME) >>> 0;
  }
  return h >>> 0;
}

export function signatureOf(width: number, height: number, texts: readonly string[], segs: readonly Segment[]): string {
  const text = texts.join("|");
  return [
    `${Math.round(width)}x${Math.round(height)}`,
    text.length,
    fnv1a(text).toString(36),
    segs.length,
    segmentHash(segs).toString(36),
  ].join(":");
}
