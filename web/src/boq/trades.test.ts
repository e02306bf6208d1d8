import { describe, expect, it } from 'vitest';
import { applyLearned, assignTrades, reassignLearned, detectNumbering, learnedKey, learnedUpdates, meaningfulKey, type LearnedChange } from './assign';
import { tenderOf, type BoqRow, type TradeAssignment } from './model';
import { classifyRow, tradeIndex } from './tradeIndex';
import { rawTokens, tokenize } from './tokens';
import { BUILTIN_TRADES, effectiveTrades, tradeName } from './trades';

const trades = effectiveTrades();

// The labelled corpus: description, heading (or ""), expected trade (null: none decided).
const CORPUS: [string, string, string | null][] = [
  // head noun first
  ['حفر الأساسات في أي نوع من التربة', '', 'earth'],
  ['ردم بالتربة المختارة مع الدك على طبقات', '', 'earth'],
  ['خرسانة مسلحة للقواعد والميدات', '', 'conc'],
  ['Reinforced concrete retaining wall', '', 'conc'],
  ['أعمال البلوك الأسمنتي المفرغ', '', 'mason'],
  ['Plastic emulsion paint to internal walls', '', 'paint'],
  ['بلاط بورسلين للأرضيات مع الوزرات', '', 'tile'],
  ['Porcelain tiles to kitchen walls', '', 'tile'],
  ['Sprinkler pipes in car park', '', 'fire'],
  ['Smoke detector, addressable type', '', 'elv'],
  ['Downlight LED 12W in corridors', '', 'elec'],
  ['Suspended ceiling 600x600 in offices', '', 'gyp'],
  ['مكافحة النمل الأبيض تحت البلاطات', '', 'earth'],
  ['كرسي إفرنجي معلق مع الخزان', '', 'plumb'],
  ['Fire exit door, double leaf', '', 'metdoor'],
  ['Glass balustrade to stairs', '', 'alu'],
  // the head cut at "&": a lone word after a two-word thing is its accessory
  ['Suspended ceiling & paint', '', 'gyp'],
  // the carrier rule: a cable names the trade it serves
  ['Cable tray for fire alarm system', '', 'elv'],
  ['Supply and install cables for lighting', '', 'elec'],
  ['Cabling for BMS controls', '', 'elv'],
  ['Cable tray serving chillers', '', 'elec'],
  ['توريد وتركيب كابلات للإنارة', '', 'elec'],
  // vetoes
  ['Striking formwork after casting', '', 'conc'],
  ['عزل الكابلات الكهربائية', '', 'elec'],
  ['Fire rated sealant to joints', '', 'wpf'],
  ['Float switch for water tank', '', 'plumb'],
  // demolish / remove / reinstall
  ['Demolish existing boundary wall', '', 'demo'],
  ['Remove existing floor tiles and dispose', '', 'demo'],
  ['Remove and reinstall existing timber doors', '', 'join'],
  ['إزالة البلاط القائم', '', 'demo'],
  ['إزالة البلاط وإعادة التركيب', '', 'tile'],
  // headings decide
  ['توريد وتركيب حسب المخططات', 'أعمال التكييف والتهوية', 'hvac'],
  ['Ditto but 150 mm', 'Plumbing & Drainage', 'plumb'],
  // provisional sums
  ['Provisional sum for testing', '', 'ps'],
  // no words at all
  ['البند السابق', '', null],
];

