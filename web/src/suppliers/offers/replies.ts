// Bringing read replies into the tender: whose reply it is, what it replaces, and removing a
// contractor's offers. The reply file itself is never changed.
import { normalise } from "../../data/text";
import type { TenderDoc } from "../../tender/store";
import { offersFromReply, packagesTouched, type ReplyResult } from "../rfq/reply";
import { splitKey, tradesOf } from "../rfq/tenderView";
import { tradePackage } from "../../tender/coverage";

export interface PartyLike {
  id: string;
  name: string;
  kind: string;
}

export const MSG_REPLACES = "لـ«{v}» عرض محفوظ على {n} بنداً من هذه الحرفة. يحل الرد الجديد محله.";
export const MSG_DELETE = "تُحذف عروض «{v}» المحفوظة في هذه المناقصة. ملف الرد نفسه لا يتغيّر.";
export const MSG_NEED_PKG = "لم نعرف الحزمة من رأس الملف، وبعض بنوده في أكثر من حزمة. لا يُحفظ حتى تختار.";
export const MSG_OTHER_TRADE = "في الرد {n} سطراً لبنود ليست من حرفة هذا الرد ({v}). لا تُحفظ إلا إن وافقت، فيُضاف المقاول إلى حرفتها.";
export const MSG_UNSAVED = "لم تحفظ {n} رداً مستورداً. أغلق وتتركها؟";
export const LIST_SHOWN = 30;

const key = (s: string) => normalise(s).replace(/\s+/g, "");
const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

/** The reply's contractor: equal name, else the only containing or contained one, else the package's only contractor. */
export function replyParty(res: Pick<ReplyResult, "party" | "pkg" | "trade">, parties: readonly PartyLike[], doc: TenderDoc): string | null {
  const list = parties.filter((p) => p.kind === "supplier" || p.kind === "contractor");
  const k = key(res.party);
  if (k !== "") {
    const same = list.filter((p) => key(p.name) === k);
    if (same.length >= 1) return same[0].id;
    const near = list.filter((p) => {
      const pk = key(p.name);
      return pk !== "" && (pk.includes(k) || k.includes(pk));
    });
    return near.length === 1 ? near[0].id : null;
  }
  const pkg = res.pkg ?? (res.trade ? tradePackage(res.trade) : null);
  const of = pkg && own(doc.parties, pkg) ? doc.parties[pkg] : [];
  return of.length === 1 ? of[0] : null;
}

/** A new contractor from the reply's name, in the trade's division. */
export function contractorFromReply(res: Pick<ReplyResult, "party" | "trade">, doc: TenderDoc, base: PartyLike & Record<string, unknown>): PartyLike & Record<string, unknown> {
  const trade = res.trade ? tradesOf(doc).find((t) => t.id === res.trade) : undefined;
  return { ...base, kind: "contractor", name: res.party.trim(), divisions: trade?.div ? [trade.div] : [] };
}

/** How many of the party's stored offers the reply would replace (on the packages it touches). */
export function replacedCount(doc: TenderDoc, partyId: string, pkgs: readonly string[]): number {
  const mine = own(doc.offers, partyId) ? doc.offers[partyId] : {};
  const set = new Set(pkgs);
  return Object.keys(mine).filter((k) => set.has(splitKey(k).pkg)).length;
}

export interface SaveReplyOptions {
  partyId: string;
  at: string;
  includeOther: boolean;
  otherPkg?: ReadonlyMap<string, string>;
}

/** The tender with the reply's offers: the party's offers on the touched packages replaced, the party added to them. */
export function saveReply(doc: TenderDoc, res: ReplyResult, o: SaveReplyOptions): { doc: TenderDoc; saved: number; replaced: number } {
  const offers = offersFromReply(res, doc, o.at, o.includeOther, o.otherPkg);
  const pkgs = packagesTouched(res, offers);
  const before = own(doc.offers, o.partyId) ? doc.offers[o.partyId] : {};
  const set = new Set(pkgs);
  const kept = Object.create(null) as Record<string, Record<string, unknown>>;
  let replaced = 0;
  for (const k of Object.keys(before)) {
    if (set.has(splitKey(k).pkg)) replaced++;
    else kept[k] = before[k];
  }
  for (const [k, v] of Object.entries(offers)) kept[k] = v as unknown as Record<string, unknown>;
  const allOffers = Object.assign(Object.create(null), doc.offers, { [o.partyId]: kept }) as TenderDoc["offers"];
  const parties = Object.assign(Object.create(null), doc.parties) as TenderDoc["parties"];
  for (const p of pkgs) {
    const list = own(parties, p) ? parties[p] : [];
    if (!list.includes(o.partyId)) parties[p] = [...list, o.partyId];
  }
  return { doc: { ...doc, offers: allOffers, parties }, saved: Object.keys(offers).length, replaced };
}

/** The tender without any offer of the party; picks pointing at them are dropped too. */
export function deleteOffers(doc: TenderDoc, partyId: string): TenderDoc {
  const offers = Object.assign(Object.create(null), doc.offers) as TenderDoc["offers"];
  delete offers[partyId];
  const out: TenderDoc = { ...doc, offers };
  if (doc.picks) {
    const picks = Object.create(null) as Record<string, Record<string, unknown>>;
    for (const [rowId, p] of Object.entries(doc.picks)) {
      const parts = Object.entries(p).filter(([, c]) => !(c && typeof c === "object" && (c as { party?: unknown }).party === partyId));
      if (parts.length) picks[rowId] = Object.fromEntries(parts);
    }
    out.picks = picks;
  }
  return out;
}

/** The first entries of a long list and how many more there are. */
export function firstOf<T>(list: readonly T[], n = LIST_SHOWN): { shown: T[]; more: number } {
  return { shown: list.slice(0, n), more: Math.max(0, list.length - n) };
}

/** A reply may be saved: a package is known when one was needed, and a foreign tag was overridden. */
export function canSave(res: ReplyResult, o: { pkgChosen: boolean; overridden: boolean }): boolean {
  if (res.needPkg && res.needPkg.length > 0 && !o.pkgChosen) return false;
  if ((res.tagCheck === "other_tender" || res.tagCheck === "other_project") && !o.overridden) return false;
  return true;
}
