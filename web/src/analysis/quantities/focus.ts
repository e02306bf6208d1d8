// The user's free-text instruction of which rooms to take off ("only the bedrooms except the maid's").

const EXCEPT = /(?:^|\s)(ما\s?عدا|ماعدا|عدا|الا|إلا|باستثناء|بدون|غير|except|excluding|without|but not)(?=\s|$)/i;

export function normaliseFocus(text: string): string {
  const t = text
    .toLowerCase()
    .replace(/[\u064B-\u065F\u0670\u0640]/g, "")
    .replace(/[أإآ]/g, "ا")
    .replace(/ة/g, "ه")
    .replace(/ى/g, "ي")
    .replace(/[^\p{L}\p{N}]+/gu, " ");
  return t
    .split(" ")
    .filter(Boolean)
    .map((w) => {
      for (const p of ["وال", "بال", "لل"]) if (w.length > 5 && w.startsWith(p)) return w.slice(p.length);
      if (w.length > 4 && w.startsWith("ال")) return w.slice(2);
      return w;
    })
    .join(" ");
}

// Room kinds with their terms (normalised Arabic, English).
export const ROOM_KINDS: readonly { id: string; ar: readonly string[]; en: readonly string[] }[] = [
  { id: "bedroom", ar: ["نوم"], en: ["bedroom", "bed", "br"] },
  { id: "bathroom", ar: ["حمام", "دوره مياه", "دورات مياه", "مغاسل"], en: ["bathroom", "bath", "wc", "toilet"] },
  { id: "kitchen", ar: ["مطبخ", "مطابخ"], en: ["kitchen", "pantry"] },
  { id: "dining", ar: ["سفره", "طعام"], en: ["dining"] },
  { id: "living", ar: ["معيشه", "صاله", "جلوس"], en: ["living", "family", "lounge"] },
  { id: "majlis", ar: ["مجلس", "مجالس", "ضيوف"], en: ["majlis", "guest"] },
  { id: "corridor", ar: ["ممر", "ممرات", "موزع"], en: ["corridor", "hall", "lobby"] },
  { id: "stairs", ar: ["درج", "سلم", "سلالم"], en: ["stair", "stairs"] },
  { id: "store", ar: ["مخزن", "مخازن", "مستودع"], en: ["store", "storage"] },
  { id: "laundry", ar: ["غسيل", "مغسله"], en: ["laundry"] },
  { id: "maid", ar: ["خادمه", "شغاله"], en: ["maid"] },
  { id: "driver", ar: ["سائق", "سواق"], en: ["driver"] },
  { id: "balcony", ar: ["شرفه", "شرفات", "بلكونه", "بلكونات"], en: ["balcony", "terrace"] },
  { id: "dressing", ar: ["ملابس", "دريسنج"], en: ["dressing", "closet"] },
  { id: "garage", ar: ["كراج", "جراج", "موقف"], en: ["garage", "parking"] },
  { id: "prayer", ar: ["صلاه", "مصلي"], en: ["prayer"] },
  { id: "office", ar: ["مكتب", "مكاتب"], en: ["office", "study"] },
];

const FILLER = new Set(["احصر", "حصر", "بس", "فقط", "كل", "جميع", "غرف", "غرفه", "only", "rooms", "room", "all", "the", "and", "و"].map(normaliseFocus));
const ALL_TERMS = new Set(ROOM_KINDS.flatMap((k) => [...k.ar, ...k.en]).map(normaliseFocus));

function termHits(words: readonly string[], text: string, term: string, arabic: boolean): boolean {
  if (arabic) {
    // An Arabic term matches at the start of a word (or of a run of words for a two-word term).
    return text.split(" ").some((_, i, ws) => ws.slice(i).join(" ").startsWith(term));
  }
  return words.some((w) => w === term || (term.length >= 4 && w.includes(term)));
}

export function kindsOf(text: string): Set<string> {
  const t = normaliseFocus(text);
  const words = t.split(" ").filter(Boolean);
  const out = new Set<string>();
  for (const k of ROOM_KINDS) {
    if (k.ar.some((a) => termHits(words, t, normaliseFocus(a), true)) || k.en.some((e) => termHits(words, t, e, false))) out.add(k.id);
  }
  return out;
}

interface Part { kinds: Set<string>; free: string[] }
function partOf(text: string): Part {
  const words = normaliseFocus(text).split(" ").filter(Boolean);
  return { kinds: kindsOf(text), free: words.filter((w) => w.length >= 3 && !FILLER.has(w) && !ALL_TERMS.has(w) && !/^\d+$/.test(w)) };
}
const names = (p: Part) => p.kinds.size > 0 || p.free.length > 0;

function hit(p: Part, room: string): boolean {
  const kinds = kindsOf(room);
  if ([...p.kinds].some((k) => kinds.has(k))) return true;
  const r = normaliseFocus(room);
  return p.free.some((w) => r.includes(w));
}

export interface FocusChoice<R> { rooms: R[]; understood: boolean }

// A part counts as naming something when it names a room kind, or words that some room holds; free words
// that hit no room (a typo, a colour) keep every room rather than none, and the instruction reads as not
// understood.
export function focusRooms<R>(instruction: string, rooms: readonly R[], nameOf: (r: R) => string): FocusChoice<R> {
  const text = instruction.trim();
  if (!text) return { rooms: [...rooms], understood: true };
  const m = EXCEPT.exec(text);
  const inc = partOf(m ? text.slice(0, m.index) : text);
  const exc = m ? partOf(text.slice(m.index + m[0].length)) : { kinds: new Set<string>(), free: [] };
  const recognised = (p: Part) => p.kinds.size > 0 || rooms.some((r) => hit(p, nameOf(r)));
  const incOn = recognised(inc), excOn = recognised(exc);
  const kept = rooms.filter((r) => (!incOn || hit(inc, nameOf(r))) && !(excOn && hit(exc, nameOf(r))));
  return { rooms: kept, understood: incOn || !names(inc) };
}
