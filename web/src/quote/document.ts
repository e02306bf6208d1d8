// The quotation as one self-contained HTML document in the quotation's language: the simple block
// layout, or the company's own layout with fields and blocks (sanitised first).

import type { CompanyDb, Project } from "../pricing/model";
import { formatMoney, formatQty } from "../pricing/money";
import { textKey, translatorFor, type Language } from "../i18n";
import type { Translate } from "../pricing/external";
import { buildQuoteModel, isPictureUrl, partyName, type Cell, type QuoteColumn, type QuoteModel, type QuoteRow } from "./model";
import { paymentSchedule } from "./payments";
import { amountWordsAr, amountWordsEn } from "./words";
import { quoteCss } from "./styles";
import { esc, escLines } from "./escape";
import { sanitizeLayout } from "./sanitize";
import { qrSvg, QrTooLong } from "./qr";

export const BLOCK_IDS = ["header", "title", "info", "items", "totals", "words", "payments", "terms", "signature", "qr", "stamp", "logo", "pagebreak", "hr"] as const;
export type BlockId = (typeof BLOCK_IDS)[number];

const SIMPLE_ORDER: BlockId[] = ["header", "title", "info", "items", "totals", "words", "payments", "terms", "signature", "qr", "stamp"];

export interface QuoteDocOptions {
  lang: Language;
  /** The displayed number (with its revision suffix); empty before the first issue. */
  number: string;
  /** The quote date "YYYY-MM-DD"; today when absent. */
  date?: string;
  now?: Date;
  /** Base address of the program's font assets. */
  fontBase?: string;
}

export interface QuoteDocument {
  html: string;
  model: QuoteModel;
  fields: Record<string, string>;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

function addDays(date: string, days: number): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return "";
  const d = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3] + days));
  return d.toISOString().slice(0, 10);
}

export function validUntil(date: string, validityDays: number): string {
  return validityDays > 0 ? addDays(date, validityDays) : "";
}

function cellHtml(col: QuoteColumn, row: QuoteRow): string {
  const v: Cell | undefined = col.key.startsWith("b_") ? row.breakdown[col.key.slice(2) as keyof QuoteRow["breakdown"]] : (row[col.key as keyof QuoteRow] as Cell);
  if (col.key === "img") return `<td>${isPictureUrl(row.img) ? `<img class="pic" src="${esc(row.img)}" alt="">` : ""}</td>`;
  if (typeof v === "number") {
    const text = col.key === "no" ? String(Math.round(v)) : col.key === "qty" ? formatQty(v) : formatMoney(v);
    return `<td class="num">${text}</td>`;
  }
  if (col.key === "desc") return `<td>${escLines(v)}</td>`;
  return `<td${col.key === "qty" || col.key === "unitPrice" || col.key === "total" || col.key.startsWith("b_") ? ' class="num"' : ""}>${esc(v ?? "")}</td>`;
}

export function buildFields(db: CompanyDb, project: Project, model: QuoteModel, opts: QuoteDocOptions, t: Translate): Record<string, string> {
  const s = db.settings as Record<string, unknown>;
  const client = (db.parties ?? []).find((p) => p.id === project.clientId) as Record<string, unknown> | undefined;
  const date = opts.date || model.info.date;
  const total = model.totals.find((x) => x.key === "total")?.value ?? 0;
  const pt = model.projectTotals;
  const area = project.builtUpArea;
  return {
    "doc.title": model.title,
    "doc.no": opts.number,
    "doc.date": date,
    "doc.valid": validUntil(date, model.tpl.validityDays),
    "doc.currency": model.currency,
    "project.name": str(project.name),
    "project.city": str(project.city).trim() ? t(str(project.city).trim()) : "",
    "project.notes": str(project.notes),
    "project.area": typeof area === "number" && area > 0 ? formatQty(area) : "",
    "client.name": partyName(db, project.clientId),
    "client.contact": str(client?.contactPerson),
    "client.phone": str(client?.phone),
    "client.email": str(client?.email),
    "client.city": str(client?.city).trim() ? t(str(client?.city).trim()) : "",
    "co.name": str(s.companyName),
    "co.nameEn": str(s.companyNameEn),
    "co.address": str(s.address),
    "co.addressEn": str(s.addressEn),
    "co.vat": str(s.vatNo),
    "co.cr": str(s.crNo),
    "co.phone": str(s.phone),
    "co.email": str(s.email),
    "tot.sub": formatMoney(pt.subtotal),
    "tot.discount": pt.discount > 0 ? formatMoney(-pt.discount) : "",
    "tot.net": formatMoney(pt.discount > 0 ? pt.net : pt.subtotal),
    "tot.vat": formatMoney(pt.vat),
    "tot.total": formatMoney(total),
    "tot.words": amountWordsAr(total, str(s.currency)),
    "tot.wordsEn": amountWordsEn(total, str(s.currency)),
    "tot.perM2": model.perM2 ? formatMoney(model.perM2.value) : "",
  };
}

