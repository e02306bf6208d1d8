// The built-in trades a bill is split into, and the list a company's settings make of them.

export interface Trade {
  id: string;
  ar: string;
  en: string;
  div?: string;
  csi: string[];
  pomi: string[];
  bucket?: string;
  ar_words: string[];
  en_words: string[];
  not?: string[];
}

const T = (
  id: string, ar: string, en: string, div: string | undefined, csi: string[], pomi: string[],
  ar_words: string[], en_words: string[], not: string[] = [], bucket?: string,
): Trade => ({ id, ar, en, ...(div ? { div } : {}), csi, pomi, ar_words, en_words, ...(not.length ? { not } : {}), ...(bucket ? { bucket } : {}) });

export const BUILTIN_TRADES: readonly Trade[] = [
  T('gen', 'الشروط العامة والتمهيدية', 'Preliminaries', 'site', ['00', '01', '02 22', '02 24', '02 26', '02 32'], ['A', 'B'],
    ['الأعمال التمهيدية', 'تجهيز الموقع', 'مكتب الموقع', 'حراسة الموقع', 'تأمين الموقع', 'التأمينات', 'لوحة المشروع', 'مياه مؤقتة', 'كهرباء مؤقتة', 'تسوير مؤقت'],
    ['preliminaries', 'mobilisation', 'mobilization', 'demobilization', 'security guard', 'temporary water', 'temporary power', 'site office', 'insurance', 'hoarding', 'general requirements'],
    [], 'prelim'),
  T('ps', 'المبالغ الاحتياطية', 'Provisional sums', undefined, ['01 21'], ['B'],
    ['مبلغ احتياطي', 'مبالغ احتياطية', 'الأعمال اليومية', 'مبلغ تقديري', 'احتياطي طوارئ'],
    ['provisional sum', 'prime cost', 'contingency', 'daywork', 'dayworks', 'pc sum'], [], 'ps'),
  T('demo', 'الهدم والإزالة', 'Demolition', 'site', ['02 41', '02 54', '02 55', '02 58', '02 61', '02 84'], ['C'],
    ['هدم', 'أعمال الهدم', 'تكسير', 'إزالة المخلفات', 'ازالة القائم'],
    ['demolition', 'demolish', 'hacking off', 'removal of existing', 'dismantling'],
    ['striking formwork', 'remove and reinstall', 'reinstall']),
  T('earth', 'أعمال الحفر والردم', 'Earthworks', 'site', ['31 00', '31 10', '31 13', '31 14', '31 21', '31 22', '31 23', '31 31', '31 34'], ['D'],
    ['حفر', 'ردم', 'دك', 'تسوية الموقع', 'نزح المياه', 'مكافحة النمل الأبيض', 'إحلال التربة', 'تربة'],
    ['excavate', 'excavation', 'backfill', 'backfilling', 'compaction', 'dewatering', 'termite control', 'site grading', 'earthwork'],
    ['خوازيق']),
  T('pile', 'الخوازيق وسند الجوانب', 'Piling & Shoring', 'structural', ['31 46', '31 48', '31 50', '31 56', '31 62', '31 63', '31 68'], ['D'],
    ['خوازيق', 'خازوق', 'ستائر معدنية', 'حقن التربة', 'سند جوانب الحفر', 'شيت بايل'],
    ['piling', 'piles', 'bored pile', 'sheet pile', 'soil anchor', 'tieback', 'shoring', 'secant pile']),
  T('conc', 'الخرسانة', 'Concrete', 'structural', ['03'], ['E'],
    ['خرسانة', 'خرسانه', 'صب', 'حديد تسليح', 'لبشة', 'كمرات', 'أعمدة', 'قواعد', 'سقف خرساني', 'شدات خشبية', 'ميدات', 'رقاب أعمدة', 'بلاطات'],
    ['concrete', 'slab', 'raft', 'retaining wall', 'rebar', 'reinforcement', 'formwork', 'footing', 'footings', 'column', 'beam', 'blinding', 'screed'],
    ['precast façade']),
  T('mason', 'أعمال المباني', 'Masonry', 'structural', ['04'], ['F'],
    ['أعمال البلوك', 'بلك', 'بلوك', 'حوائط بلوك', 'طوب', 'مباني', 'بناء حوائط', 'حجر بناء'],
    ['block work', 'blockwork', 'masonry', 'brickwork', 'brick', 'concrete block']),
  T('steel', 'الأعمال المعدنية والإنشاءات الحديدية', 'Structural & Miscellaneous Steel', 'structural', ['05'], ['G'],
    ['هيكل معدني', 'درابزين', 'ميتال ديك', 'جمالون', 'مظلات حديد', 'سلم حديد', 'حديد مجلفن'],
    ['steelwork', 'structural steel', 'handrail', 'gratings', 'grating', 'metal deck', 'steel frame', 'balustrade', 'metalwork'],
    ['rebar']),
  T('wpf', 'العزل والأسطح', 'Waterproofing, Insulation & Roofing', 'architectural', ['07 10', '07 11', '07 13', '07 14', '07 21', '07 50', '07 52', '07 60', '07 62', '07 92'], ['J'],
    ['عزل', 'عزل حراري', 'عزل رطوبة', 'عزل مائي', 'ميمبرين', 'بيتومين', 'بوليسترين', 'عزل الأسطح', 'فواصل تمدد'],
    ['waterproofing', 'insulation', 'membrane', 'flashing', 'roofing', 'bitumen', 'sealant', 'damp proof', 'thermal insulation'],
    ['cable insulation', 'عزل الكابلات', 'عزل دكتات']),
  T('fstop', 'الحماية من الحريق السلبية', 'Passive fire protection', 'architectural', ['07 80', '07 81', '07 84'], ['J'],
    ['دهان مقاوم للحريق', 'حاجز حريق', 'مانع حريق', 'رش مقاوم للحريق'],
    ['firestop', 'fire collar', 'fire stopping', 'intumescent', 'fireproofing']),
  T('join', 'النجارة', 'Joinery', 'architectural', ['06', '08 14', '08 15'], ['H', 'K'],
    ['نجارة', 'باب خشب', 'أبواب خشب', 'أبواب خشبية', 'خشب', 'دواليب خشب', 'كسوة خشب'],
    ['joinery', 'millwork', 'timber door', 'wooden door', 'wood door', 'carpentry'],
    ['formwork', 'شدات خشبية']),
  T('metdoor', 'الأبواب المعدنية وأبواب الحريق', 'Metal & Fire doors, Shutters', 'architectural', ['08 11', '08 12', '08 13', '08 33', '08 35', '08 38'], ['K'],
    ['باب حديد', 'أبواب حديد', 'أبواب حريق', 'باب حريق', 'باب طوارئ', 'باب صاج', 'شتر', 'أبواب معدنية'],
    ['fire door', 'fire exit door', 'steel door', 'metal door', 'roll up door', 'rolling shutter', 'hollow metal door']),
  T('alu', 'الألمنيوم والزجاج', 'Aluminium & Glazing', 'architectural', ['08 41', '08 43', '08 51', '08 53', '08 60', '08 80', '08 81', '08 84', '08 85', '08 90', '08 91', '08 95'], ['K'],
    ['ألمنيوم', 'المنيوم', 'شبابيك', 'نوافذ', 'سكاي لايت', 'زجاج', 'واجهات زجاجية', 'درابزين زجاج'],
    ['aluminium', 'aluminum', 'window', 'windows', 'glazing', 'skylight', 'glass balustrade', 'louvre', 'louver']),
  T('facade', 'الواجهات والتكسيات', 'Façades & Cladding', 'architectural', ['07 42', '07 44', '07 46', '08 44'], ['K'],
    ['كرتن وول', 'كلادينج', 'تكسية الواجهات', 'واجهات حجر', 'ألواح الكوبوند', 'جي ار سي'],
    ['curtain wall', 'cladding', 'rainscreen', 'brise soleil', 'facade', 'grc', 'composite panel']),
  T('plast', 'اللياسة', 'Plaster', 'finishes', ['09 21', '09 24', '09 26'], ['L'],
    ['لياسة', 'اللياسة', 'بياض', 'محارة', 'طرطشة'],
    ['plaster', 'plastering', 'rendering', 'render', 'stucco']),
  T('gyp', 'الجبس بورد والأسقف المعلقة', 'Gypsum board & Ceilings', 'finishes', ['09 22', '09 29', '09 51', '09 53', '09 58', '09 83'], ['L'],
    ['جبس بورد', 'جبسون بورد', 'أسقف معلقة', 'سقف معلق', 'أسقف مستعارة', 'بلاطات أسقف'],
    ['gypsum board', 'suspended ceiling', 'false ceiling', 'gypsum partition', 'ceiling tiles', 'drywall', 'acoustic ceiling']),
  T('tile', 'البلاط والحجر', 'Tiles & Stone', 'finishes', ['09 30', '09 31', '09 35', '09 63'], ['L'],
    ['بلاط', 'تبليط', 'الرخام', 'رخام', 'جرانيت', 'سيراميك', 'بورسلين', 'نعلات', 'وزرات', 'حجر'],
    ['ceramic', 'porcelain', 'granite', 'marble', 'tiling', 'tile', 'tiles', 'skirting', 'terrazzo'],
    ['ceiling tiles']),
  T('floor', 'الأرضيات الخاصة', 'Special flooring', 'finishes', ['09 60', '09 61', '09 64', '09 65', '09 66', '09 67', '09 68', '09 69'], ['L'],
    ['موكيت', 'أرضيات مرفوعة', 'أرضيات إيبوكسي', 'باركيه', 'فينيل', 'أرضيات مطاطية'],
    ['vinyl', 'raised floor', 'carpet', 'epoxy flooring', 'parquet', 'rubber flooring', 'linoleum']),
  T('paint', 'الدهانات', 'Painting', 'finishes', ['09 72', '09 90', '09 91', '09 96', '09 97'], ['L'],
    ['الدهانات', 'دهان', 'دهانات', 'بوية', 'دهان زيتي', 'معجون', 'دهان بلاستيك', 'ورق جدران'],
    ['paint', 'painting', 'emulsion', 'lacquer', 'wallpaper', 'coating', 'primer']),
  T('spec', 'التخصصات واللوحات الإرشادية', 'Specialties & Signage', 'architectural', ['10'], ['M'],
    ['قواطع حمامات', 'مجفف أيدي', 'لوحات إرشادية', 'لوحة إرشادية', 'إكسسوارات الحمامات', 'خزائن ملابس معدنية', 'حامل مناشف'],
    ['signage', 'toilet accessories', 'toilet partitions', 'hand dryer', 'lockers', 'wayfinding']),
  T('furn', 'المطابخ والأثاث والتجهيزات', 'Kitchens, Furnishing & Equipment', 'architectural', ['11', '12'], ['N'],
    ['مطبخ', 'مطابخ', 'ستائر', 'طاولات', 'كراسي', 'أثاث', 'دواليب', 'خزائن مطبخ'],
    ['furnishing', 'furniture', 'wardrobe', 'kitchen', 'blinds', 'curtains', 'equipment', 'casework']),
  T('special', 'أعمال إنشائية خاصة', 'Special construction', 'architectural', ['13'], [],
    ['مسبح', 'مسابح', 'ساونا', 'غرفة تبريد', 'نافورة', 'غرف تبريد'],
    ['swimming pool', 'sauna', 'cold room', 'fountain', 'clean room', 'pre-engineered building']),
  T('lift', 'المصاعد والسلالم المتحركة', 'Lifts & Escalators', 'mechanical', ['14'], ['Q'],
    ['المصاعد', 'مصعد', 'مصاعد', 'سلم متحرك', 'مصعد بضائع', 'سلالم كهربائية'],
    ['lift', 'elevator', 'escalator', 'service lift', 'dumbwaiter', 'travelator']),
  T('fire', 'مكافحة الحريق', 'Fire fighting', 'mechanical', ['21'], ['R'],
    ['مكافحة الحريق', 'رشاشات', 'رشاشات حريق', 'حنفيات حريق', 'طفايات', 'صناديق حريق', 'مضخات حريق'],
    ['sprinkler', 'sprinklers', 'fire hydrant', 'deluge', 'fire fighting', 'firefighting', 'fire extinguisher', 'fire hose', 'fire pump', 'fm200'],
    ['إنذار حريق', 'fire door', 'باب حريق', 'fire rated', 'fire alarm']),
  T('plumb', 'السباكة والصرف', 'Plumbing & Drainage', 'mechanical', ['22'], ['R'],
    ['السباكة', 'سباكة', 'كرسي إفرنجي', 'كرسي عربي', 'مغسلة', 'خزانات مياه', 'خزان مياه', 'سخان', 'صرف صحي', 'تغذية مياه', 'مواسير', 'محابس', 'صفاية'],
    ['plumbing', 'wc', 'water closet', 'roof drain', 'floor drain', 'wash basin', 'water heater', 'drainage', 'sanitary', 'water supply', 'pipes', 'pipe', 'valve', 'valves', 'water tank'],
    ['تصريف الأمطار الخارجي']),
  T('hvac', 'التكييف والتهوية', 'Air conditioning & Ventilation', 'mechanical', ['23', '25'], ['R'],
    ['تكييف', 'تهوية', 'وحدة مناولة الهواء', 'مبردات', 'مكيفات', 'دكت', 'دكتات', 'مراوح شفط', 'تشيلر', 'مجاري هواء'],
    ['air conditioning', 'hvac', 'fcu', 'vrf', 'ahu', 'chiller', 'chillers', 'ductwork', 'duct', 'exhaust fan', 'ventilation', 'split unit']),
  T('elec', 'الأعمال الكهربائية', 'Electrical', 'electrical', ['26', '48'], ['S'],
    ['الإنارة', 'إنارة', 'كهرباء', 'مولدات', 'مولد', 'حوامل كابلات', 'لوحات توزيع', 'لوحة توزيع', 'مفاتيح', 'أفياش', 'كابلات', 'كابل', 'مجاري كابلات', 'تأريض', 'محولات', 'وحدات إنارة'],
    ['generator', 'downlight', 'busbar', 'lighting', 'luminaire', 'switchgear', 'distribution board', 'cable tray', 'cable', 'cables', 'wiring', 'conduit', 'earthing', 'transformer', 'socket', 'trunking', 'raceways', 'electrical'],
    ['level switch', 'float switch']),
  T('elv', 'التيار الخفيف', 'Low current', 'electrical', ['27', '28'], ['S'],
    ['إنذار حريق', 'كاميرات مراقبة', 'تيار خفيف', 'شبكة بيانات', 'نظام صوتي', 'انتركم', 'التحكم في الدخول', 'كاشف دخان'],
    ['cctv', 'data cable', 'smoke detector', 'fire alarm', 'access control', 'public address', 'intercom', 'structured cabling', 'scada', 'bms', 'bms controller', 'low current']),
  T('land', 'تنسيق الموقع والأعمال الخارجية', 'Landscaping & External works', 'site', ['32'], ['T'],
    ['تنسيق الموقع', 'رصف', 'إنترلوك', 'انترلوك', 'نخيل', 'أشجار', 'زراعة', 'ري', 'أرصفة', 'بردورات', 'عشب صناعي', 'أسفلت'],
    ['landscaping', 'paving', 'artificial turf', 'irrigation', 'planting', 'kerb', 'curb', 'asphalt', 'interlock', 'trees']),
  T('infra', 'البنية التحتية والمرافق', 'Infrastructure & Utilities', 'site', ['33', '34', '35'], ['T'],
    ['تصريف الأمطار', 'بيارة', 'محطة رفع', 'شبكة صرف خارجية', 'غرف تفتيش', 'خطوط مياه رئيسية', 'بالوعات'],
    ['soakaway', 'culvert', 'manhole', 'storm drainage', 'septic tank', 'lift station', 'utilities', 'sewer']),
];

export interface TradeSettings {
  custom?: Trade[];
  off?: string[];
  names?: Record<string, string>;
}

/** Built-in trades, then the company's own, without those switched off. */
export function effectiveTrades(settings: TradeSettings = {}): Trade[] {
  const off = new Set(settings.off ?? []);
  const seen = new Set<string>();
  const out: Trade[] = [];
  for (const t of [...BUILTIN_TRADES, ...(settings.custom ?? [])]) {
    if (off.has(t.id) || seen.has(t.id)) continue;
    seen.add(t.id);
    out.push(t);
  }
  return out;
}

export function tradeName(trade: Trade, lang: 'ar' | 'en', names: Record<string, string> = {}): string {
  const own = Object.prototype.hasOwnProperty.call(names, trade.id) ? names[trade.id] : undefined;
  return own || (lang === 'en' ? trade.en : trade.ar);
}

const VALID_DIV = new Set<string>();
for (let d = 0; d <= 48; d++) {
  if (d <= 14 || (d >= 21 && d <= 28) || (d >= 31 && d <= 35) || d >= 40) VALID_DIV.add(String(d).padStart(2, '0'));
}

export function validDivision(digits: string): boolean {
  return VALID_DIV.has(digits.slice(0, 2));
}
