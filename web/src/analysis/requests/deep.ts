// The drawing census sent with a subset PDF: its page numbers become positions in the subset (from 1),
// so that the service reads them against the file it received. Pages outside the subset are left out.
import type { Census } from "../../takeoff/aiinputs";

export function censusInSubset(c: Census, subset: readonly number[]): Census {
  const at = new Map(subset.map((p, i) => [p, i + 1]));
  const kept = <T extends { page: number }>(list: readonly T[]): T[] =>
    list.filter((x) => at.has(x.page)).map((x) => ({ ...x, page: at.get(x.page)! }));
  const types = c.types
    .filter((t) => at.has(t.sample.page))
    .map((t) => {
      const perPage: Record<number, number> = {};
      for (const [p, n] of Object.entries(t.perPage)) if (at.has(Number(p))) perPage[at.get(Number(p))!] = n;
      return { ...t, perPage, sample: { ...t.sample, page: at.get(t.sample.page)! }, all: kept(t.all) };
    });
  const out: Census = { layered: c.layered, scale: c.scale, pages: kept(c.pages), types };
  if (c.rooms) out.rooms = kept(c.rooms).map((r) => ({ ...r, id: `${r.page}-${r.id.slice(r.id.indexOf("-") + 1)}` }));
  if (c.tags) out.tags = kept(c.tags);
  return out;
}