function stampShown(s: Record<string, unknown>): boolean {
  return isPictureUrl(s.stamp) && s.showStamp !== false && s.stampOnQuotes !== false;
}

interface Ctx {
  db: CompanyDb;
  project: Project;
  model: QuoteModel;
  fields: Record<string, string>;
  t: Translate;
  lang: Language;
}

function infoPairs({ model, fields, t }: Ctx): [string, string][] {
  const pairs: [string, string][] = [
    [t("رقم العرض"), fields["doc.no"]],
    [t("التاريخ"), fields["doc.date"]],
    [t("المشروع"), model.info.project],
    [t("العميل"), model.info.client],
    [t("المدينة"), model.info.city],
  ];
  if (fields["doc.valid"]) pairs.push([t("صالح حتى"), fields["doc.valid"]]);
  return pairs;
}

function headerBlock({ db, fields, model, t }: Ctx): string {
  const s = db.settings as Record<string, unknown>;
  const logo = isPictureUrl(s.logo) ? `<div class="logo"><img src="${esc(s.logo)}" alt=""></div>` : "";
  const contact = (phone: string, email: string) => [phone, email].filter(Boolean).map(esc).join(" · ");
  const ar = [
    `<div class="name">${esc(fields["co.name"])}</div>`,
    fields["co.address"] && `<div>${escLines(fields["co.address"])}</div>`,
    fields["co.vat"] && `<div>${esc(t("الرقم الضريبي"))}: ${esc(fields["co.vat"])}</div>`,
    fields["co.cr"] && `<div>${esc(t("السجل التجاري"))}: ${esc(fields["co.cr"])}</div>`,
    (fields["co.phone"] || fields["co.email"]) && `<div>${contact(fields["co.phone"], fields["co.email"])}</div>`,
  ].filter(Boolean).join("");
  let en = "";
  if (model.tpl.bilingual && (fields["co.nameEn"] || fields["co.addressEn"])) {
    en = `<div class="en" dir="ltr">${[
      fields["co.nameEn"] && `<div class="name">${esc(fields["co.nameEn"])}</div>`,
      fields["co.addressEn"] && `<div>${escLines(fields["co.addressEn"])}</div>`,
      fields["co.vat"] && `<div>VAT No. ${esc(fields["co.vat"])}</div>`,
      fields["co.cr"] && `<div>C.R. ${esc(fields["co.cr"])}</div>`,
      (fields["co.phone"] || fields["co.email"]) && `<div>${contact(fields["co.phone"], fields["co.email"])}</div>`,
    ].filter(Boolean).join("")}</div>`;
  }
  return `<div class="company">${logo}<div class="ar">${ar}</div>${en}</div>`;
}

function infoBlock(ctx: Ctx): string {
  const pairs = infoPairs(ctx);
  const rows: string[] = [];
  for (let i = 0; i < pairs.length; i += 2) {
    const cell = (p?: [string, string]) => (p ? `<td><b>${esc(p[0])}</b></td><td>${esc(p[1])}</td>` : "<td></td><td></td>");
    rows.push(`<tr>${cell(pairs[i])}${cell(pairs[i + 1])}</tr>`);
  }
  return `<table class="info">${rows.join("")}</table>`;
}

function itemsBlock({ model, t }: Ctx): string {
  const cols = model.cols;
  const span = cols.length;
  const total = cols.reduce((a, c) => a + c.width, 0);
  const colgroup = cols.map((c) => `<col style="width:${((c.width / total) * 100).toFixed(2)}%">`).join("");
  const head = `<tr>${cols.map((c) => `<th${c.key === "unitPrice" || c.key === "total" ? ' class="num"' : ""}>${esc(c.title)}</th>`).join("")}</tr>`;
  const body: string[] = [];
  for (const g of model.groups) {
    if (g.label) body.push(`<tr class="group"><td colspan="${span}">${esc(g.label)}</td></tr>`);
    for (const r of g.rows) body.push(`<tr>${cols.map((c) => cellHtml(c, r)).join("")}</tr>`);
    if (g.label && model.subtotals)
      body.push(`<tr class="group-total"><td colspan="${span - 1}">${esc(t("إجمالي {g}", { g: g.label }))}</td><td class="num">${formatMoney(g.subtotal)}</td></tr>`);
  }
  const notes: string[] = [];
  if (model.unpricedOrPartial) notes.push(t("غير مسعّر أو مسعّر جزئياً: {n} بنداً.", { n: model.unpricedOrPartial }));
  if (model.pendingQty) notes.push(t("ملاحظة: {v0} بند كميته تُحدد لاحقاً، ولا يدخل في الإجمالي.", { v0: model.pendingQty }));
  return `<table class="items"><colgroup>${colgroup}</colgroup><thead>${head}</thead><tbody>${body.join("")}</tbody></table>${notes.map((n) => `<p class="warn">${esc(n)}</p>`).join("")}`;
}

