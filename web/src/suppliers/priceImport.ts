// Rules of importing supplier and contractor price lists and priced bills into the price library:
// which sheets hold prices, which columns, how each priced line is checked, where it goes and what
// saving adds. Files are outside input: every text is read as text and sizes are capped.
import { autoRead, type ColumnMap, type ReadGuess } from "../boq/columns";
import { normalizeUnit, parseNumber, UNIT_LUMP } from "../boq/cells";
import { matchItems, MATCH_THRESHOLD, type ItemMatch } from "../data/match";
import { classify } from "../data/classify";
import { classById } from "../data/catalogue";
import { normalise } from "../data/text";
import { unitsAgree } from "../data/units";
import { divisionsInOrder } from "../analysis/model/divisions";
import type { Component, Item, PriceEntry, PriceRecord, Resource } from "../pricing/model";

export interface Sheet {
  name: string;
  rows: string[][];
  rowNums?: number[];
}

export type ImportMode = "list" | "boq";
export type SourceKind = "supplier" | "contractor" | "other";

/** Header row (-1: none) and the columns of one sheet. */
export type Setup = ReadGuess;

export const MAX_IMPORT_ROWS = 20_000;
export const HEADER_CHOICES = 15;
export const RFQ_TITLE = "طلب عرض سعر";
export const TO_LABEL = "إلى";
export const BAG_UNIT = "كيس";
export const TRUCK_UNIT = "نقلة";
export const DUP_SPEC_CHARS = 60;

export const ACCEPTED = /\.(xlsx|xls|csv|txt|pdf|png|jpe?g|webp)$/i;
export const SPREADSHEET = /\.(xlsx|xls|csv|txt)$/i;
export const PICTURE = /\.(png|jpe?g|webp)$/i;
export const MSG_ACCEPTED = "الصيغ المقبولة: Excel أو CSV أو PDF أو صور.";
export const MSG_REPEATED = "البند المتكرر في الملف يُحفظ بنداً واحداً بكل أسعاره.";
export const MSG_BOQ_NOTE = "من جدول كميات مسعّر: {p} ({s}، بند {c})";
export const MSG_FILE_NOTE = "من ملف: {f}";
export const MSG_ADDED_FROM = "أُضيف من عرض سعر: {f}";

export type FileKind = "sheet" | "pdf" | "picture";
export function fileKind(name: string): FileKind | null {
  if (!ACCEPTED.test(name)) return null;
  if (SPREADSHEET.test(name)) return "sheet";
  return /\.pdf$/i.test(name) ? "pdf" : "picture";
}

const cell = (row: readonly string[] | undefined, c: number | undefined) =>
  c === undefined || c < 0 ? "" : String(row?.[c] ?? "").replace(/\s+/g, " ").trim();

export function autoSetup(sheet: Pick<Sheet, "rows">): Setup {
  return autoRead(sheet.rows);
}

function dataRows(sheet: Pick<Sheet, "rows">, setup: Setup): { row: string[]; index: number }[] {
  const out: { row: string[]; index: number }[] = [];
  const end = Math.min(sheet.rows.length, MAX_IMPORT_ROWS + setup.headerRow + 1);
  for (let i = setup.headerRow + 1; i < end; i++) out.push({ row: sheet.rows[i] ?? [], index: i });
  return out;
}

/** A price cell as a number above 0, or null. */
export function priceOf(text: string): number | null {
  const v = parseNumber(text);
  return v !== null && v > 0 && Number.isFinite(v) ? v : null;
}

export function pricedCount(sheet: Pick<Sheet, "rows">, setup: Setup, mode: ImportMode): number {
  const { name, price, qty } = setup.cols;
  if (name === undefined || price === undefined) return 0;
  let n = 0;
  for (const { row } of dataRows(sheet, setup)) {
    if (cell(row, name) === "" || priceOf(cell(row, price)) === null) continue;
    if (mode === "boq" && qty !== undefined && parseNumber(cell(row, qty)) === null) continue;
    n++;
  }
  return n;
}

