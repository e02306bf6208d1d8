// The sample company a new database starts with, and the four design-service
// items every database gets once.

import { pick } from "./language";
import {
  type CompanyDb,
  type Item,
  type Line,
  newId,
  nowIso,
  type Party,
  type Price,
  RATE_KEYS,
  type RateKey,
  type Rates,
  type Settings,
  today,
  zeroRates,
} from "./model";
import { DEFAULT_CITY_AR, DEFAULT_CITY_EN, SETTINGS_DEFAULTS } from "./repair";

export function defaultSettings(): Settings {
  return {
    companyName: pick("شركة المثال للمقاولات", "Example Contracting Co."),
    city: pick(DEFAULT_CITY_AR, DEFAULT_CITY_EN),
    ...SETTINGS_DEFAULTS,
  };
}

type Twin = readonly [ar: string, en: string];

interface SampleParty {
  kind: Party["kind"];
  name: Twin;
  contact: Twin;
  phone: string;
  divisions: string[];
}

const PARTIES: readonly SampleParty[] = [
  { kind: "client", name: ["مؤسسة الريادة العقارية", "Al Riyada Real Estate"], contact: ["م. خالد العتيبي", "Eng. Khalid Al-Otaibi"], phone: "0500000001", divisions: ["structural", "architectural", "finishes"] },
  { kind: "supplier", name: ["مصنع الخرسانة الجاهزة", "Ready-Mix Concrete Plant"], contact: ["أحمد سالم", "Ahmed Salem"], phone: "0500000002", divisions: ["structural"] },
  { kind: "supplier", name: ["مؤسسة الحديد والصلب", "Steel & Rebar Trading"], contact: ["فهد ناصر", "Fahad Nasser"], phone: "0500000003", divisions: ["structural"] },
  { kind: "supplier", name: ["معرض الدهانات الحديثة", "Modern Paints Showroom"], contact: ["سعيد علي", "Saeed Ali"], phone: "0500000004", divisions: ["finishes"] },
  { kind: "contractor", name: ["مقاول الحفر والردم", "Excavation Subcontractor"], contact: ["ماجد حسن", "Majed Hassan"], phone: "0500000005", divisions: ["structural"] },
  { kind: "contractor", name: ["مقاول المباني والبلوك", "Masonry Subcontractor"], contact: ["ياسر عمر", "Yasser Omar"], phone: "0500000006", divisions: ["architectural", "finishes"] },
  { kind: "contractor", name: ["مقاول الكهرباء", "Electrical Subcontractor"], contact: ["وليد محمود", "Waleed Mahmoud"], phone: "0500000007", divisions: ["electrical"] },
];

interface SampleItem {
  code: string;
  division: string;
  category: Twin;
  name: Twin;
  spec: Twin;
  unit: string;
  qty: number;
  rates: Partial<Rates>;
  party?: number; // index into PARTIES of the party that quoted the price
  ageDays: number;
}

const ITEMS: readonly SampleItem[] = [
  { code: "S-01", division: "structural", category: ["أعمال الحفر", "Earthworks"], name: ["حفر وردم للقواعد", "Excavation and backfill for footings"], spec: ["بالمعدات حتى عمق 2 م", "By machine, up to 2 m deep"], unit: "م³", qty: 380, rates: { subcontract: 28 }, party: 4, ageDays: 45 },
  { code: "S-02", division: "structural", category: ["الخرسانة", "Concrete"], name: ["خرسانة مسلحة للقواعد", "Reinforced concrete for footings"], spec: ["C30 مقاومة للكبريتات", "C30, sulphate resisting"], unit: "م³", qty: 95, rates: { materials: 290, labor: 85, equipment: 25 }, party: 1, ageDays: 30 },
  { code: "S-03", division: "structural", category: ["حديد التسليح", "Reinforcement"], name: ["حديد تسليح", "Reinforcement steel"], spec: ["درجة 60، توريد وقص وتركيب", "Grade 60, supply, cut and fix"], unit: "طن", qty: 14.5, rates: { materials: 2650, labor: 450 }, party: 2, ageDays: 60 },
  { code: "A-01", division: "architectural", category: ["المباني", "Masonry"], name: ["مباني بلوك خرساني", "Concrete block masonry"], spec: ["سماكة 20 سم", "20 cm thick"], unit: "م²", qty: 640, rates: { subcontract: 62 }, party: 5, ageDays: 90 },
  { code: "F-01", division: "finishes", category: ["اللياسة", "Plaster"], name: ["لياسة داخلية", "Internal plaster"], spec: ["أسمنتية بسماكة 2 سم", "Cement plaster, 2 cm"], unit: "م²", qty: 1450, rates: { materials: 9, labor: 18 }, ageDays: 120 },
  { code: "F-02", division: "finishes", category: ["الدهانات", "Painting"], name: ["دهان حوائط داخلي", "Internal wall paint"], spec: ["بلاستيك، ثلاثة أوجه", "Emulsion, three coats"], unit: "م²", qty: 1450, rates: { materials: 11, labor: 8 }, party: 3, ageDays: 10 },
  { code: "F-03", division: "finishes", category: ["الأرضيات", "Flooring"], name: ["أرضيات بورسلان", "Porcelain flooring"], spec: ["60×60 سم، درجة أولى", "60×60 cm, first grade"], unit: "م²", qty: 120, rates: { subcontract: 145 }, party: 5, ageDays: 200 },
  { code: "E-01", division: "electrical", category: ["التمديدات", "Wiring"], name: ["نقاط كهرباء", "Electrical points"], spec: ["إنارة وأفياش مع المواسير والأسلاك", "Lighting and sockets with conduits and wires"], unit: "نقطة", qty: 30, rates: { subcontract: 220 }, party: 6, ageDays: 150 },
];

