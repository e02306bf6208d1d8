// Display names of inserted blocks: dynamic-block copies, external-reference prefixes, version suffixes, copy names.
import type { DxfBlock, DxfModel } from "./dxfModel";

const COPY_NAME = /^A\$C[0-9A-F]{8}$/i;
const KIND_WORDS: Record<string, string> = {
  LINE: "خطوط", LWPOLYLINE: "مضلعات", POLYLINE: "مضلعات", CIRCLE: "دوائر", ARC: "أقواس", HATCH: "تهشير", TEXT: "نص", MTEXT: "نص",
  INSERT: "رموز", SOLID: "تعبئة", ELLIPSE: "قطع ناقص", ATTDEF: "حقول نص", LEADER: "أسهم", MLEADER: "أسهم", DIMENSION: "أبعاد",
  SPLINE: "منحنيات", POINT: "نقاط",
};
const LEFT_OUT = new Set(["SEQEND", "VERTEX", "ATTRIB"]);

const sig3 = (v: number) => (Number.isFinite(v) ? Number(v.toPrecision(3)) : 0);

export function blockSignature(b: DxfBlock): string {
  const types = [...b.types].filter(([t]) => !LEFT_OUT.has(t)).sort(([a], [c]) => (a < c ? -1 : a > c ? 1 : 0));
  return types.map(([t, n]) => `${t}:${n}`).join(",") + `|${sig3(b.maxX - b.minX)}x${sig3(b.maxY - b.minY)}`;
}

function stripName(raw: string): string {
  let n = raw;
  const bound = /^.+?\$\d+\$(.+)$/.exec(n) ?? /^[^|]+\|(.+)$/.exec(n);
  if (bound) n = bound[1];
  const suffix = /(-\d{5,}.*|-V\d{1,3}.*)$/i.exec(n);
  if (suffix && suffix.index >= 3) n = n.slice(0, suffix.index);
  if (n.length > 60) n = n.slice(0, 24) + "…" + n.slice(-35);
  return n;
}

// raw block name -> display name (null: no display name).
export function blockDisplayNames(m: DxfModel, rawNames: Iterable<string>): Map<string, string | null> {
  const out = new Map<string, string | null>();
  const named = new Map<string, string>(); // signature -> the one named block with it (empty when several)
  for (const b of m.blocks.values()) {
    if (!b.name || b.name.startsWith("*") || COPY_NAME.test(b.name)) continue;
    const s = blockSignature(b);
    named.set(s, named.has(s) ? "" : b.name);
  }
  const taken = new Map<string, string>(); // display name -> raw name that holds it
  let copies = 0;
  const plain = (raw: string): string | null => {
    if (!raw) return null;
    if (raw.startsWith("*")) {
      if (!/^\*U/i.test(raw)) return null;
      const src = m.blockRecordSource.get(raw);
      return src && !src.startsWith("*") ? plain(src) : null;
    }
    if (COPY_NAME.test(raw)) {
      const b = m.blocks.get(raw);
      const twin = b ? named.get(blockSignature(b)) : undefined;
      if (twin) return plain(twin);
      copies++;
      const kinds = b ? [...new Set([...b.types.keys()].filter((t) => !LEFT_OUT.has(t)).map((t) => KIND_WORDS[t] ?? t.toLowerCase()))] : [];
      return `رمز منسوخ بلا اسم ${copies}` + (kinds.length ? ` (${kinds.join("، ")})` : "");
    }
    const base = stripName(raw);
    const holder = taken.get(base);
    if (holder === undefined || holder === raw) {
      taken.set(base, raw);
      return base;
    }
    for (let k = 2; ; k++) {
      const alt = `${base} ~${k}`;
      const h = taken.get(alt);
      if (h === undefined || h === raw) {
        taken.set(alt, raw);
        return alt;
      }
    }
  };
  for (const raw of rawNames) if (!out.has(raw)) out.set(raw, plain(raw));
  return out;
}

// The display names of a model's inserted blocks, worked out once per model: the reader, the scanner and the
// extras all ask for them.
const insertNamesOf = new WeakMap<DxfModel, Map<string, string | null>>();
export function insertDisplayNames(m: DxfModel): ReadonlyMap<string, string | null> {
  let names = insertNamesOf.get(m);
  if (!names) {
    const raw: string[] = [];
    for (let k = 0; k < m.inserts.length; k++) raw.push(m.inserts[k].name);
    insertNamesOf.set(m, (names = blockDisplayNames(m, raw)));
  }
  return names;
}
