// Issuing a quotation (save as PDF or print): the incomplete-offer question, the number or the next
// revision, the offer to keep new prices in the library, and the document under its number.

import type { CompanyDb, Item, PriceRecord, Project } from "../../pricing/model";
import { projectTotals } from "../../pricing/totals";
import { newLibraryPrices, type NewPrices } from "../../pricing/market";
import { formatMoney, todayText } from "../../pricing/money";
import { buildQuoteModel } from "../model";
import { effectiveTemplate } from "../template";
import { translatorFor, type Language } from "../../i18n";
import { tr, type Translate } from "../../pricing/external";
import { planIssue, snapshotOf, type IssuePlan } from "./revisions";

export type IssueKind = "pdf" | "print";

/** The snapshot of a project's quotation as it would be printed now. */
export function projectSnapshot(db: CompanyDb, project: Project, lang: Language, rev: number, date: string, now: Date) {
  const t = translatorFor(lang).t as Translate;
  return snapshotOf(buildQuoteModel(db, project, { t, date: now }), rev, date, lang);
}

export function issuePlan(db: CompanyDb, project: Project, lang: Language, now: Date = new Date()): IssuePlan {
  return planIssue({
    project,
    prefix: effectiveTemplate(db.settings).numberPrefix,
    nextQuoteNo: db.settings.nextQuoteNo,
    today: now,
    todayText: todayText(now),
    lang,
    snapshot: (l, rev, date) => projectSnapshot(db, project, l, rev, date, now),
  });
}

export interface Incomplete {
  message: string;
  /** The wording of the way out and the step it opens. */
  fixLabel: string;
  fixStep: "qty" | "price";
}

/** The question before issuing an offer with unpriced lines or pending quantities, or null. */
export function incompleteOffer(db: CompanyDb, project: Project, t: Translate = tr): Incomplete | null {
  const totals = projectTotals(project, db.settings);
  const parts: string[] = [];
  if (totals.unpricedLines) parts.push(t("{n} بنداً دون سعر", { n: totals.unpricedLines }));
  if (totals.pendingQtyLines) parts.push(t("{n} بنداً كميته تُحدد لاحقاً", { n: totals.pendingQtyLines }));
  if (!parts.length) return null;
  const onlyQty = totals.unpricedLines === 0;
  return {
    message: t("في العرض {parts}، ولا تدخل في الإجمالي. أتصدره الآن؟", { parts: parts.join(t(" و")) }),
    fixLabel: onlyQty ? t("أكمل الكميات أولاً") : t("أكمل الأسعار أولاً"),
    fixStep: onlyQty ? "qty" : "price",
  };
}

export function revisionQuestion(plan: Extract<IssuePlan, { kind: "changed" }>, currency: string, t: Translate = tr): string {
  return t("تغيّر العرض {n} منذ آخر إصدار: كان إجماليه {a} وصار {b} {c}. أتصدره إصداراً جديداً برقم {m}؟ (إن لم تفعل يُطبع بالرقم الحالي.)", {
    n: plan.number,
    a: formatMoney(plan.oldTotal),
    b: formatMoney(plan.newTotal),
    c: currency,
    m: plan.nextNumber,
  });
}