describe('trade recognition corpus', () => {
  it.each(CORPUS)('%s | %s → %s', (text, heading, expected) => {
    const rows: BoqRow[] = [];
    if (heading) rows.push({ id: 'h', text: heading, isHeading: true, level: 1 });
    rows.push({ id: 'r', text, parents: heading ? ['h'] : [] });
    const { assign } = assignTrades(tenderOf(rows), { trades });
    expect(assign.get('r')?.trade ?? null).toBe(expected);
  });

  it('a heading confirms against the row and lists its own trade as conflict', () => {
    const rows: BoqRow[] = [
      { id: 'h', text: 'أعمال الدهانات', isHeading: true, level: 1 },
      { id: 'r', text: 'بلاط سيراميك للجدران', parents: ['h'] },
    ];
    const a = assignTrades(tenderOf(rows), { trades }).assign.get('r')!;
    expect(a).toMatchObject({ trade: 'paint', conf: 'confirmed', rule: 'hw:h', heading: 'h' });
    expect(a.conflict).toContain('tile');
  });

  it('reads CSI headings and POMI letters', () => {
    const csiRows: BoqRow[] = [
      { id: 'h3', text: 'Concrete', code: '03 00 00', isHeading: true, level: 1 },
      { id: 'h4', text: 'Masonry', code: '04 00 00', isHeading: true, level: 1 },
      { id: 'h9', text: 'Finishes painting', code: '09', isHeading: true, level: 1 },
      { id: 'r1', text: 'Item as described', code: '03 30 00', parents: ['h4'] },
      { id: 'r2', text: 'Section 09 91 23 item', parents: [] },
    ];
    const t = tenderOf(csiRows);
    expect(detectNumbering(t, tradeIndex(trades))).toBe('csi');
    const { assign } = assignTrades(t, { trades });
    expect(assign.get('r1')).toMatchObject({ trade: 'conc', conf: 'code' });
    expect(assign.get('r2')?.trade).toBe('paint');

    const pomiRows: BoqRow[] = [
      { id: 'hd', text: 'Section D', code: 'D', isHeading: true, level: 1 },
      { id: 'he', text: 'Section E', code: 'E', isHeading: true, level: 1 },
      { id: 'hq', text: 'Section Q', code: 'Q', isHeading: true, level: 1 },
      { id: 'r', text: 'Passenger unit 8 persons', code: 'Q.1', parents: ['hq'] },
    ];
    const p = tenderOf(pomiRows);
    expect(detectNumbering(p, tradeIndex(trades))).toBe('pomi');
    expect(assignTrades(p, { trades }).assign.get('r')).toMatchObject({ trade: 'lift', rule: 'pomi' });
  });

  it('keeps the user\'s marks; a heading set to a trade switched off gives null', () => {
    const user: TradeAssignment = { trade: 'tile', src: 'user', conf: 'sure' };
    const rows: BoqRow[] = [
      { id: 'h', text: 'x', isHeading: true, userTrade: 'paint' },
      { id: 'a', text: 'حفر', assign: user },
      { id: 'b', text: 'حفر', parents: ['h'] },
    ];
    const off = effectiveTrades({ off: ['paint', 'tile'] });
    const { assign } = assignTrades(tenderOf(rows), { trades: off });
    expect(assign.get('a')).toBe(user);
    expect(assign.get('b')).toMatchObject({ trade: null, conf: 'heading' });
  });
});

