// Pure rules of the account screens: the status answer, the profile key, relative times and the
// terms text. Everything here comes from the service, so every member is checked before use.
import { getLanguage, translate } from "../i18n";

export const GUEST_KEY = "guest";
const KEY_LIMIT = 64;

export type Account = Record<string, unknown>;

export interface Status {
  logged_in: boolean;
  account?: Account | null;
  offline?: boolean;
  blocked?: { code?: unknown; message?: unknown } | null;
  message?: string;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

export function statusOf(answer: unknown): Status {
  const a = isRecord(answer) ? answer : {};
  const status: Status = { logged_in: a.logged_in === true };
  if (isRecord(a.account)) status.account = a.account;
  if (a.offline === true) status.offline = true;
  if (isRecord(a.blocked)) status.blocked = a.blocked;
  if (typeof a.message === "string" && a.message !== "") status.message = a.message;
  return status;
}

export function accountOf(answer: unknown): Account | null {
  return isRecord(answer) ? answer : null;
}

// The owner's id names the data folder; a service that sends a flat account gives its own id.
function ownerId(account: Account | null | undefined): unknown {
  if (!account) return undefined;
  for (const member of ["owner", "user"]) {
    const rec = account[member];
    if (isRecord(rec) && rec.id !== undefined && rec.id !== null && rec.id !== "") return rec.id;
  }
  return account.id;
}

export function profileKeyOf(account: Account | null | undefined): string {
  const id = ownerId(account);
  if (id === undefined || id === null || id === "" || isRecord(id) || Array.isArray(id)) return GUEST_KEY;
  const key = String(id).replace(/[^A-Za-z0-9_-]/g, "_").slice(0, KEY_LIMIT);
  return key === "" ? GUEST_KEY : key;
}

export function emailOf(account: Account | null | undefined): string | null {
  const user = account && isRecord(account.user) ? account.user : null;
  return user && typeof user.email === "string" && user.email !== "" ? user.email : null;
}

export function companyCurrencyOf(account: Account | null | undefined): string {
  const company = account && isRecord(account.company) ? account.company : null;
  return company && typeof company.currency === "string" ? company.currency : "";
}

// true, false, or undefined when the account says nothing about the terms.
export function termsAccepted(account: Account | null | undefined): boolean | undefined {
  const terms = account && isRecord(account.terms) ? account.terms : null;
  return terms && typeof terms.accepted === "boolean" ? terms.accepted : undefined;
}

// Ids of the dropped-file copies that the company data still names (lower-cased, without repeats).
export function referencedDropped(text: string): string[] {
  const ids = new Set<string>();
  for (const m of text.matchAll(/dropped[\\/]*([0-9a-f]{16})/gi)) ids.add(m[1].toLowerCase());
  return [...ids];
}

const HOUR_MS = 3_600_000;

export function relativeTime(value: unknown, now: number = Date.now()): string {
  const at = typeof value === "number" ? (value < 1e12 ? value * 1000 : value) : typeof value === "string" ? Date.parse(value) : NaN;
  if (!Number.isFinite(at)) return "";
  const h = Math.floor((now - at) / HOUR_MS);
  const d = Math.floor(h / 24);
  if (h < 1) return translate("قبل لحظات");
  if (h < 24) return translate("قبل {n} ساعة", { n: h });
  if (d === 1) return translate("أمس");
  if (d < 60) return translate("قبل {n} يوم", { n: d });
  return new Date(at).toLocaleDateString(getLanguage() === "ar" ? "ar" : "en");
}

export interface TermsSection {
  title: string;
  paragraphs: string[];
}

export interface TermsText {
  title: string;
  sections: TermsSection[];
  version: string;
  summary: string[];
  date: string;
}

export function paragraphsOf(text: string): string[] {
  return text.split(/(?:\r?\n){2,}/).map((p) => p.trim()).filter((p) => p !== "");
}

const textOf = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");

// null when the answer lacks its sections or version: the dialog then offers the website instead.
export function termsTextOf(answer: unknown): TermsText | null {
  if (!isRecord(answer) || !Array.isArray(answer.sections)) return null;
  const version = textOf(answer.version);
  if (version === "") return null;
  return {
    title: textOf(answer.title),
    version,
    date: textOf(answer.date),
    summary: Array.isArray(answer.summary) ? answer.summary.map(textOf).filter((s) => s !== "") : [],
    sections: answer.sections.filter(isRecord).map((s) => ({ title: textOf(s.title), paragraphs: paragraphsOf(textOf(s.text)) })),
  };
}
