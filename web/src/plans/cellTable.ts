// A table numbering grid cells for the readers that look at cells near a few places of a large sheet.
// Cells (cx, cy) numbered 0, 1, ... as they are added: open addressing with linear probing, kept at most half full;
// a slot's column, row and number side by side, so a probe reads one cache line.
export class CellTable {
  private slots: Int32Array;
  private mask: number;
  count = 0;
  constructor(expected: number) {
    let size = 1 << 8;
    while (size < 2 * expected) size <<= 1;
    this.slots = CellTable.empty(size);
    this.mask = size - 1;
  }
  private static empty(size: number) {
    const s = new Int32Array(4 * size);
    for (let h = 0; h < size; h++) s[4 * h + 2] = -1;
    return s;
  }
  private slot(cx: number, cy: number): number {
    const s = this.slots;
    let h = Math.imul(cx, 0x9e3779b1) ^ cy;
    h = Math.imul(h ^ (h >>> 15), 0x85ebca77);
    h = (h ^ (h >>> 13)) & this.mask;
    while (s[4 * h + 2] >= 0 && (s[4 * h] !== cx || s[4 * h + 1] !== cy)) h = (h + 1) & this.mask;
    return h;
  }
  get(cx: number, cy: number): number {
    return this.slots[4 * this.slot(cx, cy) + 2];
  }
  add(cx: number, cy: number): void {
    let h = this.slot(cx, cy);
    if (this.slots[4 * h + 2] >= 0) return;
    if (2 * (this.count + 1) > this.mask + 1) {
      this.grow();
      h = this.slot(cx, cy);
    }
    this.slots[4 * h] = cx; this.slots[4 * h + 1] = cy; this.slots[4 * h + 2] = this.count++;
  }
  private grow() {
    const old = this.slots;
    this.slots = CellTable.empty(2 * (this.mask + 1));
    this.mask = 2 * (this.mask + 1) - 1;
    for (let q = 0; q < old.length; q += 4) {
      if (old[q + 2] < 0) continue;
      const t = this.slot(old[q], old[q + 1]);
      this.slots[4 * t] = old[q]; this.slots[4 * t + 1] = old[q + 1]; this.slots[4 * t + 2] = old[q + 2];
    }
  }
}