/** New prices of a project written into the library as saved prices; the lines point at them. */
export function saveNewPrices(db: CompanyDb, project: Project, found: NewPrices, newId: () => string, now: Date = new Date()): { db: CompanyDb; project: Project } {
  const date = todayText(now);
  const city = project.city || db.settings.city || "";
  const prices: PriceRecord[] = [];
  const items: Item[] = [];
  const sourceOf = new Map<string, Record<string, string>>();
  const record = (itemId: string, covers: PriceRecord["covers"], price: number, lineIds: string[]) => {
    const p: PriceRecord = { id: newId(), itemId, source: "catalog", covers, price, includesVat: false, date, city, fromProject: project.id };
    prices.push(p);
    for (const id of lineIds) sourceOf.set(id, { ...(sourceOf.get(id) ?? {}), [covers]: p.id, item: itemId });
  };
  for (const u of found.updates) record(u.itemId, u.covers, u.price, u.lineIds);
  for (const n of found.newItems) {
    const item: Item = { id: newId(), code: n.code, division: n.division, category: "", name: n.name, spec: "", unit: n.unit, createdAt: now.toISOString() };
    items.push(item);
    for (const [c, v] of Object.entries(n.rates)) if (typeof v === "number") record(item.id, c as PriceRecord["covers"], v, n.lineIds);
  }
  const lines = project.lines.map((l) => {
    const s = sourceOf.get(l.id);
    if (!s) return l;
    const { item, ...bySource } = s;
    return { ...l, itemId: l.itemId ?? item, rateSources: { ...(l.rateSources ?? {}), ...bySource } };
  });
  return { db: { ...db, items: [...db.items, ...items], prices: [...db.prices, ...prices] }, project: { ...project, lines } };
}

export interface IssueDeps {
  current(): CompanyDb;
  /** Writes the project's fields (and the company's counter) in one store change. */
  commit(projectId: string, patch: Record<string, unknown>, nextQuoteNo?: number): void;
  /** Writes the new library prices. */
  keepPrices(projectId: string, found: NewPrices): void;
  ask(message: string, ok: string, cancel: string): Promise<boolean>;
  goStep(step: "qty" | "price"): void;
  /** Saves or prints the document; false when it reached no file (the save was cancelled or failed). */
  output(project: Project, kind: IssueKind): Promise<boolean>;
  lang(project: Project): Language;
  now(): Date;
  t: Translate;
}

export type IssueOutcome = "cancelled" | "issued" | "reprinted" | "undelivered";

/** The whole issue flow; answers whether a new number or revision was issued and delivered. */
export async function issueQuote(deps: IssueDeps, projectId: string, kind: IssueKind): Promise<IssueOutcome> {
  const t = deps.t;
  let db = deps.current();
  let project = db.projects.find((p) => p.id === projectId);
  if (!project) return "cancelled";
  const gap = incompleteOffer(db, project, t);
  if (gap && !(await deps.ask(gap.message, t("أصدره كما هو"), gap.fixLabel))) {
    deps.goStep(gap.fixStep);
    return "cancelled";
  }
  if (gap) {
    // The offer is taken as it is once the question was answered.
    db = deps.current();
    project = db.projects.find((p) => p.id === projectId);
    if (!project) return "cancelled";
  }
  const lang = deps.lang(project);
  const now = deps.now();
  const plan = issuePlan(db, project, lang, now);
  let raised = false;
  if (plan.kind === "first") {
    deps.commit(projectId, plan.patch, plan.nextQuoteNo);
    raised = true;
  } else if (plan.kind === "record") deps.commit(projectId, plan.patch);
  else if (plan.kind === "changed") {
    const currency = String(db.settings.currency ?? "");
    if (await deps.ask(revisionQuestion(plan, currency, t), t("أصدر {m}", { m: plan.nextNumber }), t("اطبع بالرقم الحالي"))) {
      deps.commit(projectId, plan.patch);
      raised = true;
    }
  }
  db = deps.current();
  project = db.projects.find((p) => p.id === projectId) ?? project;
  if (raised) {
    const found = newLibraryPrices(project, db);
    if (found.count > 0 && (await deps.ask(t("في العرض {n} سعراً جديداً لا تعرفه مكتبة الأسعار. احفظها في المكتبة لتُقترح في مشاريعك القادمة؟", { n: found.count }), t("احفظها في المكتبة"), t("لا")))) {
      deps.keepPrices(projectId, found);
      db = deps.current();
      project = db.projects.find((p) => p.id === projectId) ?? project;
    }
  }
  if (!(await deps.output(project, kind))) return "undelivered";
  return raised ? "issued" : "reprinted";
}