describe('the learned map', () => {
  it('keys drop sizes and articles; short keys mean nothing', () => {
    expect(learnedKey('البلاط البورسلين 60x60 سم')).toBe('بلاط بورسلين');
    expect(meaningfulKey(learnedKey('كما سبق 20 مم'))).toBe(false);
  });

  it('learns a user mark, answers it next pass, and applying it twice gives null', () => {
    const rows: BoqRow[] = [{ id: 'r', text: 'Widget frames with brackets' }];
    const before = assignTrades(tenderOf(rows), { trades }).assign;
    const marked = new Map([['r', { trade: 'steel', src: 'user', conf: 'sure' } as TradeAssignment]]);
    const changes = learnedUpdates(marked, before, rows);
    expect(changes).toEqual([{ key: 'widget frames with brackets', trade: 'steel' }]);
    const map = applyLearned(new Map(), changes)!;
    expect(applyLearned(map, changes)).toBeNull();
    const again = assignTrades(tenderOf([{ id: 'z', text: 'Widget frames, with brackets 40 mm' }]), { trades, learned: map });
    expect(again.assign.get('z')).toMatchObject({ trade: 'steel', rule: 'learn' });
  });

  it('re-assigns only the rows of a changed key, as a full pass would', () => {
    const rows: BoqRow[] = [
      { id: 'a', text: 'Widget frames with brackets' },
      { id: 'b', text: 'حفر الأساسات' },
      { id: 'c', text: 'Gizmo rails, painted' },
    ];
    const t = tenderOf(rows);
    const first = assignTrades(t, { trades }).assign;
    const changes: LearnedChange[] = [{ key: learnedKey('Widget frames with brackets'), trade: 'steel' }];
    const learned = applyLearned(new Map(), changes)!;
    const inc = reassignLearned(t, first, { trades, learned }, changes);
    const full = assignTrades(t, { trades, learned });
    expect(inc.assign).toEqual(full.assign);
    expect(inc.assign.get('b')).toBe(first.get('b'));
    expect(inc.changed).toBe(1);
  });

  it('a mass re-mark keeps only the removals', () => {
    const rows: BoqRow[] = ['Widget frames one', 'Widget frames two', 'Gizmo rails three', 'Gizmo rails four'].map((text, i) => ({ id: `r${i}`, text }));
    const prev = new Map<string, TradeAssignment>(rows.map((r, i) => [r.id, i === 0 ? { trade: 'conc', src: 'rule', conf: 'sure', rule: 'learn' } : { trade: null, src: 'rule', conf: 'none' }]));
    const next = new Map<string, TradeAssignment>(rows.map((r) => [r.id, { trade: 'steel', src: 'user', conf: 'sure' }]));
    expect(learnedUpdates(next, prev, rows)).toEqual([{ key: 'widget frames one', remove: true, expect: 'conc' }]);
    expect(learnedUpdates(next, prev, rows.slice(0, 3))).toHaveLength(3);
  });

  it('the 5001st key pushes out the oldest', () => {
    const changes: LearnedChange[] = Array.from({ length: 5001 }, (_, i) => ({ key: `k${i} item`, trade: 'conc' }));
    const map = applyLearned(new Map(), changes)!;
    expect(map.size).toBe(5000);
    expect(map.has('k0 item')).toBe(false);
    expect(map.has('k5000 item')).toBe(true);
  });

  it('removes a key the user took back, only when it still holds that trade', () => {
    const map = new Map([['a b', 'conc']]);
    expect(applyLearned(map, [{ key: 'a b', remove: true, expect: 'tile' }])).toBeNull();
    expect(applyLearned(map, [{ key: 'a b', remove: true, expect: 'conc' }])!.size).toBe(0);
  });
});

describe('carriers for a control system', () => {
  // A mechanical controls trade of the company's own, beside the built-in electrical and low-current ones.
  const list = effectiveTrades({ custom: [{ id: 'ctl', ar: 'أنظمة التحكم الميكانيكية', en: 'Mechanical controls', csi: [], pomi: [], ar_words: ['تحكم التكييف'], en_words: ['hvac controls', 'chiller controls'], group: 'mechanical' } as never] });
  it.each([
    ['Cables and chiller controls', ['elv']],
    ['Cable and HVAC controls', ['elv']],
    ['كابلات تحكم التكييف', ['elv']],
    ['Supply and install cables for lighting', ['elec']],
  ])('%s', (text, top) => {
    expect(classifyRow(tradeIndex(list), text).top).toEqual(top);
  });
});

describe('trade list and tokens', () => {
  it('has the 30 trades in order; the settings switch off, add and rename', () => {
    expect(BUILTIN_TRADES).toHaveLength(30);
    expect(BUILTIN_TRADES.map((t) => t.id).slice(0, 4)).toEqual(['gen', 'ps', 'demo', 'earth']);
    const list = effectiveTrades({ off: ['ps'], custom: [{ id: 'solar', ar: 'الطاقة الشمسية', en: 'Solar', csi: [], pomi: [], ar_words: ['ألواح شمسية'], en_words: ['solar panel'] }] });
    expect(list.map((t) => t.id)).not.toContain('ps');
    expect(list.at(-1)!.id).toBe('solar');
    expect(tradeName(list[0], 'en', { gen: 'General' })).toBe('General');
    expect(tradeName(list[0], 'ar')).toBe('الشروط العامة والتمهيدية');
    expect(classifyRow(tradeIndex(list), 'Solar panels on roof').top).toEqual(['solar']);
  });

  it('cuts clauses and stems articles and plurals', () => {
    expect(tokenize('والخرسانة المسلحة، Pipes - 4" / elbows')).toEqual(['خرسانه', 'مسلحه', '|', 'pipe', '|', '4', '|', 'elbow']);
    expect(rawTokens('والخرسانة')).toEqual(['والخرسانه']);
  });
});
