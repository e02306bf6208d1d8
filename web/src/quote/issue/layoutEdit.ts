// The free layout as the designer edits it: stored HTML is read through an allow-list that keeps the
// field and block markers (as non-editable spans and elements), so nothing else from the stored text
// reaches the editor. The document itself is sanitised again when printed.

import { BLOCK_IDS } from "../document";
import { esc } from "../escape";
import { textKey } from "../../i18n";

export const FIELD_KEYS = [
  "doc.title", "doc.no", "doc.date", "doc.valid", "doc.currency",
  "project.name", "project.city", "project.notes", "project.area",
  "client.name", "client.contact", "client.phone", "client.email", "client.city",
  "co.name", "co.nameEn", "co.address", "co.addressEn", "co.vat", "co.cr", "co.phone", "co.email",
  "tot.sub", "tot.discount", "tot.net", "tot.vat", "tot.total", "tot.words", "tot.wordsEn", "tot.perM2",
] as const;

/** What each field holds, as the designer lists it. */
export const FIELD_LABELS: Record<(typeof FIELD_KEYS)[number], string> = {
  "doc.title": textKey("عنوان المستند"), "doc.no": textKey("رقم العرض"), "doc.date": textKey("تاريخ العرض"),
  "doc.valid": textKey("صالح حتى"), "doc.currency": textKey("العملة"),
  "project.name": textKey("اسم المشروع"), "project.city": textKey("مدينة المشروع"), "project.notes": textKey("ملاحظات المشروع"),
  "project.area": textKey("مساحة البناء"),
  "client.name": textKey("اسم العميل"), "client.contact": textKey("مسؤول التواصل لدى العميل"), "client.phone": textKey("هاتف العميل"),
  "client.email": textKey("بريد العميل"), "client.city": textKey("مدينة العميل"),
  "co.name": textKey("اسم الشركة"), "co.nameEn": textKey("اسم الشركة بالإنجليزية"), "co.address": textKey("عنوان الشركة"),
  "co.addressEn": textKey("عنوان الشركة بالإنجليزية"), "co.vat": textKey("الرقم الضريبي"), "co.cr": textKey("السجل التجاري"),
  "co.phone": textKey("هاتف الشركة"), "co.email": textKey("بريد الشركة"),
  "tot.sub": textKey("المجموع"), "tot.discount": textKey("مبلغ الخصم إن وُجد"), "tot.net": textKey("الإجمالي بعد الخصم"),
  "tot.vat": textKey("الضريبة"), "tot.total": textKey("الإجمالي شامل الضريبة"), "tot.words": textKey("الإجمالي كتابةً"),
  "tot.wordsEn": textKey("الإجمالي كتابةً بالإنجليزية"), "tot.perM2": textKey("السعر للمتر المربع"),
};

/** The elements of the layout, as the designer lists them. */
export const BLOCK_LABELS: Record<(typeof BLOCK_IDS)[number], string> = {
  header: textKey("رأس الشركة"), title: textKey("العنوان"), info: textKey("بيانات العرض"), items: textKey("جدول البنود"),
  totals: textKey("الإجماليات"), words: textKey("المبلغ كتابةً"), payments: textKey("جدول الدفعات"), terms: textKey("الشروط والملاحظات"),
  signature: textKey("التوقيع"), qr: textKey("رمز التحقق"), stamp: textKey("الختم"), logo: textKey("الشعار"),
  pagebreak: textKey("فاصل صفحة"), hr: textKey("خط فاصل"),
};

/** What some blocks hold, shown when the pointer rests on them in the element list. */
export const BLOCK_HINTS: Partial<Record<(typeof BLOCK_IDS)[number], string>> = {
  terms: textKey("من إعدادات القالب"), qr: textKey("بيانات العرض للتحقق بكاميرا الجوال"), pagebreak: textKey("ما بعده يبدأ في صفحة جديدة"),
};

