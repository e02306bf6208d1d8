// Importing parties from files: spreadsheets read here when their columns are recognisable,
// everything else read by the online service; the found parties reviewed, then added or merged.

import type { Party, PartyKind } from "../data/model";
import { normalise } from "../data/text";
import { errorCode, errorMessage } from "../shell/errors";
import { isPartyKind } from "./parties";

export const SHEET_EXT = [".xlsx", ".csv", ".txt"];
export const PDF_EXT = [".pdf"];
export const IMAGE_EXT = [".png", ".jpg", ".jpeg", ".webp"];
export const PARTY_ROW_LIMIT = 2000;
const TEXT_LIMIT = 200_000;
const CELL_LIMIT = 300;
const HEADER_SCAN = 15;

export type FileKind = "sheet" | "pdf" | "image";

export function fileKind(name: string): FileKind | null {
  const lower = String(name ?? "").toLowerCase();
  const ends = (list: string[]) => list.some((e) => lower.endsWith(e));
  if (ends(SHEET_EXT)) return "sheet";
  if (ends(PDF_EXT)) return "pdf";
  if (ends(IMAGE_EXT)) return "image";
  return null;
}

export type Field = "name" | "contactPerson" | "phone" | "email" | "city" | "vatNo" | "kind";

// Checked in this order, so "اسم المسؤول" is the contact and not the name.
const HEADERS: readonly [Field, readonly string[]][] = [
  ["contactPerson", ["الشخص المسؤول", "المسؤول", "جهة الاتصال", "اسم المسؤول", "مسؤول التواصل", "contact", "contact person", "contact name"]],
  ["email", ["البريد الإلكتروني", "البريد", "الايميل", "إيميل", "email", "e-mail", "mail"]],
  ["phone", ["الجوال", "الهاتف", "رقم الجوال", "رقم الهاتف", "جوال", "هاتف", "تلفون", "phone", "mobile", "tel", "telephone"]],
  ["vatNo", ["الرقم الضريبي", "رقم ضريبي", "الرقم الضريبى", "vat", "vat no", "vat number", "tax no", "tax number"]],
  ["city", ["المدينة", "مدينة", "city", "town"]],
  ["kind", ["النوع", "الفئة", "التصنيف", "kind", "type", "category"]],
  ["name", ["الاسم", "اسم", "اسم المورد", "اسم المقاول", "اسم العميل", "اسم الشركة", "الشركة", "المورد", "المقاول", "العميل", "المؤسسة", "name", "company", "supplier", "contractor", "client", "company name"]],
];

const HEADER_WORDS: readonly [Field, Set<string>][] = HEADERS.map(([f, words]) => [f, new Set(words.map((w) => normalise(w)))]);

function headerField(cell: string): Field | null {
  const c = normalise(cell);
  if (!c || c.length > 40) return null;
  for (const [f, words] of HEADER_WORDS) if (words.has(c)) return f;
  return null;
}

/** Columns found in a header row: the name and at least one other field. */
export function headerColumns(row: readonly string[]): Map<Field, number> | null {
  const cols = new Map<Field, number>();
  row.forEach((cell, i) => {
    const f = headerField(String(cell ?? ""));
    if (f && !cols.has(f)) cols.set(f, i);
  });
  return cols.has("name") && cols.size >= 2 ? cols : null;
}

const KIND_WORDS: readonly [PartyKind, readonly string[]][] = [
  ["contractor", ["مقاول", "مقاول باطن", "مقاولين", "عمالة", "contractor", "subcontractor", "sub-contractor", "labour", "labor"]],
  ["supplier", ["مورد", "موردين", "مورّد", "supplier", "vendor"]],
  ["client", ["عميل", "عملاء", "client", "customer"]],
];

export function kindOf(text: unknown): PartyKind | null {
  if (isPartyKind(text)) return text;
  const t = normalise(String(text ?? ""));
  if (!t) return null;
  for (const [k, words] of KIND_WORDS) if (words.some((w) => t === normalise(w) || t.startsWith(normalise(w) + " "))) return k;
  return null;
}

export interface ImportRow {
  key: string;
  kind: PartyKind;
  kindGuessed: boolean;
  name: string;
  contactPerson: string;
  phone: string;
  email: string;
  city: string;
  vatNo: string;
  divisions: string[];
  selected: boolean;
}

