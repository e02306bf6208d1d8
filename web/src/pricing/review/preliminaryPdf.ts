// The preliminary quotation document: A4 portrait, the estimate's range before and with VAT.

import type { CompanyDb, Project } from "../model";
import { formatMoney, formatQty, todayText } from "../money";
import { esc } from "../../quote/escape";
import { isPictureUrl, partyName } from "../../quote/model";
import { safeName } from "../../tender/names";
import { translatorFor, type Language } from "../../i18n";
import type { Translate } from "../external";
import { preliminaryRange, type Estimate } from "./preliminary";

export const TYPE_NAMES: Record<string, string> = { villa: "فيلا", apartment: "شقة", commercial: "مبنى تجاري", renovation: "ترميم" };
export const LEVEL_NAMES: Record<string, string> = { basic: "اقتصادي", mid: "متوسط", lux: "فاخر" };

export function typeName(e: Estimate, t: Translate): string {
  return Object.prototype.hasOwnProperty.call(TYPE_NAMES, e.type) ? t(TYPE_NAMES[e.type]) : e.type;
}
export function levelName(e: Estimate, t: Translate): string {
  return Object.prototype.hasOwnProperty.call(LEVEL_NAMES, e.level) ? t(LEVEL_NAMES[e.level]) : e.level;
}

export function preliminaryName(project: Pick<Project, "name">, lang: Language): string {
  return safeName(translatorFor(lang).t("عرض سعر مبدئي - {p}", { p: String(project.name ?? "") }), 120, "pdf");
}

export function preliminaryHtml(db: CompanyDb, project: Project, e: Estimate, lang: Language, now: Date = new Date()): string {
  const t = translatorFor(lang).t as Translate;
  const s = db.settings as Record<string, unknown>;
  const vat = Number(db.settings.vatPct) || 0;
  const r = preliminaryRange(e, vat);
  const cur = esc(String(db.settings.currency ?? ""));
  const logo = isPictureUrl(s.logo) ? `<img class="logo" src="${esc(s.logo)}" alt="">` : "";
  const rtl = lang === "ar";
  const row = (label: string, a: number, b: number) => `<tr><th>${esc(label)}</th><td>${formatMoney(a)} ${cur}</td><td>${formatMoney(b)} ${cur}</td></tr>`;
  return `<!DOCTYPE html>
<html lang="${lang}" dir="${rtl ? "rtl" : "ltr"}"><head><meta charset="utf-8"><title>${esc(t("عرض سعر مبدئي"))}</title>
<style>
@page { size: A4 portrait; margin: 16mm; }
body { font-family: Tahoma, sans-serif; font-size: 11pt; color: #1f2933; }
header { display: flex; justify-content: space-between; align-items: center; border-bottom: 2px solid #1f6f4f; padding-bottom: 8px; }
h1 { color: #1f6f4f; font-size: 18pt; margin: 0; }
.logo { max-height: 64px; max-width: 160px; }
table { width: 100%; border-collapse: collapse; margin-top: 12px; }
th, td { border: 1px solid #cfd8d3; padding: 6px 8px; text-align: start; }
thead th { background: #1f6f4f; color: #fff; }
.info td { border: 0; padding: 2px 0; }
.note { margin-top: 16px; color: #52606d; }
</style></head>
<body>
<header><div><h1>${esc(t("عرض سعر مبدئي"))}</h1><div>${esc(String(s.companyName ?? ""))}</div></div>${logo}</header>
<table class="info"><tbody>
<tr><td>${esc(t("العميل"))}: ${esc(partyName(db, project.clientId) || "—")}</td><td>${esc(t("التاريخ"))}: ${todayText(now)}</td></tr>
<tr><td>${esc(t("المشروع"))}: ${esc(String(project.name ?? ""))}</td><td>${esc(t("المدينة"))}: ${esc(project.city ? t(String(project.city)) : "—")}</td></tr>
</tbody></table>
<table><thead><tr><th>${esc(t("نوع المبنى"))}</th><th>${esc(t("المستوى"))}</th><th>${esc(t("المساحة (م²)"))}</th><th>${esc(t("سعر المتر"))}</th></tr></thead>
<tbody><tr><td>${esc(typeName(e, t))}</td><td>${esc(levelName(e, t))}</td><td>${formatQty(e.area)}</td><td>${formatMoney(r.rateLow)} – ${formatMoney(r.rateHigh)} ${cur}</td></tr></tbody></table>
<table><thead><tr><th></th><th>${esc(t("من"))}</th><th>${esc(t("إلى"))}</th></tr></thead><tbody>
${row(t("الإجمالي قبل الضريبة"), r.from, r.to)}
${row(t("ضريبة القيمة المضافة {p}٪", { p: vat }), r.vatFrom, r.vatTo)}
${row(t("الإجمالي شامل الضريبة"), r.totalFrom, r.totalTo)}
</tbody></table>
<p class="note">${esc(t("هذا تقدير مبدئي بسعر المتر المربع، والسعر النهائي يُحدد بعد حصر الكميات وتسعير البنود."))}</p>
</body></html>`;
}
