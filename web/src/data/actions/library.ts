// Actions on the settings and the price library: parties, items, prices,
// resources, learnt maps, samples and the whole-tree restore.

import { prepareLoaded } from "../loadSteps";
import type { CompanyDb, Item, Party, Price, Resource, Settings } from "../model";
import { change } from "../store";
import { edit, upsert } from "./common";

export function saveSettings(s: Settings): void {
  edit((db) => ({ ...db, settings: s }));
}

// "ر.س" with optional dots and blank, "ريال" optionally "سعودي", "SAR", "SR", any case.
const RIYAL = /^(?:ر\s*\.?\s*س\s*\.?|ريال(?:\s+سعودي)?|sar|sr)$/i;

export function isSaudiRiyal(text: string): boolean {
  return RIYAL.test(text.trim());
}

/** The signed-in company's currency, taken only over an untouched riyal before any real project. */
export function adoptCompanyCurrency(code: string): boolean {
  return change((db) => {
    const next = typeof code === "string" ? code.trim() : "";
    const s = db.settings;
    if (!next || s.currencyEdited === true || isSaudiRiyal(next) || !isSaudiRiyal(s.currency ?? "")) return [db, false];
    if (db.projects.some((p) => p.isSample !== true)) return [db, false];
    return [{ ...db, settings: { ...s, currency: next } }, true];
  });
}

/** Key of the learnt trade map of tender headings in the settings. */
export const TENDER_TRADES_KEY = "tenderTrades";
const TENDER_TRADES_LIMIT = 5000;

/** Merges learnt trades (key -> trade id, null forgets the key); the newest stay, oldest drop first. */
export function learnTenderTrades(pairs: readonly (readonly [string, string | null])[]): void {
  if (pairs.length === 0) return;
  edit((db) => {
    const old = db.settings[TENDER_TRADES_KEY];
    const map = new Map<string, string>(
      old && typeof old === "object" && !Array.isArray(old)
        ? Object.entries(old as Record<string, unknown>).filter((e): e is [string, string] => typeof e[1] === "string")
        : [],
    );
    for (const [key, trade] of pairs) {
      map.delete(key);
      if (trade !== null) map.set(key, trade);
    }
    const entries = [...map].slice(-TENDER_TRADES_LIMIT);
    return { ...db, settings: { ...db.settings, [TENDER_TRADES_KEY]: Object.fromEntries(entries) } };
  });
}

/** Merges learnt drawing codes into `dwgLearn`, the most recent last. */
export function learnDwgCodes(pairs: readonly (readonly [string, string])[]): void {
  if (pairs.length === 0) return;
  edit((db) => {
    const list = Array.isArray(db.settings.dwgLearn) ? db.settings.dwgLearn.filter((e) => Array.isArray(e)) : [];
    const fresh = new Set(pairs.map(([k]) => k));
    const kept = list.filter(([k]) => !fresh.has(k));
    const latest = new Map<string, string>();
    for (const [k, v] of pairs) {
      latest.delete(k);
      latest.set(k, v);
    }
    return { ...db, settings: { ...db.settings, dwgLearn: [...kept, ...latest] } };
  });
}

export function saveParty(p: Party): void {
  edit((db) => ({ ...db, parties: upsert(db.parties, p) }));
}

/** Removes a party with its prices; its projects lose it as their client. */
export function deleteParty(id: string): void {
  edit((db) => ({
    ...db,
    parties: db.parties.filter((p) => p.id !== id),
    prices: db.prices.filter((p) => p.partyId !== id),
    projects: db.projects.map((p) => {
      if (p.clientId !== id) return p;
      const next = { ...p };
      delete next.clientId;
      return next;
    }),
  }));
}

export function saveItem(i: Item): void {
  edit((db) => ({ ...db, items: upsert(db.items, i) }));
}

/** Removes items with their prices; lines that used them keep their rates. */
export function deleteItems(ids: readonly string[]): void {
  const gone = new Set(ids);
  edit((db) => ({
    ...db,
    items: db.items.filter((i) => !gone.has(i.id)),
    prices: db.prices.filter((p) => !gone.has(p.itemId)),
  }));
}

export function deleteItem(id: string): void {
  deleteItems([id]);
}

export function moveItems(ids: readonly string[], division: string): void {
  const chosen = new Set(ids);
  edit((db) => {
    let changed = false;
    const items = db.items.map((i) => {
      if (!chosen.has(i.id) || i.division === division) return i;
      changed = true;
      return { ...i, division, category: "" };
    });
    return changed ? { ...db, items } : db;
  });
}

export function saveResource(r: Resource): void {
  edit((db) => ({ ...db, resources: upsert(db.resources, r) }));
}

export function deleteResource(id: string): void {
  edit((db) => (db.resources ? { ...db, resources: db.resources.filter((r) => r.id !== id) } : db));
}

export function savePrice(p: Price): void {
  edit((db) => ({ ...db, prices: upsert(db.prices, p) }));
}

export function deletePrice(id: string): void {
  edit((db) => ({ ...db, prices: db.prices.filter((p) => p.id !== id) }));
}

export function importPrices(items: readonly Item[], prices: readonly Price[]): void {
  if (items.length === 0 && prices.length === 0) return;
  edit((db) => ({ ...db, items: [...db.items, ...items], prices: [...db.prices, ...prices] }));
}

/** Removes the sample records, and every price that is a sample or whose item is gone. */
export function clearSamples(): void {
  edit((db) => {
    const items = db.items.filter((i) => i.isSample !== true);
    const live = new Set(items.map((i) => i.id));
    return {
      ...db,
      parties: db.parties.filter((p) => p.isSample !== true),
      items,
      prices: db.prices.filter((p) => p.isSample !== true && live.has(p.itemId)),
      projects: db.projects.filter((p) => p.isSample !== true),
    };
  });
}

/**
 * Restores a backup: the backup's tree in place of today's, then the load repairs.
 * Copying its keys over today's tree would keep an optional list the backup lacks
 * (today's resources beside yesterday's items).
 */
export function replaceAll(backup: unknown): void {
  // Throws the damaged-data message for a backup that cannot be read, leaving the tree as it was.
  const restored = prepareLoaded(backup);
  change((): [CompanyDb, undefined] => [restored, undefined], { keepStages: true });
}