function cell(v: unknown): string {
  return typeof v === "string" ? v.trim().slice(0, CELL_LIMIT) : typeof v === "number" && Number.isFinite(v) ? String(v) : "";
}

function row(key: string, hint: PartyKind, fields: Partial<Record<Field, unknown>>, divisions: unknown, validDivisions: ReadonlySet<string>): ImportRow {
  const stated = kindOf(fields.kind);
  const kind = hint === "client" ? "client" : stated && stated !== "client" ? stated : hint;
  return {
    key,
    kind,
    kindGuessed: hint !== "client" && !stated,
    name: cell(fields.name),
    contactPerson: cell(fields.contactPerson),
    phone: cell(fields.phone),
    email: cell(fields.email),
    city: cell(fields.city),
    vatNo: cell(fields.vatNo),
    divisions: hint === "client" || !Array.isArray(divisions) ? [] : [...new Set(divisions.filter((d): d is string => typeof d === "string" && validDivisions.has(d)))],
    selected: true,
  };
}

/** A sheet read here when it has recognisable columns; null when the service must read it. */
export function readPartySheet(rows: readonly (readonly string[])[], source: string, hint: PartyKind, validDivisions: ReadonlySet<string>): ImportRow[] | null {
  for (let h = 0; h < Math.min(rows.length, HEADER_SCAN); h++) {
    const cols = headerColumns(rows[h] ?? []);
    if (!cols) continue;
    const out: ImportRow[] = [];
    for (let i = h + 1; i < rows.length && out.length < PARTY_ROW_LIMIT; i++) {
      const r = rows[i] ?? [];
      const fields: Partial<Record<Field, unknown>> = {};
      for (const [f, at] of cols) fields[f] = r[at];
      const next = row(`${source}#${i + 1}`, hint, fields, [], validDivisions);
      if (next.name) out.push(next);
    }
    return out;
  }
  return null;
}

/** The service's answer as rows; anything not shaped like a party is left out. */
export function serviceRows(answer: unknown, source: string, hint: PartyKind, validDivisions: ReadonlySet<string>): ImportRow[] {
  const list = answer && typeof answer === "object" ? (answer as { parties?: unknown }).parties : null;
  if (!Array.isArray(list)) return [];
  const out: ImportRow[] = [];
  list.slice(0, PARTY_ROW_LIMIT).forEach((x, i) => {
    if (!x || typeof x !== "object") return;
    const o = x as Record<string, unknown>;
    const next = row(`${source}#${i + 1}`, hint, {
      name: o.name,
      contactPerson: o.contactPerson ?? o.contact_person ?? o.contact,
      phone: o.phone ?? o.mobile,
      email: o.email,
      city: o.city,
      vatNo: o.vatNo ?? o.vat_no ?? o.vat,
      kind: o.kind,
    }, o.divisions, validDivisions);
    if (next.name) out.push(next);
  });
  return out;
}

/** The sheet as text for the service, one row a line, cells tab-separated. */
export function sheetText(rows: readonly (readonly string[])[]): string {
  let out = "";
  for (const r of rows) {
    const line = r.map((c) => String(c ?? "").replace(/\s+/g, " ").trim()).join("\t").trim();
    if (!line) continue;
    if (out.length + line.length + 1 > TEXT_LIMIT) break;
    out += line + "\n";
  }
  return out;
}

/** The existing party a row stands for: the same kind and the same normalised name. */
export function existingParty(r: Pick<ImportRow, "name" | "kind">, parties: readonly Party[]): Party | null {
  const n = normalise(r.name);
  if (!n) return null;
  return parties.find((p) => p.kind === r.kind && normalise(p.name ?? "") === n) ?? null;
}

export type MissingField = "phone" | "city" | "divisions" | "contactPerson";

export function missingFields(r: ImportRow): MissingField[] {
  const out: MissingField[] = [];
  if (!r.phone) out.push("phone");
  if (!r.city) out.push("city");
  if (r.kind !== "client" && r.divisions.length === 0) out.push("divisions");
  if (!r.contactPerson) out.push("contactPerson");
  return out;
}

export interface ImportPlan {
  parties: Party[];
  added: number;
  merged: number;
}

const TEXT_FIELDS = ["contactPerson", "phone", "email", "city", "vatNo"] as const;

