// The getting-started steps of the home screen and when each counts as done.
import { textKey } from "../i18n";
import { hasPositiveRate, type CompanyDb } from "../data/model";

export type StepId = "project" | "lines" | "price" | "company" | "quote";

export interface Step {
  id: StepId;
  label: string;
  done: boolean;
}

// The names the sample company starts with, in either language.
export const SAMPLE_COMPANY_NAMES: readonly string[] = ["شركة المثال للمقاولات", "Example Contracting Co."];

export function startSteps(db: CompanyDb): Step[] {
  const real = db.projects.filter((p) => p.isSample !== true);
  const s = db.settings;
  return [
    { id: "project", label: textKey("أنشئ مشروعاً"), done: real.length > 0 },
    { id: "lines", label: textKey("أضف بنود المشروع (من مخطط أو جدول أو يدوياً)"), done: real.some((p) => p.lines.length > 0) },
    { id: "price", label: textKey("سعّر البنود"), done: real.some((p) => p.lines.some(hasPositiveRate)) },
    {
      id: "company", label: textKey("أكمل بيانات شركتك"),
      done: !SAMPLE_COMPANY_NAMES.includes(s.companyName ?? "") || (typeof s.logo === "string" && s.logo !== ""),
    },
    { id: "quote", label: textKey("صدّر أول عرض سعر للعميل"), done: db.projects.some((p) => typeof p.quoteNo === "string" && p.quoteNo !== "") },
  ];
}
