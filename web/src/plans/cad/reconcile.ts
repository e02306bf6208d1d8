// Cleaning plan facts with the scanner's extras: a structural or services drawing has no architectural doors.
import type { DxfExtras } from "./scan";
import type { PlanFacts, Room } from "./facts";
import { CODED_LABEL, TITLE_TALK } from "./words";

const NOT_COUNTED_LAYER = /text|dim|hatch|axis|grid|title|border|frame|defpoints|furn|detail|نص|أبعاد|ابعاد|تهشير|محاور|أثاث/i;
const COLOUR_OR_NUMBER = /^(\d+|red|green|blue|yellow|cyan|magenta|white|black|gr[ae]y|color\s*\d*|colour\s*\d*)$/i;
const ARCH_LAYER = /door|window|fixt|furn|stair|title|logo|tile|باب|أبواب|شباك|نوافذ|أثاث|درج|بلاط/i;
export const STRUCTURAL = /column|beam|foot|found|reinf|rebar|slab|\brib|^s-|struct|عمود|أعمدة|كمر|جسور|قواعد|أساس|تسليح|بلاطة|أعصاب|إنشائ|انشائ/i;
export const SERVICES = /^(m|e|p|fp|me|mep|hvac)-|hvac|duct|pipe|plumb|drain|sanit|sewer|water|elec|light|power|socket|cable|fire|sprink|mech|تكييف|كهرباء|صحي|صرف|مياه|إنارة|حريق/i;
const SERVICES_CODE = /^(FCU|AHU|VAV|DB|SMDB|MDB|FD|GD|WC|FD|CO|MH|IC|SP|SD|DP|ELB|LP|PP|FHC|FE|SPK|FA)[-_ .]?\d*/i;
const SANITARY = /wc|toilet|basin|sink|lavat|urinal|shower|bidet|مغسل|مرحاض|حوض|دش/i;
const CAPACITY_TEXT = /\d+(?:\.\d+)?\s*(?:TR|HP|CFM|KW|BTU|GPM|L\/S|LPS)\b/i;

export type Trade = "structural" | "services" | null;

export function drawingTrade(extras: DxfExtras): Trade {
  const layers = (extras.layers ?? []).filter(
    (l) => !NOT_COUNTED_LAYER.test(l.name) && !COLOUR_OR_NUMBER.test(l.name.trim()) && (!ARCH_LAYER.test(l.name) || STRUCTURAL.test(l.name)),
  );
  const all = layers.reduce((a, l) => a + l.count, 0);
  const structural = layers.filter((l) => STRUCTURAL.test(l.name)).reduce((a, l) => a + l.count, 0);
  if (all > 0 && structural / all > 0.4) return "structural";
  if (extras.ducts?.length) return "services";
  const items = [
    ...(extras.blocks ?? []).map((b) => ({ layer: b.layer ?? "", name: b.name, count: b.count })),
    ...(extras.shapes ?? []).map((s) => ({ layer: s.layer, name: "", count: s.count })),
    ...(extras.labels ?? []).map((l) => ({ layer: l.layer, name: l.name, count: l.count })),
  ].filter((i) => !ARCH_LAYER.test(i.layer));
  const total = items.reduce((a, i) => a + i.count, 0);
  const services = items.filter((i) => SERVICES.test(i.layer) || SERVICES_CODE.test(i.name)).reduce((a, i) => a + i.count, 0);
  return total >= 10 && services > total / 2 ? "services" : null;
}

const nameDrops = (raw: string) => {
  const name = raw.trim();
  return /^[A-Z]{1,2}\d{1,2}$/.test(name) || CAPACITY_TEXT.test(name) || TITLE_TALK.test(name) || CODED_LABEL.test(name);
};

// Room names repeat across a large drawing: `names` keeps each name's verdict.
function dropRoom(r: Room, areaCount: Map<number, number>, names: Map<string, boolean>): boolean {
  let byName = names.get(r.name);
  if (byName === undefined) names.set(r.name, (byName = nameDrops(r.name)));
  return byName || r.area < 0.5 || r.area > 600 || (areaCount.get(r.area) ?? 0) >= 3;
}

export function reconcilePlan<F extends PlanFacts>(facts: F, extras: DxfExtras): { facts: F; dropped: string[]; trade: Trade } {
  const f = { ...facts } as Record<string, unknown> & PlanFacts;
  const trade = drawingTrade(extras);
  const dropped: string[] = [];
  const areaCount = new Map<number, number>();
  for (const r of facts.rooms ?? []) areaCount.set(r.area, (areaCount.get(r.area) ?? 0) + 1);
  // IFC rooms are the model's spaces with stored areas, not polygons guessed from a drawing: the drawing rules keep off them.
  const drawing = facts.kind === "dxf";
  const names = new Map<string, boolean>();
  f.rooms = (facts.rooms ?? []).filter((r) => {
    const drop = drawing && (trade === "structural" || dropRoom(r, areaCount, names));
    if (drop) dropped.push(r.name);
    return !drop;
  });
  if (trade) {
    f.doors = 0;
    f.windows = 0;
    for (const k of ["doorTags", "windowTags", "doorNames", "windowNames"]) if (k in f) f[k] = {};
    if (trade === "structural") {
      delete f.ducts;
      delete f.pipes;
    } else delete f.structTags;
    const wrong = (layer: string, name: string) =>
      trade === "structural"
        ? ARCH_LAYER.test(layer) || SERVICES.test(layer) || SANITARY.test(name) || SERVICES_CODE.test(name)
        : /door|window|furn|plant|tree|title|باب|شباك|أثاث|نبات|شجر/i.test(layer + " " + name) || STRUCTURAL.test(layer) ||
          (SANITARY.test(name) && !/plumb|sanit|drain|صحي/i.test(layer));
    for (const k of ["shapes", "labels", "blocks"]) {
      const list = f[k] as { layer?: string; name?: string }[] | undefined;
      if (Array.isArray(list)) f[k] = list.filter((i) => !wrong(i.layer ?? "", i.name ?? ""));
    }
  } else {
    delete f.structTags;
  }
  return { facts: f as unknown as F, dropped, trade };
}
