// What the screens call: a document or workbook built and handed to the save service.

import type { CompanyDb, Project } from "../pricing/model";
import { todayText } from "../pricing/money";
import { getLanguage, translatorFor, type Language } from "../i18n";
import { safeName } from "../tender/names";
import { isDesktop } from "../shell/api";
import { saveBytes, savePdfHtml } from "../shell/save";
import { buildQuoteDocument } from "./document";
import { displayedNumber } from "./number";
import { quotePdfName, saveOrPrint } from "./output";
import { boqWorkbook, materialsFileName, materialsWorkbook } from "./xlsx/listWorkbooks";
import { quoteWorkbook, type QuoteWorkbookOptions } from "./xlsx/quoteWorkbook";
import { monthlyReport, monthlyReportHtml, monthlyReportName } from "./report";

const EXCEL = { name: "Excel", extensions: ["xlsx"] };

export function quoteLanguage(project: Record<string, unknown>): Language {
  return project.quoteLang === "ar" || project.quoteLang === "en" ? project.quoteLang : getLanguage();
}

/** The quotation as PDF (or printed without the desktop side), under its displayed number and date. */
export async function saveQuotePdf(db: CompanyDb, project: Project): Promise<{ name: string; path?: string } | null> {
  const number = displayedNumber(project);
  const { html, model } = buildQuoteDocument(db, project, {
    lang: quoteLanguage(project),
    number,
    date: typeof project.quoteDate === "string" ? project.quoteDate : undefined,
  });
  return saveOrPrint({ desktop: isDesktop, savePdfHtml }, quotePdfName(number, project.name), html, model.tpl.orientation === "landscape");
}

/** The BOQ export of the project page: false when the user cancelled the save dialog. */
export async function exportBoq(db: CompanyDb, project: Project, choice: { lang: Language; emptyRates: boolean; name: string }): Promise<boolean> {
  const bytes = await boqWorkbook(db, project, { lang: choice.lang, blankRates: choice.emptyRates });
  return (await saveBytes(choice.name, bytes, EXCEL)) !== null;
}

export function quoteWorkbookName(project: Pick<Project, "name">, lang: Language, now: Date = new Date()): string {
  return safeName(`${translatorFor(lang).t("عرض سعر")} - ${project.name} - ${todayText(now)}`, 120, "xlsx");
}

export async function exportQuoteWorkbook(db: CompanyDb, project: Project, opts: QuoteWorkbookOptions): Promise<boolean> {
  const bytes = await quoteWorkbook(db, project, opts);
  return (await saveBytes(quoteWorkbookName(project, opts.lang), bytes, EXCEL)) !== null;
}

export async function exportMaterials(db: CompanyDb, project: Project, lang: Language): Promise<boolean> {
  const bytes = await materialsWorkbook(db, project, lang);
  return (await saveBytes(materialsFileName(project, lang), bytes, EXCEL)) !== null;
}

/** The monthly quotes report in the interface language, saved as PDF in portrait or printed. */
export async function saveMonthlyReport(db: CompanyDb, month: string): Promise<{ name: string; path?: string } | null> {
  const html = monthlyReportHtml(db, monthlyReport(db, month), getLanguage());
  return saveOrPrint({ desktop: isDesktop, savePdfHtml }, monthlyReportName(db, month), html, false);
}