export function detectMode(sheets: readonly Pick<Sheet, "rows">[]): ImportMode {
  for (const s of sheets) {
    const setup = autoSetup(s);
    if (setup.cols.qty !== undefined && pricedCount(s, setup, "boq") > 0) return "boq";
  }
  return "list";
}

const plain = (s: string) => s.replace(/[\u0640\u064B-\u0652]/g, "").replace(/\s+/g, " ").trim();

/** The text after a label in a row: in the same cell after the label, or the next filled cell. */
function afterLabel(row: readonly string[], label: RegExp): string | null {
  for (let c = 0; c < row.length; c++) {
    const t = plain(String(row[c] ?? ""));
    const m = label.exec(t);
    if (!m) continue;
    const rest = t.slice(m[0].length).trim();
    if (rest !== "") return rest;
    for (let d = c + 1; d < row.length; d++) {
      const v = plain(String(row[d] ?? ""));
      if (v !== "") return v;
    }
    return "";
  }
  return null;
}

// Our request workbooks name the addressee "إلى"; the supplier request names the supplier.
const TO = /^(?:إلى|المورد|المقاول|to|supplier|contractor)(?![\p{L}])\s*:?/iu;
const TITLE_RE = new RegExp(`${RFQ_TITLE}|request for quotation`, "i");

/** A filled request-for-quotation workbook of ours, with the name it was addressed to. */
export function rfqReply(sheets: readonly Sheet[]): { to: string } | null {
  for (const s of sheets) {
    const top = s.rows.slice(0, 10);
    const titled = TITLE_RE.test(s.name) || top.some((r) => r.some((c) => TITLE_RE.test(String(c ?? ""))));
    if (!titled) continue;
    let to = "";
    for (const r of top) {
      const v = afterLabel(r, TO);
      if (v !== null) {
        to = v === "—" || v === "-" ? "" : v;
        break;
      }
    }
    return { to };
  }
  return null;
}

const PROJECT = /^(?:اسم المشروع|المشروع)\s*:?/;

export function projectRef(sheets: readonly Sheet[]): string {
  for (const s of sheets) {
    for (const r of s.rows.slice(0, 6)) {
      const v = afterLabel(r, PROJECT);
      if (v !== null && v.length > 3) return v.slice(0, 80);
    }
  }
  return "";
}

// Division words, tried in order; the finishes words win in the heading or the name.
const FINISH_WORDS = ["finish", "paint", "tile", "ceiling", "carpet", "marble", "porcelain", "cladding", "تشطيب", "دهان", "بلاط", "أرضيات", "موكيت", "رخام", "سيراميك", "بورسلين", "أسقف", "سقف", "جبس", "تكسي", "ورق جدران"];
const DIVISION_WORDS: readonly [string, readonly string[]][] = [
  ["design", ["design fee", "rendering", "3d view", "supervision", "أتعاب", "تصميم", "منظور", "إشراف", "مخططات تنفيذية"]],
  ["electrical", ["elec", "telecom", "كهرب", "اتصال", "لوحات توزيع", "مولد", "كابلات"]],
  ["mechanical", ["mech", "plumb", "hvac", "fire fight", "سباك", "ميكانيك", "تكييف", "حريق", "صحي", "مياه", "صرف"]],
  ["architectural", ["block", "masonry", "brickwork", "بلوك", "طوب"]],
  ["structural", ["structur", "concrete", "reinforc", "rebar", "excavat", "backfill", "footing", "foundation", "column", "beam", "slab", "إنشائي", "خرسان", "حديد تسليح", "هيكل", "حفر", "ردم", "قواعد", "أعمدة", "جسور", "بلاطات"]],
  ["finishes", FINISH_WORDS],
  ["architectural", ["arch", "door", "window", "cabinet", "معمار", "باب", "نوافذ", "لياسة", "عزل", "قواطع", "خزائن", "سور"]],
];
const has = (text: string, words: readonly string[]) => {
  const t = plain(text).toLowerCase();
  return t !== "" && words.some((w) => t.includes(w));
};

export function guessDivision(sheetName: string, heading: string, name: string): string | null {
  if (has(heading, FINISH_WORDS) || has(name, FINISH_WORDS)) return "finishes";
  for (const text of [sheetName, heading, name]) {
    for (const [id, words] of DIVISION_WORDS) if (has(text, words)) return id;
  }
  return null;
}