function totalsBlock({ model, t }: Ctx): string {
  const cur = esc(model.currency);
  const rows = model.totals.map((r) => `<tr${r.strong ? ' class="grand"' : ""}><td>${esc(r.label)}</td><td class="num">${formatMoney(r.value)} ${cur}</td></tr>`);
  if (model.perM2) rows.push(`<tr><td>${esc(t("سعر المتر المربع ({a} م²)", { a: formatQty(model.perM2.area) }))}</td><td class="num">${formatMoney(model.perM2.value)} ${cur}</td></tr>`);
  return `<table class="totals">${rows.join("")}</table>`;
}

function wordsBlock({ model, fields }: Ctx): string {
  const en = model.tpl.bilingual ? `<div class="en" dir="ltr">${esc(fields["tot.wordsEn"])}</div>` : "";
  return `<div class="words"><div>${esc(fields["tot.words"])}</div>${en}</div>`;
}

function paymentsBlock({ project, model, t }: Ctx): string {
  const total = model.totals.find((r) => r.key === "total")?.value ?? 0;
  const p = paymentSchedule(project.payments, model.tpl.payments, total);
  if (!p.rows.length) return "";
  const rows = p.rows.map((r, i) => `<tr><td class="num">${i + 1}</td><td>${esc(r.label)}</td><td class="num">${formatQty(r.pct)}٪</td><td class="num">${formatMoney(r.amount)}</td></tr>`);
  rows.push(`<tr class="group-total"><td></td><td>${esc(t("المجموع"))}</td><td class="num">${formatQty(p.pctSum)}٪</td><td class="num">${formatMoney(p.amountSum)}</td></tr>`);
  return `<table class="payments"><thead><tr><th>${esc(t("م"))}</th><th>${esc(t("الدفعة"))}</th><th>${esc(t("النسبة"))}</th><th>${esc(t("المبلغ"))}</th></tr></thead><tbody>${rows.join("")}</tbody></table>`;
}

function block(id: string, ctx: Ctx): string {
  const { model, fields, t, db } = ctx;
  const s = db.settings as Record<string, unknown>;
  switch (id) {
    case "header": return headerBlock(ctx);
    case "title": return `<h1 class="doc-title">${esc(model.title)}</h1>`;
    case "info": return infoBlock(ctx);
    case "items": return itemsBlock(ctx);
    case "totals": return totalsBlock(ctx);
    case "words": return wordsBlock(ctx);
    case "payments": return paymentsBlock(ctx);
    case "terms": return model.tpl.terms.trim() ? `<div class="terms"><h3>${esc(t("الشروط والملاحظات"))}</h3><div>${escLines(model.tpl.terms)}</div></div>` : "";
    case "signature": return `<div class="signature"><div>${esc(t("عن الشركة: الاسم والتوقيع"))}</div><div>${esc(t("عن العميل: الاسم والتوقيع"))}</div></div>`;
    case "stamp": return stampShown(s) ? `<div class="stamp"><img src="${esc(s.stamp)}" alt=""></div>` : "";
    case "logo": return isPictureUrl(s.logo) ? `<div class="logo"><img src="${esc(s.logo)}" alt=""></div>` : "";
    case "pagebreak": return `<div class="page-break"></div>`;
    case "hr": return `<hr class="rule">`;
    case "qr": return qrBlock(ctx);
    default: return fields[id] !== undefined ? esc(fields[id]) : "";
  }
}

export const QR_TOO_LONG = textKey("بيانات العرض أطول مما يتسع له رمز QR. اختصر اسم الشركة أو العنوان، أو أخفِ رمز QR.");

