// One-time repairs run on every load (and after a backup is restored).

import { pick } from "./language";
import { type CompanyDb, nowIso, type Price } from "./model";
import { DEFAULT_CITY_AR, DEFAULT_CITY_EN, repairTree } from "./repair";
import { designItems } from "./sample";

/** The price source of prices learnt from projects. */
export const PROJECT_PRICE_SOURCE = "catalog";

const SAVED_FROM = /^\s*(?:محفوظ من مشروع|Saved from project)\s*:?\s*(.+?)\s*$/i;

function seedDesign(db: CompanyDb): CompanyDb {
  if (db.settings.designSeeded === true) return db;
  const { items, prices } = designItems(db.settings.city || pick(DEFAULT_CITY_AR, DEFAULT_CITY_EN));
  return {
    ...db,
    settings: { ...db.settings, designSeeded: true },
    items: [...db.items, ...items],
    prices: [...db.prices, ...prices],
  };
}

function normalisePrices(db: CompanyDb): CompanyDb {
  let changed = false;
  const prices = db.prices.map((p): Price => {
    if (typeof p.fromProject === "string" && p.fromProject !== p.fromProject.trim()) {
      changed = true;
      return { ...p, fromProject: p.fromProject.trim() };
    }
    if (p.source === PROJECT_PRICE_SOURCE && p.fromProject === undefined) {
      const m = SAVED_FROM.exec(p.note ?? "");
      if (m) {
        changed = true;
        return { ...p, fromProject: m[1]!.trim(), note: "" };
      }
    }
    return p;
  });
  return changed ? { ...db, prices } : db;
}

function sampleStages(db: CompanyDb): CompanyDb {
  let changed = false;
  const handedAt = nowIso();
  const projects = db.projects.map((p) => {
    if (!p.isSample || p.qtyStage || p.kind === "design") return p;
    changed = true;
    return { ...p, qtyStage: { status: "ready" as const, version: 1, handedAt } };
  });
  return changed ? { ...db, projects } : db;
}

/** The load repairs in their order: defaults, design items, price records, sample stages. */
export function prepareLoaded(raw: unknown): CompanyDb {
  return sampleStages(normalisePrices(seedDesign(repairTree(raw))));
}
