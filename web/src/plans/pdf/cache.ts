// Per-document caches keyed by page (or page and more); documents are held weakly so a closed
// drawing frees its entries.
import type { PdfDoc } from "./document";

export interface DocCache<K, V> {
  get(doc: PdfDoc, key: K, make: () => V): V;
  peek(doc: PdfDoc, key: K): V | undefined;
  clear(doc: PdfDoc): void;
}

export function docCache<K, V>(): DocCache<K, V> {
  const byDoc = new WeakMap<PdfDoc, Map<K, V>>();
  const mapOf = (doc: PdfDoc) => {
    let m = byDoc.get(doc);
    if (!m) byDoc.set(doc, (m = new Map()));
    return m;
  };
  return {
    get(doc, key, make) {
      const m = mapOf(doc);
      if (m.has(key)) return m.get(key)!;
      const v = make();
      m.set(key, v);
      return v;
    },
    peek: (doc, key) => byDoc.get(doc)?.get(key),
    clear: (doc) => void byDoc.delete(doc),
  };
}

// Concurrent requests share one pending promise; a failed one is dropped so a later request retries.
export function docPromiseCache<K, V>(): DocCache<K, Promise<V>> {
  const byDoc = new WeakMap<PdfDoc, Map<K, Promise<V>>>();
  return {
    get(doc, key, make) {
      let m = byDoc.get(doc);
      if (!m) byDoc.set(doc, (m = new Map()));
      const have = m.get(key);
      if (have) return have;
      const p = make();
      m.set(key, p);
      const map = m;
      p.catch(() => {
        if (map.get(key) === p) map.delete(key);
      });
      return p;
    },
    peek: (doc, key) => byDoc.get(doc)?.get(key),
    clear: (doc) => void byDoc.delete(doc),
  };
}
