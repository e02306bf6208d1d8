// The stroke-text worker's messages: one request at a time carrying a page's segments as typed arrays; the reply
// holds segment indices ({set, words, lines}) or {error}.
import { findStrokeText, type PackedSegments, type StrokeTextReply } from "../plans/strokes/strokeText";

export type StrokeTextMessage = PackedSegments;
export type StrokeTextAnswer = StrokeTextReply | { error: string };

const MAX_SEGMENTS = 4_000_000;

function valid(m: unknown): m is PackedSegments {
  const p = m as PackedSegments;
  if (!p || typeof p !== "object" || !(p.xy instanceof Float64Array) || p.xy.length % 4 !== 0) return false;
  const n = p.xy.length / 4;
  return n <= MAX_SEGMENTS && p.lw instanceof Float32Array && p.lw.length === n && p.d instanceof Uint8Array && p.d.length === n &&
    p.f instanceof Int32Array && p.f.length === n && p.col instanceof Uint16Array && p.col.length === n && Array.isArray(p.colors);
}

export function handleStrokeMessage(msg: unknown, post: (m: StrokeTextAnswer, transfer: ArrayBuffer[]) => void) {
  if (!valid(msg)) return post({ error: "bad request" }, []);
  try {
    const r = findStrokeText(msg);
    // copies, so that the cached answer keeps its arrays after the transfer
    const out: StrokeTextReply = { set: r.set.slice(), words: r.words.slice(), lines: r.lines.map((l) => ({ ...l, idx: l.idx.slice() })) };
    post(out, [out.set.buffer as ArrayBuffer, out.words.buffer as ArrayBuffer, ...out.lines.map((l) => l.idx.buffer as ArrayBuffer)]);
  } catch (e) {
    post({ error: e instanceof Error ? e.message : String(e) }, []);
  }
}
