// The monthly quotes report: quotes sent, won and lost in a month, the win rate, the open quotes
// and the projects created, as one HTML document like the quotation.

import type { CompanyDb, Project } from "../pricing/model";
import { projectTotals } from "../pricing/totals";
import { dateText, formatMoney, roundMoney } from "../pricing/money";
import { currencyLabel } from "../pricing/currency";
import { translatorFor, type Language } from "../i18n";
import type { Translate } from "../pricing/external";
import { safeName } from "../tender/names";
import { esc } from "./escape";
import { isPictureUrl, partyName, DASH } from "./model";
import { effectiveTemplate } from "./template";
import { quoteCss } from "./styles";

export interface ReportRow {
  project: string;
  client: string;
  date: string;
  value: number;
  status: string;
}

export interface MonthlyReport {
  month: string;
  sent: ReportRow[];
  sentValue: number;
  won: number;
  wonValue: number;
  lost: number;
  /** Whole percent, or null when nothing was won or lost yet. */
  winRate: number | null;
  open: ReportRow[];
  openValue: number;
  created: number;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const WON = new Set(["won", "done"]);
const OPEN = new Set(["tender", "negotiation"]);

export const STATUS_LABELS: Record<string, string> = {
  draft: "مسودة", tender: "بانتظار الرد", negotiation: "قيد التفاوض", won: "فاز", lost: "لم يُرسَ", done: "منفّذ",
};

function sentOn(p: Project): string {
  return str(p.quoteSentAt) || str(p.quoteDate);
}

function localDay(iso: unknown): string {
  const d = new Date(str(iso));
  return Number.isNaN(d.getTime()) ? "" : dateText(d);
}

export function monthlyReport(db: CompanyDb, month: string): MonthlyReport {
  const projects = (db.projects ?? []).filter((p) => p.isSample !== true);
  const total = (p: Project) => projectTotals(p, db.settings).total;
  const row = (p: Project): ReportRow => ({ project: str(p.name), client: partyName(db, p.clientId) || DASH, date: sentOn(p), value: total(p), status: str(p.status) });
  const sent = projects.filter((p) => sentOn(p).startsWith(month + "-")).map(row);
  const wonRows = sent.filter((r) => WON.has(r.status));
  const allWon = projects.filter((p) => WON.has(str(p.status))).length;
  const allLost = projects.filter((p) => p.status === "lost").length;
  const open = projects.filter((p) => sentOn(p) && OPEN.has(str(p.status))).map(row);
  const sum = (rows: ReportRow[]) => roundMoney(rows.reduce((a, r) => a + r.value, 0));
  return {
    month,
    sent,
    sentValue: sum(sent),
    won: wonRows.length,
    wonValue: sum(wonRows),
    lost: sent.filter((r) => r.status === "lost").length,
    winRate: allWon + allLost > 0 ? Math.round((allWon / (allWon + allLost)) * 100) : null,
    open,
    openValue: sum(open),
    created: projects.filter((p) => localDay(p.createdAt).startsWith(month + "-")).length,
  };
}

function table(rows: ReportRow[], t: Translate): string {
  if (!rows.length) return `<p>${esc(t("لا شيء."))}</p>`;
  const head = [t("المشروع"), t("العميل"), t("التاريخ"), t("القيمة"), t("الحالة")].map((h) => `<th>${esc(h)}</th>`).join("");
  const body = rows.map((r) => `<tr><td>${esc(r.project)}</td><td>${esc(r.client)}</td><td>${esc(r.date)}</td><td class="num">${formatMoney(r.value)}</td><td>${esc(STATUS_LABELS[r.status] ? t(STATUS_LABELS[r.status]) : r.status)}</td></tr>`).join("");
  return `<table class="items"><thead><tr>${head}</tr></thead><tbody>${body}</tbody></table>`;
}

export function monthlyReportHtml(db: CompanyDb, report: MonthlyReport, lang: Language, fontBase?: string): string {
  const { t } = translatorFor(lang);
  const s = db.settings as Record<string, unknown>;
  const tpl = { ...effectiveTemplate(s), orientation: "portrait" as const };
  const currency = currencyLabel(db.settings.currency, true, t).text;
  const logo = isPictureUrl(s.logo) ? `<div class="logo"><img src="${esc(s.logo)}" alt=""></div>` : "";
  const figure = (label: string, value: string) => `<td><div>${esc(label)}</div><div class="name">${esc(value)}</div></td>`;
  const figures = [
    figure(t("عروض أُرسلت"), `${report.sent.length} · ${formatMoney(report.sentValue)}`),
    figure(t("فاز"), `${report.won} · ${formatMoney(report.wonValue)}`),
    figure(t("لم يُرسَ"), String(report.lost)),
    figure(t("نسبة الفوز"), report.winRate === null ? DASH : `${report.winRate}٪`),
  ].join("");
  const rtl = lang === "ar";
  return `<!DOCTYPE html>
<html lang="${lang}" dir="${rtl ? "rtl" : "ltr"}">
<head><meta charset="utf-8"><title>${esc(t("تقرير العروض"))} ${esc(report.month)}</title><style>${quoteCss(tpl, rtl, fontBase)}</style></head>
<body><main class="report">
<div class="company">${logo}<div class="name">${esc(str(s.companyName))}</div></div>
<h1 class="doc-title">${esc(t("تقرير العروض"))} ${esc(report.month)}</h1>
<table class="info figures"><tr>${figures}</tr></table>
<h3>${esc(t("العروض المرسلة في الشهر"))}</h3>${table(report.sent, t)}
<h3>${esc(t("عروض مفتوحة"))} (${formatMoney(report.openValue)})</h3>${table(report.open, t)}
<p>${esc(t("المبالغ بـ{c}. مشاريع أُنشئت في الشهر: {n}", { c: currency, n: report.created }))}</p>
</main></body></html>`;
}

export function monthlyReportName(db: CompanyDb, month: string): string {
  return safeName(`تقرير العروض - ${month} - ${str(db.settings.companyName)}`, 120, "pdf");
}