/** The party list with the selected rows added, or merged into their existing party (empty fields filled). */
export function applyImport(parties: readonly Party[], rows: readonly ImportRow[], newId: () => string = () => crypto.randomUUID(), now: Date = new Date()): ImportPlan {
  const out = [...parties];
  let added = 0, merged = 0;
  for (const r of rows) {
    if (!r.selected || !r.name.trim()) continue;
    const found = existingParty({ ...r, name: r.name.trim() }, out);
    if (found) {
      const at = out.indexOf(found);
      const next: Party = { ...found };
      for (const f of TEXT_FIELDS) if (!String(next[f] ?? "").trim() && r[f]) next[f] = r[f];
      if (r.kind !== "client" && (next.divisions ?? []).length === 0 && r.divisions.length) next.divisions = [...r.divisions];
      out[at] = next;
      merged++;
    } else {
      const p: Party = {
        id: newId(), kind: r.kind, name: r.name.trim(), contactPerson: r.contactPerson, phone: r.phone, email: r.email, city: r.city,
        vatNo: r.vatNo, crNo: "", divisions: r.kind === "client" ? [] : [...r.divisions], notes: "", createdAt: now.toISOString(),
      };
      out.push(p);
      added++;
    }
  }
  return { parties: out, added, merged };
}

export interface ImportFile {
  name: string;
  bytes: () => Promise<Uint8Array>;
}

export interface ImportDeps {
  readSheets: (name: string, bytes: Uint8Array) => Promise<{ name: string; rows: string[][] }[]>;
  pdfPages: (bytes: Uint8Array) => Promise<number | null>;
  prepareImage: (name: string, bytes: Uint8Array) => Promise<unknown>;
  extract: (body: Record<string, unknown>) => Promise<unknown>;
  toBase64: (bytes: Uint8Array) => string;
  progress?: (name: string, at: number, of: number) => void;
}

export interface ImportOutcome {
  rows: ImportRow[];
  /** Files left out for their type. */
  ignored: string[];
  errors: { file: string; notReadable: boolean; message: string }[];
}

/** Reads every accepted file in turn; a failing file is reported and the others go on. */
export async function importParties(files: readonly ImportFile[], hint: PartyKind, validDivisions: ReadonlySet<string>, deps: ImportDeps): Promise<ImportOutcome> {
  const accepted = files.filter((f) => fileKind(f.name) !== null);
  const outcome: ImportOutcome = { rows: [], ignored: files.filter((f) => fileKind(f.name) === null).map((f) => f.name), errors: [] };
  const kindHint = hint;
  for (let i = 0; i < accepted.length; i++) {
    const file = accepted[i]!;
    deps.progress?.(file.name, i + 1, accepted.length);
    const ask = (source: string, extra: Record<string, unknown>) =>
      deps.extract({ lang: "ar", kind_hint: kindHint, source_name: source, ...extra }).then((a) => serviceRows(a, source, hint, validDivisions));
    try {
      const bytes = await file.bytes();
      const kind = fileKind(file.name)!;
      if (kind === "sheet") {
        for (const sheet of await deps.readSheets(file.name, bytes)) {
          if (!sheet.rows.some((r) => r.some((c) => String(c ?? "").trim()))) continue;
          const source = `${file.name} / ${sheet.name}`;
          const local = readPartySheet(sheet.rows, source, hint, validDivisions);
          outcome.rows.push(...(local ?? (await ask(source, { text: sheetText(sheet.rows) }))));
        }
      } else if (kind === "pdf") {
        const pages = await deps.pdfPages(bytes).catch(() => null);
        const pdf: Record<string, unknown> = { name: file.name, data: deps.toBase64(bytes) };
        if (pages) pdf.pages = pages;
        outcome.rows.push(...(await ask(file.name, { pdf_file: pdf })));
      } else {
        outcome.rows.push(...(await ask(file.name, { images: [await deps.prepareImage(file.name, bytes)] })));
      }
    } catch (e) {
      const code = errorCode(e);
      outcome.errors.push({ file: file.name, notReadable: code === "not_found", message: errorMessage(e) });
    }
    if (outcome.rows.length > PARTY_ROW_LIMIT) outcome.rows.length = PARTY_ROW_LIMIT;
  }
  return outcome;
}