// ---- checks ----

const PREFIX = "(?:لل|[بلوف])?(?:ال)?";
const wordRe = (alts: string, prefix = "") => new RegExp(`(?:^|[^\\p{L}\\p{N}])${prefix}(?:${alts})(?![\\p{L}\\p{N}])`, "iu");
const THOUSAND = wordRe("ألف|الف|آلاف|1000|thousand", PREFIX);
const HUNDRED = new RegExp(`${wordRe("مئة|مائة|مية|hundred", PREFIX).source}|per\\s*100(?!\\d)`, "iu");
const BAG = wordRe("كيس|أكياس|اكياس|شكارة|bags?|sacks?", PREFIX);
const TRUCK = wordRe("تريلا|تريلة|نقلة|حمولة|قلاب|trucks?|loads?|trips?", PREFIX);
const PACK = wordRe("درزن|دزينة|dozen|كرتون|كرتونة|cartons?|كيس|أكياس|شكارة|bags?|تريلا|تريلة|نقلة|حمولة|truck ?load|رول|لفة|rolls?|طقم|sets?|علبة|صندوق|boxe?s?|ألف|الف|مئة|مائة|1000|100", PREFIX);

export type CheckKind = "basis1000" | "basis100" | "bag" | "truck" | "pack" | "jump" | "lump";
export interface Check {
  kind: CheckKind;
  /** The price or unit the check offers to take. */
  price?: number;
  unit?: string;
  /** The library price a jump was measured against. */
  last?: number;
  /** True when a word or a number in the file raised it, not price size alone. */
  warn: boolean;
}

const round4 = (v: number) => Math.round(v * 1e4) / 1e4;

export interface CheckInput {
  raw?: string;
  name: string;
  spec?: string;
  note?: string;
  price: number;
  lump: boolean;
  fromService: boolean;
}

export function rowChecks(row: CheckInput, opts: { lastPrice?: number | null; allowLump?: boolean } = {}): Check[] {
  const text = [row.raw, row.name, row.spec, row.note].filter(Boolean).join(" ");
  const out: Check[] = [];
  const thousand = THOUSAND.test(text);
  const hundred = HUNDRED.test(text);
  const bag = BAG.test(text);
  const truck = TRUCK.test(text);
  if (thousand && row.price >= 100) out.push({ kind: "basis1000", price: round4(row.price / 1000), warn: true });
  if (hundred) out.push({ kind: "basis100", price: round4(row.price / 100), warn: true });
  if (!thousand && !hundred && !bag && !truck && row.price >= 100) {
    out.push({ kind: "basis1000", price: round4(row.price / 1000), warn: false });
    out.push({ kind: "basis100", price: round4(row.price / 100), warn: false });
  }
  if (bag) out.push({ kind: "bag", unit: BAG_UNIT, warn: true });
  if (truck) out.push({ kind: "truck", unit: TRUCK_UNIT, warn: true });
  if (PACK.test(text)) out.push({ kind: "pack", warn: true });
  const last = opts.lastPrice;
  if (last != null && last > 0 && (row.price > 3 * last || row.price < last / 3)) out.push({ kind: "jump", last, warn: true });
  if (row.lump && row.fromService && !opts.allowLump) out.push({ kind: "lump", warn: true });
  return out;
}

// ---- rows ----

export interface ImportRow {
  key: string;
  sheet: string;
  rowNo: number;
  code: string;
  name: string;
  spec: string;
  unit: string;
  price: number | null;
  lump: boolean;
  division: string | null;
  candidates: ItemMatch[];
  dupKey: string;
  qty?: number | null;
  note?: string;
  raw?: string;
}

export function dupKey(name: string, unit: string, spec: string): string {
  const s = normalise(spec).slice(0, DUP_SPEC_CHARS).replace(/[^\p{L}\p{N}]/gu, " ");
  return `${normalise(name)}|${unit}|${s}`;
}

