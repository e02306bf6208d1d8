import { describe, expect, it } from 'vitest';
import { tenderOf, type BoqRow } from './model';
import { contextScope, effectiveScope, ownScope, scopeOfRow, scopeParts } from './scope';

const H = (id: string, text: string, extra: Partial<BoqRow> = {}): BoqRow => ({ id, text, isHeading: true, ...extra });

describe('scope of supply', () => {
  // The six cases that decide scope, as one table: row text, heading text, expected fields.
  it.each([
    ['phrase "توريد وصب"', 'توريد وصب خرسانة مسلحة للقواعد', '', { nature: 'si', nRule: 'w:توريد وصب' }],
    ['leading supply and work run with "و"', 'توريد ورش مبيد للنمل الأبيض', '', { nature: 'si', nRule: 'w:توريد ورش' }],
    ['supply only by form', 'توريد بلاط بورسلين مقاس 60×60 فقط', '', { nature: 's', nRule: 'w:form' }],
    ['supply without "فقط" is a hint', 'توريد بلاط بورسلين مقاس 60×60', '', { nHint: 's' }],
    ['own words against the heading', 'Light fittings, install only', 'توريد بدون تركيب', { nature: 'i', nRule: 'w:install only', nConflict: 's' }],
    ['heading clause under "في حال" left out', 'مواسير بي بي ار', 'في حال التوريد بدون تركيب يخصم 20%، توريد وتركيب', { nature: 'si', nRule: 'h:h1' }],
    ['heading with both single kinds says nothing', 'مواسير بي بي ار', 'توريد بدون تركيب - أجور فقط', {}],
    ['design and build', 'Design & Build of the chilled water system', '', { nature: 'si', nRule: 'w:db:design & build' }],
  ])('%s', (_what, text, heading, fields) => {
    const rows: BoqRow[] = [];
    if (heading) rows.push(H('h1', heading));
    const row: BoqRow = { id: 'r1', text, parents: heading ? ['h1'] : [] };
    rows.push(row);
    expect(scopeOfRow(row, tenderOf(rows))).toEqual(fields);
  });

  it('an end phrase counts only at the end of its clause', () => {
    expect(ownScope('بلاط الأرضيات لا يشمل التوريد')?.kind).toBe('i');
    expect(ownScope('بلاط الأرضيات لا يشمل التوريد، حسب المخططات')?.kind).toBe('i');
    expect(ownScope('بلاط الأرضيات لا يشمل التوريد من المورد المعتمد')).toBeNull();
  });

  it('reads notes before headings, the sheet when no heading answers, and the user first', () => {
    const rows: BoqRow[] = [H('h1', 'أعمال السباكة', { userScope: undefined }), H('h2', 'توريد وتركيب')];
    const t = tenderOf(rows);
    expect(scopeOfRow({ id: 'a', text: 'مواسير', parents: ['h1'], notes: ['labour only'] }, t)).toEqual({ nature: 'i', nRule: 'notes' });
    expect(scopeOfRow({ id: 'a', text: 'مواسير', parents: ['h1', 'h2'] }, t)).toEqual({ nature: 'si', nRule: 'h:h2' });
    expect(scopeOfRow({ id: 'a', text: 'مواسير', parents: ['h1'], sheet: 'Supply only' }, t)).toEqual({ nature: 's', nRule: 'sheet' });
    expect(scopeOfRow({ id: 'a', text: 'توريد وتركيب مواسير', userScope: 's' }, t)).toEqual({ nature: 's', nRule: 'user' });
    const marked = tenderOf([H('h', 'x', { userScope: 'i' })]);
    expect(scopeOfRow({ id: 'a', text: 'توريد وتركيب', parents: ['h'] }, marked)).toEqual({ nature: 'i', nRule: 'hs' });
    expect(effectiveScope(marked, { id: 'a', text: '', parents: ['h'] })).toBe('i');
    expect(effectiveScope(t, { id: 'a', text: '', assign: { trade: null, src: 'rule', conf: 'none', nature: 's' } })).toBe('s');
    expect(effectiveScope(t, { id: 'a', text: '' })).toBe('si');
    expect(scopeParts('si')).toEqual(['s', 'i']);
  });

  it('a context "si" carries a hint when its single-kind phrases agree', () => {
    expect(contextScope('توريد وتركيب، التركيب من قبل الغير للمواقع البعيدة')).toMatchObject({ kind: 'si', hint: 's' });
    expect(scopeOfRow({ id: 'a', text: 'Installation of fans' }, tenderOf([]))).toEqual({ nHint: 'i' });
  });
});
