// IFC room names the analysis service sees: a kind word and a number, mapped back to the real names afterwards.
import type { PlanFacts, Room } from "../cad/facts";

const KINDS: [string, RegExp][] = [
  ["bath", /bath|bad|shower|dusche|wc|toilet|lavator|restroom|tualett|sanit|حمام|دورة مياه|مرحاض|مغاسل/i],
  ["kitchen", /kitchen|küche|kueche|köök|pantry|kitchenette|مطبخ|بوفيه/i],
  ["parking", /parking|garage|carport|stellplatz|موقف|مواقف|كراج|جراج/i],
  ["courtyard", /court|yard|patio|hof|فناء|حوش/i],
  ["garden", /garden|garten|landscap|حديقة/i],
  ["balcony", /balcon|loggia|terrace|terrass|veranda|شرفة|بلكون|تراس/i],
  ["meeting", /meeting|conference|besprech|konferenz|اجتماع/i],
  ["office", /office|büro|buero|bureau|oficina|kontor|workplace|مكتب/i],
  ["corridor", /corridor|koridor|flur|hallway|gang|passage|circulation|ممر|ردهة/i],
  ["lobby", /lobby|foyer|entrance|entry|diele|vestibul|reception|waiting|مدخل|بهو|استقبال|انتظار/i],
  ["stair", /stair|treppe|درج|سلالم/i],
  ["lift", /lift|elevator|aufzug|مصعد/i],
  ["bedroom", /bedroom|bed|schlaf|sleep|نوم/i],
  ["living", /living|wohn|lounge|salon|majlis|family|صالة|معيشة|مجلس/i],
  ["dining", /dining|essen|طعام/i],
  ["storage", /storage|store|lager|abstell|closet|cupboard|archive|مخزن|مستودع|أرشيف|ارشيف/i],
  ["technical", /technical|tech|mechanical|electrical|plant|server|hvac|shaft|riser|janitor|cleaning|heizung|كهرباء|ميكانيك|تقنية|شفت/i],
  ["laundry", /laundry|wasch|غسيل/i],
  ["utility", /utility/i],
  ["classroom", /class|lecture|seminar|فصل|قاعة/i],
  ["clinic", /exam|treatment|clinic|pharm|lab|patient|عيادة|فحص|صيدلية|مختبر/i],
];

export const roomKind = (name: string) => KINDS.find(([, re]) => re.test(name))?.[0] ?? "room";

function split(name: string): { base: string; storey?: string } {
  const m = /^(.*?)\s*\(([^()]*)\)\s*$/.exec(name);
  return m ? { base: m[1], storey: m[2] } : { base: name };
}

export function neutralName(name: string, index: number): string {
  const { base, storey } = split(name);
  return `${roomKind(base)} ${index + 1}` + (storey ? ` (${storey})` : "");
}

const HEIGHT_TEXT = /c\.\s*h|clear height|ceiling height|ارتفاع|Ø|⌀|%%c/i;

type Named = { name: string };
const renameList = <T extends Named>(list: T[] | undefined) => list?.map((s, i) => ({ ...s, name: neutralName(s.name, i) }));
const renameNames = (g: { names?: string[] } | undefined) => (g?.names ? { ...g, names: g.names.map((n, i) => neutralName(n, i)) } : g);

export function neutralNames<F extends PlanFacts>(facts: F, extras: Record<string, unknown>): { facts: F; extras: Record<string, unknown> } {
  const f = { ...facts, rooms: facts.rooms.map((r, i) => ({ ...r, name: neutralName(r.name, i) })) };
  const x: Record<string, unknown> = { ...extras };
  if (Array.isArray(x.texts)) x.texts = (x.texts as string[]).filter((t) => HEIGHT_TEXT.test(t));
  if (Array.isArray(f.texts)) (f as Record<string, unknown>).texts = (f.texts as string[]).filter((t) => HEIGHT_TEXT.test(t));
  const q = x.ifc as Record<string, unknown> | undefined;
  if (q) {
    const nq: Record<string, unknown> = { ...q };
    nq.spaces = renameList(q.spaces as Named[] | undefined);
    for (const k of ["zones", "zoneDoubt", "defaultRooms", "spacesNoArea", "voidSpaces"]) if (q[k]) nq[k] = renameNames(q[k] as { names?: string[] });
    x.ifc = nq;
  }
  return { facts: f, extras: x };
}

export interface Proposal { key: string; description: string; basis?: string; qty?: number; unit?: string; code?: string; confidence?: number; [more: string]: unknown }

const roomIndex = (key: string) => {
  const m = /^room(\d+)-/.exec(key);
  return m ? Number(m[1]) : null;
};

// Proposals keyed "room<N>-…" get room N's real name back in their description and basis.
export function namesBack(proposals: Proposal[], neutral: Room[], real: Room[]): Proposal[] {
  return proposals.map((p) => {
    const n = roomIndex(p.key);
    if (n === null || !neutral[n - 1] || !real[n - 1]) return p;
    const from = neutral[n - 1].name, to = real[n - 1].name;
    const swap = (s: string | undefined) => (s === undefined ? s : s.split(from).join(to));
    const out: Proposal = { ...p, description: swap(p.description) ?? "" };
    if (p.basis !== undefined) out.basis = swap(p.basis);
    return out;
  });
}