export interface BuildOptions {
  /** Which sheets are read (index → on); all when absent. */
  selected?: readonly boolean[];
  /** Extra columns of service-read sheets. */
  noteCol?: number;
  rawCol?: number;
  /** Sheets made from a service answer (index → true): their note and raw-text columns are read. */
  service?: readonly boolean[];
}

/** The division of a description by the library classification, when it knows one. */
function libraryDivision(code: string, description: string, spec: string, unit: string): string | null {
  const c = classify({ code, description, spec, unit });
  const d = c ? classById(c.id)?.division : undefined;
  return typeof d === "string" && d !== "" ? d : null;
}

/** A heading row: a text without quantity, price or unit. */
function isHeading(row: readonly string[], cols: ColumnMap): boolean {
  return cell(row, cols.name) !== "" && cell(row, cols.price) === "" && cell(row, cols.unit) === "" && cell(row, cols.qty) === "";
}

export function buildRows(
  sheets: readonly Sheet[],
  setups: readonly (Setup | null)[],
  mode: ImportMode,
  defaultUnit: string,
  items: readonly Item[],
  opts: BuildOptions = {},
): ImportRow[] {
  const out: ImportRow[] = [];
  sheets.forEach((sheet, si) => {
    const setup = setups[si];
    if (!setup || opts.selected?.[si] === false) return;
    const { cols } = setup;
    if (cols.name === undefined || cols.price === undefined) return;
    let heading = "";
    for (const { row, index } of dataRows(sheet, setup)) {
      if (out.length >= MAX_IMPORT_ROWS) return;
      const name = cell(row, cols.name);
      if (name === "") continue;
      if (isHeading(row, cols)) {
        heading = name;
        continue;
      }
      const rawUnit = cell(row, cols.unit);
      const unit = rawUnit === "" ? defaultUnit : normalizeUnit(rawUnit);
      const spec = cell(row, cols.spec);
      const code = cell(row, cols.code);
      const price = priceOf(cell(row, cols.price));
      let division = guessDivision(sheet.name, heading, name);
      if (mode === "boq") division = libraryDivision(code, name, spec, unit) ?? division;
      const rowNo = sheet.rowNums?.[index] ?? index + 1;
      const r: ImportRow = {
        key: `${si}:${code !== "" ? code : rowNo}:${rowNo}`,
        sheet: sheet.name,
        rowNo,
        code,
        name,
        spec,
        unit,
        price,
        lump: unit === UNIT_LUMP,
        division,
        candidates: items.length ? matchItems(spec ? `${name} ${spec}` : name, unit, items, 3) : [],
        dupKey: dupKey(name, unit, spec),
      };
      if (mode === "boq" && cols.qty !== undefined) r.qty = parseNumber(cell(row, cols.qty));
      const svc = opts.service?.[si] === true;
      const noteCol = svc ? SERVICE_NOTE_COL : opts.noteCol;
      const rawCol = svc ? SERVICE_RAW_COL : opts.rawCol;
      if (noteCol !== undefined) r.note = cell(row, noteCol);
      if (rawCol !== undefined) r.raw = cell(row, rawCol);
      out.push(r);
    }
  });
  return out;
}

/** Rows in division order, then by name in Arabic order. */
export function sortRows(rows: readonly ImportRow[], order?: readonly string[]): ImportRow[] {
  const rank = new Map(divisionsInOrder(order).map((d, i) => [d.id, i]));
  const collator = new Intl.Collator("ar");
  return [...rows].sort(
    (a, b) => (rank.get(a.division ?? "") ?? 99) - (rank.get(b.division ?? "") ?? 99) || collator.compare(a.name, b.name),
  );
}

// ---- targets ----

export type Target = { kind: "skip" } | { kind: "item"; id: string } | { kind: "resource"; id: string } | { kind: "newResource" } | { kind: "newItem" };
export const SKIP: Target = { kind: "skip" };

/** The user's choice as stored on the screen: "skip", an item id, "r:" + resource id, "new-resource", "new-item". */
export function parseChoice(choice: string | undefined): Target | null {
  if (choice === undefined || choice === "") return null;
  if (choice === "skip") return SKIP;
  if (choice === "new-item") return { kind: "newItem" };
  if (choice === "new-resource") return { kind: "newResource" };
  if (choice.startsWith("r:")) return { kind: "resource", id: choice.slice(2) };
  return { kind: "item", id: choice };
}