export const FIELD_CATEGORIES: Record<string, string> = { doc: "المستند", project: "المشروع", client: "العميل", co: "الشركة", tot: "الإجماليات" };

const FIELDS = new Set<string>(FIELD_KEYS);
const BLOCKS = new Set<string>(BLOCK_IDS);
const TAGS = new Set(["p", "div", "span", "b", "strong", "i", "em", "u", "br", "h1", "h2", "h3", "table", "tbody", "tr", "td", "th", "ul", "ol", "li", "hr", "font", "small"]);
const DROP = new Set(["script", "style", "iframe", "object", "embed", "template", "svg", "math", "textarea", "select", "title", "head", "link", "meta", "base", "form", "img", "video", "audio", "canvas"]);
const VOID = new Set(["br", "hr"]);
const ALIGN = /^(left|right|center|justify)$/;

export function fieldMarker(key: string): string {
  return FIELDS.has(key) ? `<span data-f="${esc(key)}" contenteditable="false" class="fld">{${esc(key)}}</span>` : "";
}

export function blockMarker(id: string): string {
  return BLOCKS.has(id) ? `<div data-b="${esc(id)}" contenteditable="false" class="blk">[${esc(id)}]</div>` : "";
}

function attrs(el: Element): string {
  let out = "";
  const align = (el.getAttribute("align") ?? "").toLowerCase();
  if (ALIGN.test(align)) out += ` align="${align}"`;
  const style = el.getAttribute("style") ?? "";
  const ta = /text-align\s*:\s*(left|right|center|justify)/i.exec(style);
  if (ta) out += ` style="text-align: ${ta[1].toLowerCase()}"`;
  const size = el.getAttribute("size") ?? "";
  if (el.tagName.toLowerCase() === "font" && /^[1-7]$/.test(size)) out += ` size="${size}"`;
  const color = el.getAttribute("color") ?? "";
  if (/^#[0-9a-f]{3,8}$/i.test(color)) out += ` color="${color}"`;
  for (const a of ["colspan", "rowspan"]) {
    const v = el.getAttribute(a) ?? "";
    if (/^\d{1,2}$/.test(v)) out += ` ${a}="${v}"`;
  }
  return out;
}

function write(node: Node): string {
  if (node.nodeType === 3) return esc(node.nodeValue ?? "");
  if (node.nodeType !== 1) return "";
  const el = node as Element;
  const tag = el.tagName.toLowerCase();
  if (DROP.has(tag)) return "";
  const b = el.getAttribute("data-b");
  if (b !== null) return blockMarker(b);
  const f = el.getAttribute("data-f");
  if (f !== null) return fieldMarker(f);
  const inner = Array.from(el.childNodes).map(write).join("");
  if (!TAGS.has(tag)) return inner;
  if (VOID.has(tag)) return `<${tag}>`;
  return `<${tag}${attrs(el)}>${inner}</${tag}>`;
}

/** The stored layout (or the editor's content) through the allow-list, markers kept. */
export function editableLayout(html: string, parser: DOMParser = new DOMParser()): string {
  const doc = parser.parseFromString(`<!DOCTYPE html><html><body>${String(html ?? "").slice(0, 200_000)}</body></html>`, "text/html");
  return Array.from(doc.body.childNodes).map(write).join("");
}

/** Fields matching a search, with the count of each category. */
export function fieldList(search: string, category: string | null): { keys: string[]; counts: Record<string, number> } {
  const q = search.trim().toLowerCase();
  const found = FIELD_KEYS.filter((k) => !q || k.toLowerCase().includes(q) || FIELD_LABELS[k].includes(search.trim()));
  const counts: Record<string, number> = {};
  for (const k of found) {
    const c = k.split(".")[0];
    counts[c] = (counts[c] ?? 0) + 1;
  }
  return { keys: category ? found.filter((k) => k.startsWith(category + ".")) : found, counts };
}