/** The lines a phone camera reads from the QR code, empty ones dropped. */
export function qrText({ model, fields, t }: Ctx): string {
  const lines = [
    [model.title, fields["doc.no"]].filter(Boolean).join(" "),
    fields["co.name"],
    fields["co.vat"] && `${t("الرقم الضريبي")}: ${fields["co.vat"]}`,
    fields["doc.date"] && `${t("التاريخ")}: ${fields["doc.date"]}`,
    `${t("الإجمالي شامل الضريبة")}: ${fields["tot.total"]} ${model.currency}`,
    fields["doc.valid"] && `${t("صالح حتى")}: ${fields["doc.valid"]}`,
  ];
  return lines.filter((l) => l && l.trim()).join("\n");
}

function qrBlock(ctx: Ctx): string {
  try {
    return `<div class="qr">${qrSvg(qrText(ctx))}<div>${esc(ctx.t("امسح الرمز للتحقق من بيانات العرض"))}</div></div>`;
  } catch (e) {
    if (e instanceof QrTooLong) throw new Error(ctx.t(QR_TOO_LONG));
    throw e;
  }
}

function simpleBlocks(ctx: Ctx): string {
  const tpl = ctx.model.tpl;
  return SIMPLE_ORDER.filter((id) => {
    if (tpl.hide[id]) return false;
    if (id === "words") return tpl.words;
    if (id === "signature") return tpl.signature;
    if (id === "qr") return tpl.qr;
    return true;
  }).map((id) => block(id, ctx)).join("\n");
}

function coverPage(ctx: Ctx): string {
  const { model, fields, db } = ctx;
  const s = db.settings as Record<string, unknown>;
  const logo = isPictureUrl(s.logo) ? `<div class="logo"><img src="${esc(s.logo)}" alt=""></div>` : "";
  const dl = infoPairs(ctx).map(([k, v]) => `<dt>${esc(k)}</dt><dd>${esc(v)}</dd>`).join("");
  return `<section class="cover">${logo}<div class="name"><b>${esc(fields["co.name"])}</b></div><h1>${esc(model.title)}</h1><dl>${dl}</dl>${fields["doc.no"] ? `<div>${esc(fields["doc.no"])}</div>` : ""}${model.tpl.coverIntro ? `<p>${escLines(model.tpl.coverIntro)}</p>` : ""}${model.tpl.coverContact ? `<p>${escLines(model.tpl.coverContact)}</p>` : ""}</section>`;
}

export const DEFAULT_ADVANCED_HTML = [
  '<div data-b="header"></div>',
  '<h1 class="doc-title"><span data-f="doc.title"></span></h1>',
  '<p>رقم العرض <span data-f="doc.no"></span> — التاريخ: <span data-f="doc.date"></span></p>',
  '<p>السادة / <span data-f="client.name"></span> المحترمين</p>',
  '<p>يسرّنا أن نقدّم لكم عرض سعرنا لمشروع <span data-f="project.name"></span> في <span data-f="project.city"></span>:</p>',
  '<div data-b="items"></div>', '<div data-b="totals"></div>', '<div data-b="words"></div>', '<div data-b="payments"></div>',
  '<div data-b="terms"></div>', '<div data-b="signature"></div>', '<div data-b="stamp"></div>',
].join("\n");

function advancedBody(html: string, ctx: Ctx): string {
  return sanitizeLayout(html, {
    field: (name) => ctx.fields[name] ?? "",
    block: (id) => ((BLOCK_IDS as readonly string[]).includes(id) ? block(id, ctx) : ""),
  });
}

export function buildQuoteDocument(db: CompanyDb, project: Project, opts: QuoteDocOptions): QuoteDocument {
  const { t } = translatorFor(opts.lang);
  const model = buildQuoteModel(db, project, { t, date: opts.now });
  const fields = buildFields(db, project, model, opts, t);
  const ctx: Ctx = { db, project, model, fields, t, lang: opts.lang };
  const rtl = opts.lang === "ar";
  const advanced = model.tpl.mode === "advanced" && model.tpl.advancedHtml.trim() !== "";
  const body = (model.tpl.cover ? coverPage(ctx) : "") + `<main class="quote">${advanced ? advancedBody(model.tpl.advancedHtml, ctx) : simpleBlocks(ctx)}</main>`;
  const title = `${model.title} - ${str(project.name)}`;
  const html = `<!DOCTYPE html>
<html lang="${opts.lang}" dir="${rtl ? "rtl" : "ltr"}">
<head><meta charset="utf-8"><title>${esc(title)}</title>
<style>${quoteCss(model.tpl, rtl, opts.fontBase)}</style></head>
<body>${body}</body>
</html>`;
  return { html, model, fields };
}