export function rowTarget(
  row: Pick<ImportRow, "price" | "lump" | "candidates" | "unit" | "name">,
  opts: { choice?: string; allowLump?: boolean; resources?: readonly Resource[] } = {},
): Target {
  if (row.price === null || !(row.price > 0)) return SKIP;
  if (row.lump && !opts.allowLump) return SKIP;
  const chosen = parseChoice(opts.choice);
  if (chosen) return chosen;
  const best = row.candidates.find((c) => c.score >= MATCH_THRESHOLD && normalizeUnit(c.item.unit) === row.unit);
  if (best) return { kind: "item", id: best.item.id };
  const name = normalise(row.name);
  const res = (opts.resources ?? []).find((r) => normalise(r.name) === name && unitsAgree(normalizeUnit(r.unit), row.unit));
  if (res) return { kind: "resource", id: res.id };
  return { kind: "newItem" };
}

/** The newest library price of an item, for the jump check. */
export function latestPrice(prices: readonly Pick<PriceRecord, "itemId" | "price" | "date">[], itemId: string): number | null {
  let best: { price: number; date: string } | null = null;
  for (const p of prices) {
    if (p.itemId !== itemId || !(p.price > 0)) continue;
    if (!best || String(p.date) > best.date) best = { price: p.price, date: String(p.date) };
  }
  return best?.price ?? null;
}

// ---- saving ----

export interface SaveContext {
  mode: ImportMode;
  source: SourceKind;
  partyId?: string;
  covers: Component;
  /** The screen's VAT choice; a file's own flag wins. */
  vat: boolean;
  /** Date of the price: the service's for read files, else the chosen date. */
  date: string;
  city: string;
  fileName: string;
  /** Project reference of a priced bill (else the file name is used). */
  project?: string;
  defaultDivision: string;
  fileVat?: boolean | null;
  /** Per sheet index: the date and VAT flag a service-read file gave. */
  sheetDates?: readonly (string | undefined)[];
  sheetVat?: readonly (boolean | null | undefined)[];
  newId: () => string;
  now: Date;
}

export interface SaveResult {
  items: Item[];
  prices: PriceRecord[];
  resources: Resource[];
  counts: { prices: number; items: number; resourcePrices: number };
}

export function defaultCovers(source: SourceKind, mode: ImportMode): Component {
  return source === "supplier" && mode === "list" ? "materials" : "subcontract";
}

export function needsParty(source: SourceKind): boolean {
  return source === "supplier" || source === "contractor";
}

export function priceNote(row: Pick<ImportRow, "sheet" | "code" | "rowNo">, ctx: Pick<SaveContext, "mode" | "project" | "fileName">, t: (s: string, v: Record<string, string | number>) => string): string {
  if (ctx.mode === "boq") return t(MSG_BOQ_NOTE, { p: ctx.project || ctx.fileName, s: row.sheet, c: row.code || row.rowNo });
  return t(MSG_FILE_NOTE, { f: ctx.fileName });
}

