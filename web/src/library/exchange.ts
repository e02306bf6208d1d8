// The exchange workbook that moves a price library between devices: its sheets as plain tables
// (written with exceljs), and merging one back in without duplicating or deleting anything.

import type { Party } from "../data/model";
import { normalise } from "../data/text";
import { lookup } from "../i18n/runtime";
import { costLabel, PRICE_SOURCES } from "../analysis/model/vocab";
import { COMPONENTS, isComponent, type AnalysisRow, type CompanyDb, type Component, type Item, type PriceRecord, type Resource } from "../pricing/model";
import { roundMoney, todayText } from "../pricing/money";
import { netOfVat } from "../pricing/prices";
import { DIVISION_IDS, divisionLabel, unitsAgree } from "../pricing/external";
import { componentLabel, DEFAULT_DIVISION, sourceLabel } from "./library";
import { analysisTemplates, ANALYSIS_TEMPLATES_KEY, type AnalysisTemplate } from "./analysisTemplates";

export type Lang = "ar" | "en";

interface Column {
  key: string;
  label: string;
  width: number;
}

const col = (key: string, label: string, width: number): Column => ({ key, label, width });

export const ITEMS_SHEET = "البنود";
export const RESOURCES_SHEET = "الموارد";
export const ANALYSES_SHEET = "التحليلات";
export const TEMPLATES_SHEET = "قوالب التحليل";

const ITEM_COLUMNS = [
  col("code", "الرمز", 10), col("division", "القسم", 22), col("category", "التصنيف", 18), col("name", "اسم البند", 40),
  col("spec", "المواصفات", 30), col("unit", "الوحدة", 8), col("covers", "المكوّن", 12), col("price", "السعر", 14),
  col("date", "التاريخ", 12), col("source", "المصدر", 12), col("party", "الجهة", 24), col("city", "المدينة", 12),
];
const RESOURCE_COLUMNS = [
  col("rname", "العنصر", 30), col("kind", "النوع", 12), col("unit", "الوحدة", 10), col("price", "السعر", 14),
  col("date", "التاريخ", 12), col("party", "الجهة", 24), col("city", "المدينة", 12),
];
const ANALYSIS_COLUMNS = [
  col("code", "الرمز", 10), col("item", "اسم البند", 36), col("spec", "المواصفات", 26), col("iunit", "وحدة البند", 8),
  col("rname", "العنصر", 28), col("unit", "الوحدة", 10), col("kind", "النوع", 12), col("qty", "الكمية لكل وحدة بند", 10),
  col("waste", "هالك ٪", 10),
];
const TEMPLATE_COLUMNS = [
  col("tpl", "القالب", 30), col("iunit", "وحدة البند", 8), col("keys", "الكلمات المفتاحية", 30), col("rname", "العنصر", 28),
  col("unit", "الوحدة", 10), col("kind", "النوع", 12), col("qty", "الكمية لكل وحدة بند", 10), col("waste", "هالك ٪", 10),
];

function say(text: string, lang: Lang): string {
  return lang === "en" ? lookup(text) ?? text : text;
}

/** A text and its English, normalised, for reading either back. */
function forms(text: string): string[] {
  const en = lookup(text);
  return en ? [normalise(text), normalise(en)] : [normalise(text)];
}

export interface ExchangeTable {
  name: string;
  widths: number[];
  header: string[];
  rows: (string | number)[][];
}

function table(name: string, columns: readonly Column[], rows: (string | number)[][], lang: Lang): ExchangeTable {
  return { name: say(name, lang), widths: columns.map((c) => c.width), header: columns.map((c) => say(c.label, lang)), rows };
}

type Db = Pick<CompanyDb, "items" | "prices" | "resources" | "settings"> & { parties?: readonly Party[] };

