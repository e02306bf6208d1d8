// Which row is the header and which column holds what. Client bills name their columns
// in two languages and in many ways; the values below the header settle the doubtful cases.
import { KNOWN_UNITS, normalizeUnit, parseNumber, plainHeader } from './cells';

export type Role = 'name' | 'price' | 'qty' | 'unit' | 'spec' | 'code' | 'total';
export type ColumnMap = Partial<Record<Role, number>>;
export interface ReadGuess {
  headerRow: number;
  cols: ColumnMap;
}

export const MAX_COLUMNS = 40;
/** The widest table guessed: tender bills are read up to 200 columns, other imports cut at 40 when read. */
export const WIDEST_TABLE = 200;
const HEADER_SEARCH_ROWS = 40;
const SAMPLE_ROWS = 80;

const words = (list: string[]) => new RegExp(list.map(escape).join('|'), 'i');
function escape(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

const ROLE_PATTERNS: Record<Role, RegExp> = {
  name: words(['الوصف', 'وصف', 'البيان', 'بيان', 'البند', 'الصنف', 'اسم', 'المادة', 'description', 'item']),
  price: words(['سعر', 'السعر', 'price', 'rate']),
  qty: words(['الكمية', 'كمية', 'العدد', 'quantity', 'qty']),
  unit: words(['الوحدة', 'وحدة', 'unit']),
  spec: words(['مواصف', 'spec']),
  code: new RegExp(`${words(['الرمز', 'رمز', 'كود', 'code', 'رقم البند']).source}|^م$|^no\\.?$`, 'i'),
  total: words(['اجمالي', 'إجمالي', 'الاجمالى', 'المجموع', 'total', 'amount']),
};
const NOT_NAME = words(['اجمالي', 'إجمالي', 'المجموع', 'سعر', 'رقم', 'كمية', 'الكمية', 'ملاحظ', 'total', 'price', 'qty']);
const TOTAL_WORDS = words(['اجمالي', 'إجمالي', 'المجموع', 'total', 'amount']);
const TOTAL_MONEY = words(['amount', 'مبلغ', 'ريال', 'ر.س', 'sar', 'فئة', 'فئه']);
const OVERALL = words(['الكلية', 'الكلي', 'overall']);
const DESCRIPTION = words(['وصف', 'الوصف', 'بيان', 'description']);
const HEADER_WORDS = words([
  'الوصف', 'وصف', 'البيان', 'البند', 'الوحدة', 'الكمية', 'سعر', 'الإجمالي', 'الاجمالي', 'رقم',
  'description', 'unit', 'qty', 'quantity', 'rate', 'amount',
]);

const CODE_LIKE = /^\d+(?:[.-]\d+)*\.?$/;
const ARABIC = /[\u0600-\u06FF]/;

export function isCodeLike(v: string): boolean {
  return CODE_LIKE.test(v.trim());
}

const nonEmpty = (row: readonly string[]) => row.some((c) => c != null && String(c).trim() !== '');
const cell = (row: readonly string[] | undefined, c: number) => String(row?.[c] ?? '').trim();

/** The header row among the first 40: the one naming the most bill columns. */
export function guessHeaderRow(rows: readonly (readonly string[])[]): number {
  let best = -1;
  let bestCount = 0;
  const n = Math.min(rows.length, HEADER_SEARCH_ROWS);
  for (let r = 0; r < n; r++) {
    let count = 0;
    for (const raw of rows[r]) {
      const v = String(raw ?? '').trim();
      if (v !== '' && v.length < 40 && HEADER_WORDS.test(plainHeader(v))) count++;
    }
    if (count > bestCount) {
      bestCount = count;
      best = r;
    }
  }
  if (bestCount >= 2) return best;
  for (let r = 0; r < rows.length; r++) {
    if (rows[r].filter((c) => String(c ?? '').trim() !== '').length >= 2) return r;
  }
  return 0;
}

function columnValues(sample: readonly (readonly string[])[], c: number): string[] {
  const out: string[] = [];
  for (const row of sample) {
    const v = cell(row, c);
    if (v !== '') out.push(v);
  }
  return out;
}

function textScore(values: readonly string[]): number {
  if (values.length === 0) return 0;
  let long = 0;
  let arabic = 0;
  for (const v of values) {
    if (v.length >= 6 && !isCodeLike(v) && parseNumber(v) === null) long++;
    if (ARABIC.test(v)) arabic++;
  }
  return (2 * long + arabic) / values.length;
}

function codeScore(values: readonly string[]): number {
  if (values.length === 0) return 0;
  return values.filter((v) => isCodeLike(v) && v.includes('.')).length / values.length;
}

/** Roles of the columns from their headings, with the data rows deciding doubtful cases. */
export function guessColumns(
  header: readonly string[],
  data: readonly (readonly string[])[] = [],
  subHeader: readonly string[] = [],
): ColumnMap {
  const width = Math.min(Math.max(header.length, subHeader.length), WIDEST_TABLE);
  const heads: string[] = [];
  for (let c = 0; c < width; c++) heads.push(plainHeader(`${header[c] ?? ''} ${subHeader[c] ?? ''}`));
  const sample = data.filter(nonEmpty).slice(0, SAMPLE_ROWS);
  const values = new Map<number, string[]>();
  const valuesOf = (c: number) => {
    let v = values.get(c);
    if (!v) values.set(c, (v = columnValues(sample, c)));
    return v;
  };
  const taken = new Set<number>();
  const cols: ColumnMap = {};

  for (const role of ['price', 'total', 'qty', 'unit', 'code', 'name', 'spec'] as const) {
    let cands: number[] = [];
    for (let c = 0; c < width; c++) {
      const h = heads[c];
      if (taken.has(c) || h === '' || !ROLE_PATTERNS[role].test(h)) continue;
      if (role === 'name' && NOT_NAME.test(h)) continue;
      cands.push(c);
    }
    if (cands.length === 0) continue;
    let pick = cands[0];
    if (role === 'price') {
      const plain = cands.filter((c) => !TOTAL_WORDS.test(heads[c]));
      if (plain.length) pick = plain[0];
    } else if (role === 'total') {
      cands = cands.filter(
        (c) => !ROLE_PATTERNS.qty.test(heads[c]) || ROLE_PATTERNS.price.test(heads[c]) || TOTAL_MONEY.test(heads[c]),
      );
      if (cands.length === 0) continue;
      pick = cands[0];
    } else if (role === 'qty' && cands.length > 1 && sample.length) {
      const base = cands[0];
      for (const c of cands.slice(1)) {
        if (!TOTAL_WORDS.test(heads[c]) && !OVERALL.test(heads[c])) continue;
        let both = 0;
        let atLeast = 0;
        for (const row of sample) {
          const a = parseNumber(cell(row, base));
          const b = parseNumber(cell(row, c));
          if (a === null || b === null) continue;
          both++;
          if (b >= a) atLeast++;
        }
        if (both > 0 && atLeast >= 0.9 * both) {
          pick = c;
          break;
        }
      }
    } else if (role === 'name') {
      if (sample.length) {
        const scored = cands.map((c, i) => ({ c, i, s: textScore(valuesOf(c)) }));
        scored.sort((a, b) => b.s - a.s || a.i - b.i);
        pick = (scored.find((x) => x.s > 0.5) ?? scored[0]).c;
      } else {
        pick = cands.find((c) => DESCRIPTION.test(heads[c])) ?? cands[0];
      }
    }
    cols[role] = pick;
    taken.add(pick);
  }

  if (cols.name === undefined && cols.spec !== undefined) {
    cols.name = cols.spec;
    delete cols.spec;
  }

  if (sample.length) {
    let best = -1;
    let bestScore = -1;
    for (let c = 0; c < width; c++) {
      if (taken.has(c) && c !== cols.code) continue;
      const s = codeScore(valuesOf(c));
      if (s > bestScore) {
        bestScore = s;
        best = c;
      }
    }
    const current = cols.code === undefined ? -1 : codeScore(valuesOf(cols.code));
    if (best >= 0 && bestScore > 0.4 && (cols.code === undefined || current < 0.4)) {
      if (cols.code !== undefined) taken.delete(cols.code);
      cols.code = best;
      taken.add(best);
    }
  }

  if (sample.length && cols.name !== undefined) {
    const specScore = cols.spec === undefined ? 0 : textScore(valuesOf(cols.spec));
    if (cols.spec === undefined || specScore < 0.5) {
      let found = -1;
      for (let c = 0; c < width; c++) {
        if (taken.has(c) || c === cols.name) continue;
        if (/description/i.test(heads[c]) && textScore(valuesOf(c)) > 0.5) {
          found = c;
          break;
        }
      }
      if (found < 0) {
        let bestShare = 0.6;
        for (let c = 0; c < width; c++) {
          if (taken.has(c) || c === cols.name) continue;
          const vals = valuesOf(c);
          if (vals.length === 0) continue;
          const share = vals.filter((v) => v.length >= 8 && /[A-Za-z]{3}/.test(v) && !ARABIC.test(v)).length / vals.length;
          if (share > bestShare) {
            bestShare = share;
            found = c;
          }
        }
      }
      if (found >= 0) {
        if (cols.spec !== undefined) taken.delete(cols.spec);
        cols.spec = found;
        taken.add(found);
      }
    }
  }
  return cols;
}

function isSubHeader(row: readonly string[] | undefined): boolean {
  if (!row || !nonEmpty(row)) return false;
  for (const raw of row) {
    const v = String(raw ?? '').trim();
    if (v === '' || v === '%' || v === '#') continue;
    if (v.length >= 25 || isCodeLike(v) || parseNumber(v) !== null) return false;
  }
  return true;
}

/** Columns of a sheet whose header row is known, with a sub-header row when one follows. */
export function guessSheetColumns(rows: readonly (readonly string[])[], headerRow: number): ColumnMap {
  const header = rows[headerRow] ?? [];
  const next = rows[headerRow + 1];
  const sub = isSubHeader(next);
  return guessColumns(header, rows.slice(headerRow + (sub ? 2 : 1)), sub ? next : []);
}

/** Columns of a table without a header, from the values alone. */
export function inferColumns(rows: readonly (readonly string[])[]): ColumnMap {
  let width = 0;
  for (const r of rows) width = Math.max(width, Math.min(r.length, WIDEST_TABLE));
  const vals: string[][] = [];
  for (let c = 0; c < width; c++) vals.push(columnValues(rows, c));
  const share = (c: number, test: (v: string) => boolean) =>
    vals[c].length < 3 ? 0 : vals[c].filter(test).length / vals[c].length;
  const tests: [Role, (v: string) => boolean, number][] = [
    ['unit', (v) => KNOWN_UNITS.has(normalizeUnit(v)), 0.6],
    ['code', (v) => isCodeLike(v) && /[.-]/.test(v), 0.4],
    ['qty', (v) => parseNumber(v) !== null && !/\d-\d/.test(v) && !ARABIC.test(v), 0.7],
    ['name', (v) => v.length >= 6 && ARABIC.test(v), 0.5],
  ];
  const taken = new Set<number>();
  const cols: ColumnMap = {};
  for (const [role, test, threshold] of tests) {
    let best = -1;
    let bestShare = -1;
    for (let c = 0; c < width; c++) {
      if (taken.has(c)) continue;
      const s = share(c, test);
      if (s > bestShare) {
        bestShare = s;
        best = c;
      }
    }
    if (best >= 0 && bestShare >= threshold) {
      cols[role] = best;
      taken.add(best);
    }
  }
  if (cols.name !== undefined && (cols.unit !== undefined || cols.qty !== undefined)) return cols;
  return {};
}

/** Header row and columns of a sheet; a headerless table is read from its values. */
export function autoRead(rows: readonly (readonly string[])[]): ReadGuess {
  const headerRow = guessHeaderRow(rows);
  const cols = guessSheetColumns(rows, headerRow);
  if (cols.name !== undefined) return { headerRow, cols };
  const inferred = inferColumns(rows);
  if (inferred.name !== undefined) return { headerRow: -1, cols: inferred };
  return { headerRow, cols };
}
