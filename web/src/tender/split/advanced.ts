// Advanced mode: the items table with its filters and bulk changes of packages and scope. Each change
// answers a new tender, so the screen's undo takes it back.
import type { Coverage, Package, Part } from "../coverage";
import { addPackage, newPackageId, nextCode, setNature } from "../packages";
import type { TenderDoc } from "../store";
import { assignedOf, setRowTrade } from "./model";
import { needsUser, rowStatus } from "./review";

export const ADV_PREFIX = "brs-tender-adv:";

const field = (a: Record<string, unknown> | null | undefined, name: string): unknown => (a && typeof a === "object" ? a[name] : undefined);
const idOf = (v: unknown) => (typeof v === "string" || typeof v === "number" ? String(v) : "");

/** "brs-tender-adv:" + the account's id (or "local") + ":" + its company's id. */
export function advancedKey(account: Record<string, unknown> | null | undefined): string {
  const user = field(account, "user") as Record<string, unknown> | undefined;
  const company = field(account, "company") as Record<string, unknown> | undefined;
  const id = idOf(field(user, "id")) || idOf(field(account, "id")) || "local";
  return `${ADV_PREFIX}${id}:${idOf(field(company, "id"))}`;
}

export const usesAdvanced = (doc: TenderDoc) => (doc.pk?.list.length ?? 0) > 0;

export type ItemFilter = "review" | "unassigned" | "conflict" | "likely" | "uncovered";
export const FILTER_LABEL: Record<ItemFilter, string> = {
  review: "للمراجعة", unassigned: "غير المسند فقط", conflict: "فيها تعارض", likely: "مرجّح", uncovered: "غير مغطّى",
};

export function filterItems(doc: TenderDoc, ids: readonly string[], filter: ItemFilter | null, cov: Pick<Coverage, "uncovered">): string[] {
  if (!filter) return [...ids];
  const uncovered = new Set([...cov.uncovered.s, ...cov.uncovered.i]);
  return ids.filter((id) => {
    const s = rowStatus(assignedOf(doc, id), doc.ok, id);
    switch (filter) {
      case "review": return needsUser(s);
      case "unassigned": return s === "none";
      case "conflict": return s === "conflict";
      case "likely": return s === "likely";
      case "uncovered": return uncovered.has(id);
    }
  });
}

type Doc = TenderDoc & Parameters<typeof setNature>[0];

export function assignSelected(doc: TenderDoc, ids: readonly string[], trade: string | null): TenderDoc {
  return setRowTrade(doc, ids, trade);
}

/** A scope for the rows, or null to set them back to automatic. */
export function natureSelected(doc: TenderDoc, ids: readonly string[], nature: "s" | "i" | "si" | null): TenderDoc {
  let out = doc as Doc;
  for (const id of ids) out = setNature(out, { row: id }, nature);
  return out;
}

export function addSelected(doc: TenderDoc, ids: readonly string[], pkg: string, part?: Part): TenderDoc {
  let out = doc as Doc;
  for (const id of ids) out = addPackage(out, { row: id }, pkg, part);
  return out;
}

/** Packages and scope back to automatic for the rows. */
export function resetSelected(doc: TenderDoc, ids: readonly string[]): TenderDoc {
  const packUser = Object.assign(Object.create(null), doc.packUser ?? {}) as NonNullable<TenderDoc["packUser"]>;
  for (const id of ids) delete packUser[id];
  return { ...doc, packUser };
}

/** A new package holding the rows, named by the user, taking them whole. */
export function packageFromSelected(doc: TenderDoc, ids: readonly string[], name: string, random?: () => number): { doc: TenderDoc; id: string } {
  const list = (doc.pk?.list ?? []) as unknown as Package[];
  const p: Package = { id: newPackageId(list, random), code: nextCode(list), name: name.trim() || nextCode(list), scope: "si", trades: [] };
  const withList = { ...doc, pk: { list: [...list, p] as never, fallback: doc.pk?.fallback ?? true } };
  return { doc: addSelected(withList, ids, p.id), id: p.id };
}
