// Unit agreement used by the matcher and the classifier.

// Count units that stand for one another: a "point" of wiring is billed like a "number".
const COUNT_UNITS = new Set(['عدد', 'نقطة', 'قطعة', 'حبة', 'وحدة', 'no', 'no.', 'nos', 'nr', 'pcs', 'pc', 'ea', 'each']);

export function isCountUnit(unit: string): boolean {
  return COUNT_UNITS.has(unit.trim().toLowerCase());
}

/** Equal units, or two interchangeable count units. */
export function unitsAgree(a: string, b: string): boolean {
  const x = a.trim();
  const y = b.trim();
  return x === y || (isCountUnit(x) && isCountUnit(y));
}