/** The four sheets of the exchange workbook. */
export function exchangeTables(db: Db, lang: Lang): ExchangeTable[] {
  const vat = db.settings.vatPct;
  const partyName = new Map((db.parties ?? []).map((p) => [p.id, p.name]));
  const items = db.items.filter((i) => i.isSample !== true);
  const byItem = new Map<string, PriceRecord[]>();
  for (const p of db.prices) if (p.source !== "market") byItem.set(p.itemId, [...(byItem.get(p.itemId) ?? []), p]);
  const itemRows: (string | number)[][] = [];
  for (const i of items) {
    const head = [i.code ?? "", divisionLabel(i.division, (s) => say(s, lang)), i.category ?? "", i.name ?? "", i.spec ?? "", i.unit ?? ""];
    const entries = byItem.get(i.id) ?? [];
    if (entries.length === 0) itemRows.push([...head, "", "", "", "", "", ""]);
    for (const p of entries) {
      itemRows.push([
        ...head, say(componentLabel(p.covers, i.division), lang), roundMoney(netOfVat(p, vat)), p.date ?? "",
        say(sourceLabel(p.source), lang), partyName.get(p.partyId ?? "") ?? "", p.city ?? "",
      ]);
    }
  }
  const resources = db.resources ?? [];
  const kindName = (k: Component) => say(costLabel(k), lang);
  const resourceRows: (string | number)[][] = [];
  for (const r of resources) {
    const head = [r.name, kindName(r.kind), r.unit];
    if (!r.prices?.length) resourceRows.push([...head, "", "", "", ""]);
    for (const p of r.prices ?? []) {
      const party = (p as { partyId?: string }).partyId;
      resourceRows.push([...head, roundMoney(netOfVat(p, vat)), p.date ?? "", partyName.get(party ?? "") ?? "", p.city ?? ""]);
    }
  }
  const byRes = new Map(resources.map((r) => [r.id, r]));
  const analysisRows: (string | number)[][] = [];
  for (const i of items) {
    for (const a of i.analysis ?? []) {
      const r = byRes.get(a.resourceId);
      if (!r) continue;
      analysisRows.push([i.code ?? "", i.name ?? "", i.spec ?? "", i.unit ?? "", r.name, r.unit, kindName(r.kind), a.qty, a.wastePct ?? 0]);
    }
  }
  const templateRows: (string | number)[][] = [];
  for (const t of analysisTemplates(db.settings)) {
    for (const x of t.rows) templateRows.push([t.label, t.unit, t.keywords, x.name, x.unit, kindName(x.kind), x.qty, x.wastePct]);
  }
  return [
    table(ITEMS_SHEET, ITEM_COLUMNS, itemRows, lang),
    table(RESOURCES_SHEET, RESOURCE_COLUMNS, resourceRows, lang),
    table(ANALYSES_SHEET, ANALYSIS_COLUMNS, analysisRows, lang),
    table(TEMPLATES_SHEET, TEMPLATE_COLUMNS, templateRows, lang),
  ];
}

/** The workbook's bytes: a frozen header row, right to left in Arabic. */
export async function writeExchangeWorkbook(tables: readonly ExchangeTable[], lang: Lang): Promise<Uint8Array> {
  const { default: ExcelJS } = await import("exceljs");
  const wb = new ExcelJS.Workbook();
  for (const t of tables) {
    const ws = wb.addWorksheet(t.name.slice(0, 31), { views: [{ state: "frozen", ySplit: 1, rightToLeft: lang === "ar" }] });
    ws.columns = t.widths.map((width) => ({ width }));
    ws.addRow(t.header).font = { bold: true };
    for (const r of t.rows) ws.addRow(r);
  }
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

// ---- merging ----

export interface SheetTable {
  name: string;
  rows: string[][];
}

export interface MergeCounts {
  items: number;
  prices: number;
  parties: number;
  skipped: number;
  resources: number;
  analyses: number;
  templates: number;
}

export interface MergeResult {
  items: Item[];
  prices: PriceRecord[];
  parties: Party[];
  resources: Resource[];
  templates: AnalysisTemplate[];
  counts: MergeCounts;
}

export class ForeignFileError extends Error {}

const COLUMN_LISTS: Record<string, readonly Column[]> = { items: ITEM_COLUMNS, resources: RESOURCE_COLUMNS, analyses: ANALYSIS_COLUMNS, templates: TEMPLATE_COLUMNS };

/** The header row (the first holding the key column's header) and where each column sits. */
function locate(rows: readonly string[][], columns: readonly Column[], keyCol: string): { at: number; cols: Map<string, number> } | null {
  const names = new Map<string, string>();
  for (const c of columns) for (const f of [...forms(c.label), normalise(c.key)]) if (!names.has(f)) names.set(f, c.key);
  const keyForms = new Set([...forms(columns.find((c) => c.key === keyCol)!.label), normalise(keyCol)]);
  for (let i = 0; i < Math.min(rows.length, 50); i++) {
    const row = rows[i] ?? [];
    if (!row.some((c) => keyForms.has(normalise(String(c ?? ""))))) continue;
    const cols = new Map<string, number>();
    row.forEach((c, j) => {
      const k = names.get(normalise(String(c ?? "")));
      if (k && !cols.has(k)) cols.set(k, j);
    });
    cols.set(keyCol, row.findIndex((c) => keyForms.has(normalise(String(c ?? "")))));
    return { at: i, cols };
  }
  return null;
}

function records(sheet: SheetTable | undefined, which: keyof typeof COLUMN_LISTS, keyCol: string): Map<string, string>[] | null {
  if (!sheet) return null;
  const found = locate(sheet.rows, COLUMN_LISTS[which]!, keyCol);
  if (!found) return null;
  return sheet.rows.slice(found.at + 1).map((r) => new Map([...found.cols].map(([k, j]) => [k, String(r[j] ?? "").trim()])));
}

function sheetNamed(sheets: readonly SheetTable[], name: string): SheetTable | undefined {
  const f = new Set(forms(name));
  return sheets.find((s) => f.has(normalise(s.name)));
}

function lookupBy<T extends string>(ids: readonly T[], label: (id: T) => string, text: string): T | null {
  const t = normalise(text);
  if (!t) return null;
  for (const id of ids) if (normalise(id) === t || forms(label(id)).includes(t)) return id;
  return null;
}

const componentOf = (text: string, division: string) =>
  lookupBy(COMPONENTS, (c) => costLabel(c, division), text) ?? lookupBy(COMPONENTS, (c) => costLabel(c), text);

export function cellPrice(text: string): number {
  const n = Number(String(text ?? "").replace(/[,،٬\s]/g, "").replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660)));
  return Number.isFinite(n) ? n : 0;
}

