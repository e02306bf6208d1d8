// Math.hypot of two numbers, to the same bit: the engines scale by the larger magnitude and sum the squares, and so
// does this, but as a plain function the compiler inlines it and no argument list is made per call. The reader
// measures a length per segment, hundreds of thousands of them in a large drawing.
export function hypot2(x: number, y: number): number {
  const ax = Math.abs(x), ay = Math.abs(y);
  if (ax === Infinity || ay === Infinity) return Infinity;
  if (ax !== ax || ay !== ay) return NaN;
  const m = ax > ay ? ax : ay;
  if (m === 0) return 0;
  const p = ax / m, q = ay / m;
  return Math.sqrt(p * p + q * q) * m;
}
