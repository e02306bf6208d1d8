// Symbol families of CAD block and layer names, and whether a block fits the kind of item being counted.
export type Family =
  | "annotation" | "door" | "window" | "fixtures" | "drain" | "tank" | "spr" | "cab" | "alarm" | "ac" | "term" | "device"
  | "light" | "col" | "tree" | "shade" | "furn" | "equip" | "panel";

const R = (s: string) => new RegExp(s, "i");
const BLOCK_FAMILIES: [Family, RegExp][] = [
  ["annotation", R("north|arrow|\\btick|archtick|\\btag\\b|label|\\blevel|elev(ation)?[-_ ]?(mark|tag|head)|grid[-_ ]?(bubble|head)|bubble|sect(ion)?[-_ ]?(mark|head)|title[-_ ]?block|logo|scale[-_ ]?bar|\\bdim\\b|سهم الشمال|منسوب|ختم")],
  ["door", R("door|\\bdr\\b|باب|أبواب|ابواب")],
  ["window", R("window|\\bwin\\b|glaz|نافذة|نافذه|شباك|شبابيك")],
  ["fixtures", R("\\bwc\\b|toilet|basin|sink|lavatory|\\blav\\b|urinal|shower|bath|bidet|مغسلة|مرحاض|حوض|دش|كرسي")],
  ["drain", R("drain|gully|\\bfd\\b|floor[-_ ]?trap|\\bmh\\b|manhole|clean[-_ ]?out|\\bco\\b|غرفة تفتيش|صفاية|بالوعة")],
  ["tank", R("tank|خزان")],
  ["spr", R("sprink|\\bspr\\b|رشاش")],
  ["cab", R("\\bfhc\\b|\\bfe\\b|\\bfhr\\b|extinguish|hose[-_ ]?reel|cabinet|طفاية|صندوق حريق")],
  ["alarm", R("smoke|detector|alarm|horn|strobe|bell|\\bf[-_ ]?sd\\b|\\bf[-_ ]?hd\\b|\\bmcp\\b|\\bfa.\\b|كاشف|إنذار|انذار")],
  ["ac", R("\\bodu\\b|\\bidu\\b|\\bfcu\\b|\\bahu\\b|\\bpac\\b|\\bcdu\\b|split|مكيف|وحدة تكييف")],
  ["term", R("diffus|grille|register|louver|\\bsad\\b|\\brad\\b|مخرج هواء|مخارج هواء|فتحة هواء")],
  ["device", R("socket|outlet|recept|switch|\\bsw\\b|\\bss\\b|data|\\btel\\b|فيش|مفتاح|بريزة")],
  ["light", R("light|lamp|lum|downlight|spot|fixture[-_ ]?l|إنارة|انارة|اضاءة|إضاءة|سبوت|ثريا|كشاف")],
  ["col", R("column|\\bcol\\b|(^|[^a-z])c\\d{1,2}$|عمود|أعمدة|اعمدة")],
  ["tree", R("tree|palm|shrub|plant|شجرة|أشجار|اشجار|نخلة")],
  ["shade", R("shade|umbrella|pergola|مظلة|مظلات|برجولة")],
];
const LAYER_FAMILIES: [Family, RegExp][] = [
  ["annotation", R("\\b(anno|dims|text|tags|symb|grid|titl)\\b|نصوص|أبعاد|ابعاد")],
  ["door", R("door|أبواب|ابواب")],
  ["window", R("glaz|wind|\\bwin\\b|نوافذ|شبابيك")],
  ["spr", R("sprn|sprink|رشاش")],
  ["alarm", R("alrm|alarm|\\bfa\\b|إنذار|انذار")],
  ["fixtures", R("fixt|sanr|sanit|أجهزة صحية|صحي")],
  ["furn", R("furn|eqpm|أثاث|اثاث")],
  ["light", R("lite|lght|light|\\blum|إنارة|انارة")],
  ["device", R("powr|power|swch|switch|recp|فيش|مفاتيح")],
  ["equip", R("hvac|equ|mech|تكييف")],
  ["col", R("cols|column|أعمدة|اعمدة")],
  ["tree", R("plnt|plant|tree|زراعة|أشجار")],
];

// Layer names often join words with "-" or "_": both count as word breaks.
const words = (s: string) => s.replace(/[-_]/g, " ");

export function blockBaseName(block: string): string {
  const afterXref = String(block ?? "").split("|").pop() ?? "";
  return afterXref.replace(/\*[A-Za-z]?\d+$/, "").trim();
}

export function familyOf(block: string | null | undefined, layer?: string | null): Family | null {
  const b = blockBaseName(block ?? "");
  if (b) for (const [f, re] of BLOCK_FAMILIES) if (re.test(b) || re.test(words(b))) return f;
  const l = String(layer ?? "");
  if (l) for (const [f, re] of LAYER_FAMILIES) if (re.test(words(l))) return f;
  return null;
}

const EXPECTED = new Map<string, Family>([
  ["door", "door"], ["sgate", "door"], ["window", "window"], ["fix", "fixtures"], ["acc", "drain"], ["rmh", "drain"], ["tank", "tank"],
  ["furn", "furn"], ["sshade", "shade"], ["light", "light"], ["slight", "light"], ["rlight", "light"], ["device", "device"], ["lowc", "device"],
  ["alarm", "alarm"], ["equip", "ac"], ["term", "term"], ["spr", "spr"], ["cab", "cab"], ["panel", "panel"], ["col", "col"], ["stree", "tree"],
]);

export type Fit = "yes" | "no" | "unknown" | null;

export function fitOf(kind: string, block: string | null | undefined, layer?: string | null): { fit: Fit; fam: Family | null } {
  const want = EXPECTED.get(kind);
  const fam = familyOf(block, layer);
  if (!want || !fam) return { fit: null, fam };
  if (fam === want) return { fit: "yes", fam };
  if ((want === "fixtures" && fam === "drain") || (want === "drain" && fam === "fixtures")) {
    const byLayer = familyOf(null, layer);
    return { fit: byLayer === want ? "yes" : byLayer ? "no" : "unknown", fam };
  }
  return { fit: "no", fam };
}