function cellDate(text: string, today: string): string {
  const m = /^(\d{4}-\d{2}-\d{2})/.exec(String(text ?? "").trim());
  return m ? m[1]! : today;
}

export interface MergeOptions {
  city: string;
  note: string;
  newId?: () => string;
  now?: Date;
}

type MergeDb = Pick<CompanyDb, "items" | "prices" | "resources" | "settings"> & { parties: readonly Party[] };

/** Merges the workbook's sheets into copies of the lists; nothing existing is removed or changed. */
export function mergeExchange(db: MergeDb, sheets: readonly SheetTable[], opts: MergeOptions): MergeResult {
  const newId = opts.newId ?? (() => crypto.randomUUID());
  const now = opts.now ?? new Date();
  const today = todayText(now);
  const vat = db.settings.vatPct;
  const itemRecs = records(sheets[0], "items", "name");
  if (!itemRecs) throw new ForeignFileError();
  const items = [...db.items];
  const prices = [...db.prices];
  const parties = [...db.parties];
  const resources = (db.resources ?? []).map((r) => ({ ...r, prices: [...(r.prices ?? [])] }));
  const counts: MergeCounts = { items: 0, prices: 0, parties: 0, skipped: 0, resources: 0, analyses: 0, templates: 0 };

  const itemKey = (name: string, spec: string) => `${normalise(name)}|${normalise(spec)}`;
  const findItem = (name: string, spec: string, unit: string) =>
    items.find((i) => i.isSample !== true && itemKey(i.name, i.spec) === itemKey(name, spec) && unitsAgree(i.unit ?? "", unit));
  const party = (kind: "supplier" | "contractor", name: string, city: string): string | undefined => {
    const n = normalise(name);
    if (!n) return undefined;
    const had = parties.find((p) => p.kind === kind && normalise(p.name) === n);
    if (had) return had.id;
    const p: Party = { id: newId(), kind, name: name.trim(), contactPerson: "", phone: "", email: "", city: city || opts.city, divisions: [], notes: "", createdAt: now.toISOString() };
    parties.push(p);
    counts.parties++;
    return p.id;
  };
  const partyNameToId = (name: string): string | undefined => {
    const n = normalise(name);
    return n ? parties.find((p) => p.kind !== "client" && normalise(p.name) === n)?.id : undefined;
  };

  for (const r of itemRecs) {
    const name = r.get("name") ?? "";
    if (!name) continue;
    const spec = r.get("spec") ?? "";
    const unit = (r.get("unit") ?? "").trim() || "م²";
    let item = findItem(name, spec, unit);
    if (!item) {
      const division = lookupBy(DIVISION_IDS, (d) => divisionLabel(d, (s) => s), r.get("division") ?? "") ?? DEFAULT_DIVISION;
      item = { id: newId(), code: r.get("code") ?? "", division, category: r.get("category") ?? "", name, spec, unit, createdAt: now.toISOString() };
      items.push(item);
      counts.items++;
    }
    const price = cellPrice(r.get("price") ?? "");
    if (!(price > 0)) continue;
    const covers = componentOf(r.get("covers") ?? "", item.division);
    if (!covers) {
      counts.skipped++;
      continue;
    }
    const source = lookupBy(["supplier", "contractor", "catalog"] as const, (s) => PRICE_SOURCES[s]!, r.get("source") ?? "") ?? "catalog";
    const city = r.get("city") ?? "";
    const partyId = source === "catalog" ? undefined : party(source, r.get("party") ?? "", city);
    const date = cellDate(r.get("date") ?? "", today);
    const itemId = item.id;
    const same = prices.some((p) => p.itemId === itemId && p.covers === covers && (p.partyId ?? "") === (partyId ?? "") && p.date === date && Math.abs(netOfVat(p, vat) - price) <= 0.01);
    if (same) {
      counts.skipped++;
      continue;
    }
    const entry: PriceRecord = { id: newId(), itemId, source, covers, price, includesVat: false, date, city: city || opts.city, note: opts.note };
    if (partyId) entry.partyId = partyId;
    prices.push(entry);
    counts.prices++;
  }

  const kindOf = (text: string): Component => lookupBy(COMPONENTS, (c) => costLabel(c), text) ?? "materials";
  const resource = (name: string, unit: string, kind: Component): Resource => {
    const n = normalise(name), u = normalise(unit);
    const had = resources.find((x) => x.kind === kind && normalise(x.name) === n && normalise(x.unit) === u);
    if (had) return had;
    const r: Resource = { id: newId(), name: name.trim(), unit: unit.trim(), kind, prices: [], createdAt: now.toISOString() };
    resources.push(r);
    counts.resources++;
    return r;
  };
  for (const r of records(sheetNamed(sheets, RESOURCES_SHEET), "resources", "rname") ?? []) {
    const name = r.get("rname") ?? "";
    if (!name) continue;
    const res = resource(name, r.get("unit") ?? "", kindOf(r.get("kind") ?? ""));
    const price = cellPrice(r.get("price") ?? "");
    if (!(price > 0)) continue;
    const date = cellDate(r.get("date") ?? "", today);
    const partyId = partyNameToId(r.get("party") ?? "");
    const same = res.prices.some((p) => p.date === date && Math.abs(netOfVat(p, vat) - price) <= 0.01 && ((p as { partyId?: string }).partyId ?? "") === (partyId ?? ""));
    if (same) continue;
    const entry: Resource["prices"][number] & { partyId?: string; note: string } = { id: newId(), price, includesVat: false, date, city: (r.get("city") ?? "") || opts.city, note: opts.note };
    if (partyId) entry.partyId = partyId;
    res.prices.push(entry);
  }

  const filled = new Map<string, AnalysisRow[]>();
  for (const r of records(sheetNamed(sheets, ANALYSES_SHEET), "analyses", "rname") ?? []) {
    const item = findItem(r.get("item") ?? "", r.get("spec") ?? "", r.get("iunit") ?? "");
    const rname = r.get("rname") ?? "";
    if (!item || !rname || (item.analysis?.length && !filled.has(item.id))) continue;
    const res = resource(rname, r.get("unit") ?? "", kindOf(r.get("kind") ?? ""));
    const qty = cellPrice(r.get("qty") ?? "");
    const waste = Math.min(50, Math.max(0, cellPrice(r.get("waste") ?? "")));
    const rows = filled.get(item.id) ?? [];
    rows.push(waste > 0 ? { resourceId: res.id, qty, wastePct: waste } : { resourceId: res.id, qty });
    filled.set(item.id, rows);
  }
  for (const [id, rows] of filled) {
    const at = items.findIndex((i) => i.id === id);
    items[at] = { ...items[at]!, analysis: rows };
    counts.analyses++;
  }

  const templates = analysisTemplates(db.settings);
  const labels = new Set(templates.map((t) => normalise(t.label)));
  const added = new Map<string, AnalysisTemplate>();
  for (const r of records(sheetNamed(sheets, TEMPLATES_SHEET), "templates", "tpl") ?? []) {
    const label = r.get("tpl") ?? "";
    const key = normalise(label);
    if (!key || (labels.has(key) && !added.has(key))) continue;
    let t = added.get(key);
    if (!t) {
      t = { id: newId(), label, unit: r.get("iunit") ?? "", keywords: r.get("keys") ?? "", rows: [] };
      added.set(key, t);
      labels.add(key);
    }
    const name = r.get("rname") ?? "";
    if (name) t.rows.push({ name, unit: r.get("unit") ?? "", kind: kindOf(r.get("kind") ?? ""), qty: cellPrice(r.get("qty") ?? ""), wastePct: cellPrice(r.get("waste") ?? "") });
  }
  counts.templates = added.size;
  return { items, prices, parties, resources, templates: [...templates, ...added.values()], counts };
}

export { ANALYSIS_TEMPLATES_KEY, isComponent };