/** What saving adds: new items once per repeated line, one price per row, resource prices. */
export function planSave(
  rows: readonly ImportRow[],
  targets: ReadonlyMap<string, Target>,
  resources: readonly Resource[],
  ctx: SaveContext,
  t: (s: string, v: Record<string, string | number>) => string,
): SaveResult {
  const items: Item[] = [];
  const prices: PriceRecord[] = [];
  const byDup = new Map<string, Item>();
  const changed = new Map<string, Resource>();
  const byResName = new Map<string, Resource>();
  let resourcePrices = 0;
  let includesVat = ctx.fileVat ?? ctx.vat;
  let date = ctx.date;
  const entry = (price: number): PriceEntry => ({ id: ctx.newId(), price, includesVat, date, city: ctx.city, covers: ctx.covers });
  for (const row of rows) {
    const si = Number(row.key.slice(0, row.key.indexOf(":")));
    includesVat = ctx.sheetVat?.[si] ?? ctx.fileVat ?? ctx.vat;
    date = ctx.sheetDates?.[si] ?? ctx.date;
    const target = targets.get(row.key) ?? SKIP;
    if (target.kind === "skip" || row.price === null || !(row.price > 0)) continue;
    if (target.kind === "resource" || target.kind === "newResource") {
      let res: Resource | undefined;
      if (target.kind === "resource") {
        const base = changed.get(target.id) ?? resources.find((r) => r.id === target.id);
        if (!base) continue;
        res = base;
      } else {
        const k = `${normalise(row.name)}|${row.unit}`;
        res = byResName.get(k);
        if (!res) {
          res = { id: ctx.newId(), name: row.name, unit: row.unit, kind: ctx.covers, prices: [], createdAt: ctx.now.toISOString() };
          byResName.set(k, res);
        }
      }
      const next = { ...res, prices: [...res.prices, entry(row.price)] };
      changed.set(next.id, next);
      if (target.kind === "newResource") byResName.set(`${normalise(row.name)}|${row.unit}`, next);
      resourcePrices++;
      continue;
    }
    let itemId: string;
    if (target.kind === "newItem") {
      let item = byDup.get(row.dupKey);
      if (!item) {
        item = {
          id: ctx.newId(),
          code: row.code,
          division: row.division ?? ctx.defaultDivision,
          category: "",
          name: row.name,
          spec: row.spec,
          unit: row.unit,
          createdAt: ctx.now.toISOString(),
        };
        byDup.set(row.dupKey, item);
        items.push(item);
      }
      itemId = item.id;
    } else itemId = target.id;
    const rec: PriceRecord = {
      ...entry(row.price),
      itemId,
      source: ctx.source === "other" ? "catalog" : ctx.source,
      covers: ctx.covers,
      note: priceNote(row, ctx, t),
    };
    if (ctx.partyId) rec.partyId = ctx.partyId;
    prices.push(rec);
  }
  return { items, prices, resources: [...changed.values()], counts: { prices: prices.length, items: items.length, resourcePrices } };
}

// ---- parties ----

const partyKey = (s: string) => normalise(s).replace(/\s+/g, "");

/** A party whose normalised name (3 characters at least) is contained in the other's. */
export function partyByName<P extends { id: string; name: string; kind: string }>(parties: readonly P[], name: string, kinds: readonly string[] = ["supplier", "contractor"]): P | null {
  const k = partyKey(name);
  if (k.length < 3) return null;
  for (const p of parties) {
    if (!kinds.includes(p.kind)) continue;
    const pk = partyKey(p.name);
    if (pk.length >= 3 && (pk.includes(k) || k.includes(pk))) return p;
  }
  return null;
}

// ---- service answers ----

export interface ServiceItem {
  code?: unknown;
  name?: unknown;
  spec?: unknown;
  unit?: unknown;
  qty?: unknown;
  price?: unknown;
  note?: unknown;
  raw?: unknown;
}

export const SERVICE_COLUMNS: ColumnMap = { code: 0, name: 1, spec: 2, unit: 3, qty: 4, price: 5 };
export const SERVICE_NOTE_COL = 6;
export const SERVICE_RAW_COL = 7;
const text = (v: unknown, max = 2000) => (typeof v === "string" ? v : typeof v === "number" && Number.isFinite(v) ? String(v) : "").slice(0, max);

/** The items of a price-extraction answer as a sheet read with fixed columns. */
export function serviceSheet(name: string, items: unknown): { sheet: Sheet; setup: Setup } {
  const list = Array.isArray(items) ? items.slice(0, MAX_IMPORT_ROWS) : [];
  const rows: string[][] = [["الرمز", "البند", "المواصفات", "الوحدة", "الكمية", "السعر", "ملاحظة", "النص"]];
  for (const it of list) {
    if (typeof it !== "object" || it === null) continue;
    const o = it as ServiceItem;
    rows.push([text(o.code, 60), text(o.name), text(o.spec), text(o.unit, 40), text(o.qty, 40), text(o.price, 40), text(o.note), text(o.raw)]);
  }
  return { sheet: { name, rows }, setup: { headerRow: 0, cols: { ...SERVICE_COLUMNS } } };
}