function sourceOf(covers: RateKey, party: Party | undefined): string {
  if (!party) return "catalog";
  return covers === "subcontract" ? "contractor" : party.kind === "supplier" && covers === "materials" ? "supplier" : "catalog";
}

/** A new database: the sample company with one sample project. */
export function sampleCompany(): CompanyDb {
  const settings = defaultSettings();
  const createdAt = nowIso();
  const parties: Party[] = PARTIES.map((p) => ({
    id: newId(),
    createdAt,
    isSample: true,
    kind: p.kind,
    name: pick(...p.name),
    contactPerson: pick(...p.contact),
    phone: p.phone,
    email: "",
    city: settings.city,
    notes: "",
    divisions: [...p.divisions],
  }));
  const items: Item[] = [];
  const prices: Price[] = [];
  const lines: Line[] = [];
  for (const s of ITEMS) {
    const item: Item = {
      id: newId(),
      createdAt,
      isSample: true,
      code: s.code,
      division: s.division,
      category: pick(...s.category),
      name: pick(...s.name),
      spec: pick(...s.spec),
      unit: s.unit,
    };
    items.push(item);
    const rates = zeroRates();
    const rateSources: Partial<Record<RateKey, string>> = {};
    const party = s.party === undefined ? undefined : parties[s.party];
    for (const covers of RATE_KEYS) {
      const value = s.rates[covers];
      if (!value) continue;
      const source = sourceOf(covers, party);
      const price: Price = {
        id: newId(),
        isSample: true,
        itemId: item.id,
        source,
        covers,
        price: value,
        includesVat: false,
        date: today(-s.ageDays),
        city: settings.city,
        note: "",
      };
      if (party && source !== "catalog") price.partyId = party.id;
      prices.push(price);
      rates[covers] = value;
      rateSources[covers] = price.id;
    }
    lines.push({
      id: newId(),
      division: s.division,
      code: s.code,
      description: `${item.name} - ${item.spec}`,
      unit: s.unit,
      qty: s.qty,
      itemId: item.id,
      rates,
      rateSources,
    });
  }
  return {
    version: 1,
    settings,
    parties,
    items,
    prices,
    projects: [
      {
        id: newId(),
        createdAt,
        isSample: true,
        name: pick("مثال: فيلا دورين", "Sample: two-storey villa"),
        city: settings.city,
        notes: "",
        clientId: parties[0]!.id,
        status: "tender",
        builtUpArea: 420,
        overheadPct: null,
        contingencyPct: null,
        profitPct: null,
        lines,
        qtyStage: { status: "ready", version: 1, handedAt: createdAt },
      },
    ],
  };
}

interface DesignItem {
  code: string;
  category: Twin;
  name: Twin;
  unit: string;
  price: number;
}

const DESIGN_ITEMS: readonly DesignItem[] = [
  { code: "D-01", category: ["التصميم المعماري", "Architectural design"], name: ["تصميم معماري وإنشائي", "Architectural and structural design"], unit: "م²", price: 120 },
  { code: "D-02", category: ["المناظير ثلاثية الأبعاد", "3D perspectives"], name: ["منظور ثلاثي الأبعاد", "3D perspective"], unit: "عدد", price: 450 },
  { code: "D-03", category: ["المخططات التنفيذية", "Construction drawings"], name: ["مخططات ومقاطع وتفاصيل تنفيذية", "Plans, sections and construction details"], unit: "م²", price: 60 },
  { code: "D-04", category: ["الإشراف", "Supervision"], name: ["زيارة إشراف هندسي", "Site supervision visit"], unit: "زيارة", price: 500 },
];

/** The design-service items with one price each, for the given city, dated today. */
export function designItems(city: string): { items: Item[]; prices: Price[] } {
  const createdAt = nowIso();
  const items: Item[] = [];
  const prices: Price[] = [];
  for (const d of DESIGN_ITEMS) {
    const item: Item = { id: newId(), createdAt, code: d.code, division: "design", category: pick(...d.category), name: pick(...d.name), spec: "", unit: d.unit };
    items.push(item);
    // Design fees are the designer's own work, which the design division carries as labour.
    prices.push({ id: newId(), itemId: item.id, source: "catalog", covers: "labor", price: d.price, includesVat: false, date: today(), city, note: "" });
  }
  return { items, prices };
}
