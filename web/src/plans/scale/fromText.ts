// The scale printed in the sheet's notes ("SCALE 1:100"), ignoring slopes written the same way.
const SLOPE = /slope|gradient|ramp|fall|incline|ميل|انحدار|منحدر/i;
const MENTIONS_SCALE = /scale|مقياس/i;
const RATIO = /(?<![\p{L}\p{N}])1\s*:\s*(\d{1,4})(?![\p{L}\p{N}])/u;

function ratioOf(s: string): number | null {
  const m = RATIO.exec(s);
  if (!m) return null;
  const n = Number(m[1]);
  return n >= 5 && n <= 500 ? n : null;
}

export function scaleFromText(strings: readonly string[]): number | null {
  const kept = strings.filter((s) => !SLOPE.test(s));
  let found = kept.filter((s) => MENTIONS_SCALE.test(s)).map(ratioOf).filter((n): n is number => n !== null);
  if (!found.length) found = kept.map(ratioOf).filter((n): n is number => n !== null);
  if (!found.length) return null;
  const counts = new Map<number, number>();
  for (const n of found) counts.set(n, (counts.get(n) ?? 0) + 1);
  let best = found[0];
  for (const n of found) if (counts.get(n)! > counts.get(best)!) best = n;
  return best;
}
