// Lining up the readings of several models item by item: one kept item per piece of work, each saying
// whether the models agreed on its quantity, differed, or only one saw it.
import { sumTrust, type AnalysisResult, type ResultItem, type RoomMeasures } from "../model/manifest";
import { sameWork } from "./score";

// Provider-name fragments, most trusted first.
export const PREFERENCE = ["openai", "anthropic"] as const;
export const UNNAMED_MODEL = "نموذج";
export const TOLERANCE = 0.05;
export const MATCH_MIN = 0.45;

export const ONE_MODEL = "ذكره نموذج واحد فقط.";
export const QTY_FROM_ONE = "كميته من نموذج واحد فقط.";
export const AGREED_LEAD = "اتفقت النماذج على الكمية:";
export const MORE_ACCURATE = "من النموذج الأدق، وقال غيره";

export interface Vote { providers: string[]; agreed: number; close: number; differed: number; single: number }
export interface RoomMerge extends RoomMeasures { disagree?: string[]; alt?: Record<string, [number, number]> }

export function providerRank(name: string): number {
  const n = name.toLowerCase();
  const at = PREFERENCE.findIndex((f) => n.includes(f));
  return at < 0 ? PREFERENCE.length : at;
}

const q2 = (x: number) => String(Math.round(x * 100) / 100);
export const agree = (a: number, b: number) => Math.abs(a - b) / Math.max(a, b) <= TOLERANCE;
const lead = (text: string, before: string) => (text ? `${before} ${text}` : before);

const ROOM_MEASURES = ["area", "perimeter", "height", "door_widths", "openings_area"] as const;

export function mergeRooms(a: RoomMerge | undefined, b: RoomMerge | undefined): RoomMerge | undefined {
  if (!a) return b;
  if (!b) return a;
  const out: RoomMerge = { ...a, disagree: [...(a.disagree ?? [])], alt: { ...(a.alt ?? {}) } };
  const pages = [...new Set([...(a.pages ?? []), ...(b.pages ?? [])])];
  if (pages.length) out.pages = pages;
  for (const k of ROOM_MEASURES) {
    const x = a[k], y = b[k];
    if (x === undefined && y !== undefined) out[k] = y;
    else if (x !== undefined && y !== undefined && Math.abs(x - y) / Math.max(x, y) > TOLERANCE) {
      if (!out.disagree!.includes(k)) out.disagree!.push(k);
      out.alt![k] = [x, y];
    }
  }
  if (out.disagree!.length === 0) {
    delete out.disagree;
    delete out.alt;
  }
  return out;
}

interface Member { item: ResultItem; model: number }

// Greedy matching of one model's items to the groups formed so far.
function group(results: readonly AnalysisResult[]): Member[][] {
  const groups: Member[][] = [];
  results.forEach((r, model) => {
    const open = groups.map((g, i) => [g, i] as const).filter(([g]) => !g.some((m) => m.model === model));
    const pairs: { item: number; group: number; score: number }[] = [];
    r.items.forEach((item, i) => {
      for (const [g, gi] of open) {
        const s = sameWork(g[0]!.item, item);
        if (s >= MATCH_MIN) pairs.push({ item: i, group: gi, score: s });
      }
    });
    pairs.sort((x, y) => y.score - x.score);
    const usedItems = new Set<number>(), usedGroups = new Set<number>();
    for (const p of pairs) {
      if (usedItems.has(p.item) || usedGroups.has(p.group)) continue;
      usedItems.add(p.item);
      usedGroups.add(p.group);
      groups[p.group]!.push({ item: r.items[p.item]!, model });
    }
    r.items.forEach((item, i) => {
      if (!usedItems.has(i)) groups.push([{ item, model }]);
    });
  });
  return groups;
}

export function modelNames(results: readonly AnalysisResult[]): string[] {
  return results.map((r, i) => r.provider || `${UNNAMED_MODEL} ${i + 1}`);
}

export function inProviderOrder(results: readonly AnalysisResult[]): AnalysisResult[] {
  return results.map((r, i) => [r, i] as const).sort((a, b) => providerRank(a[0].provider) - providerRank(b[0].provider) || a[1] - b[1]).map(([r]) => r);
}

export function mergeResults(input: readonly AnalysisResult[]): AnalysisResult {
  if (input.length < 2) return input[0]!;
  const results = inProviderOrder(input);
  const names = modelNames(results);
  const vote: Vote = { providers: names, agreed: 0, close: 0, differed: 0, single: 0 };
  const items: ResultItem[] = [];
  for (const g of group(results)) {
    // Members keep model order, so the first is from the most trusted model that has it.
    g.sort((a, b) => a.model - b.model);
    const m = g[0]!;
    const withQty = g.filter((x) => x.item.proposed.qty !== null && x.item.proposed.qty > 0);
    const basis = { ...m.item.basis };
    if (g.length === 1) {
      vote.single++;
      basis.confidence = Math.min(m.item.basis.confidence ?? 0.5, 0.5);
      basis.text = lead(basis.text, ONE_MODEL);
    } else if (withQty.length === 0) {
      vote.agreed++;
      basis.confidence = 0.6;
    } else if (withQty.length === 1) {
      vote.close++;
      basis.confidence = 0.6;
      basis.text = lead(basis.text, QTY_FROM_ONE);
    } else {
      const first = withQty[0]!.item.proposed.qty!;
      const others = withQty.slice(1).map((x) => x.item.proposed.qty!);
      if (others.every((q) => agree(first, q))) {
        vote.agreed++;
        basis.confidence = 0.95;
        basis.confirmed = true;
        basis.text = lead(basis.text, `${AGREED_LEAD} ${withQty.map((x) => q2(x.item.proposed.qty!)).join("، ")}.`);
      } else {
        vote.differed++;
        basis.confidence = 0.4;
        basis.review = true;
        const off = others.filter((q) => !agree(first, q));
        const pct = Math.round(Math.max(...off.map((q) => Math.abs(first - q) / Math.max(first, q))) * 100);
        basis.text = lead(basis.text, `${q2(first)} ${MORE_ACCURATE} ${off.map(q2).join(" و")} (فرق ${pct}٪).`);
      }
    }
    basis.sources = [...new Set(g.map((x) => names[x.model]!))];
    const specs = g.map((x) => x.item.proposed.spec).filter(Boolean);
    const proposed = {
      ...m.item.proposed,
      qty: withQty.length ? withQty[0]!.item.proposed.qty : m.item.proposed.qty,
      spec: m.item.proposed.spec || specs.reduce((a, s) => (s.length > a.length ? s : a), ""),
    };
    const market = g.find((x) => x.item.proposed.market)?.item.proposed.market;
    if (market) proposed.market = market;
    const key = m.model > 0 ? `v${m.model + 1}-${m.item.key}` : m.item.key;
    items.push({ ...m.item, key, proposed, basis });
  }
  const first = results[0]!;
  const trades: AnalysisResult["trades"] = [];
  for (const r of results) for (const t of r.trades) if (!trades.some((x) => x.id === t.id)) trades.push(t);
  const merged: AnalysisResult = {
    ...first,
    items,
    trades,
    provider: names.join(" + "),
    zone_name: results.find((r) => r.zone_name)?.zone_name ?? "",
    vote: { ...vote },
    sheets: first.sheets,
  };
  const room = results.reduce<RoomMerge | undefined>((acc, r) => mergeRooms(acc, r.room), undefined);
  if (room) merged.room = room;
  else delete merged.room;
  const trust = sumTrust(results.map((r) => r.trust));
  if (trust) merged.trust = trust;
  return merged;
}
