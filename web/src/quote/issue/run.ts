// The issue flow wired to the company store, the dialog queue and the document output.

import { change, current } from "../../data/store";
import type { CompanyDb as StoredDb } from "../../data/model";
import type { CompanyDb, Project } from "../../pricing/model";
import { ask, inform } from "../../shell/dialogs";
import { errorMessage } from "../../shell/errors";
import { tr, type Translate } from "../../pricing/external";
import { buildQuoteDocument } from "../document";
import { displayedNumber } from "../number";
import { printHtml } from "../output";
import { quoteLanguage, saveQuotePdf } from "../exports";
import { issueQuote, saveNewPrices, type IssueKind, type IssueOutcome } from "./issue";

const asPricing = (db: StoredDb) => db as unknown as CompanyDb;

function editProject(id: string, fn: (p: Project, db: CompanyDb) => [Project, CompanyDb]): void {
  change((stored) => {
    const db = asPricing(stored);
    const p = db.projects.find((x) => x.id === id);
    if (!p) return [stored, undefined];
    const [project, next] = fn(p, db);
    return [{ ...next, projects: next.projects.map((x) => (x.id === id ? project : x)) } as unknown as StoredDb, undefined];
  });
}

/** Prints the quotation through the system print dialog, under its displayed number. */
export async function printQuote(db: CompanyDb, project: Project): Promise<void> {
  const { html } = buildQuoteDocument(db, project, {
    lang: quoteLanguage(project),
    number: displayedNumber(project),
    date: typeof project.quoteDate === "string" ? project.quoteDate : undefined,
  });
  await printHtml(html);
}

export function issueFromStore(projectId: string, kind: IssueKind, goStep: (s: "qty" | "price") => void, t: Translate = tr): Promise<IssueOutcome> {
  return issueQuote(
    {
      current: () => asPricing(current()),
      commit: (id, patch, next) =>
        editProject(id, (p, db) => [{ ...p, ...patch }, next === undefined ? db : { ...db, settings: { ...db.settings, nextQuoteNo: next } }]),
      keepPrices: (id, found) =>
        editProject(id, (p, db) => {
          const saved = saveNewPrices(db, p, found, () => crypto.randomUUID());
          return [saved.project, saved.db];
        }),
      ask: (message, ok, cancel) => ask(message, { ok, cancel }),
      goStep,
      async output(project, how) {
        try {
          if (how === "pdf") return (await saveQuotePdf(asPricing(current()), project)) !== null;
          await printQuote(asPricing(current()), project);
          return true;
        } catch (e) {
          await inform(errorMessage(e), t("تعذّر حفظ عرض السعر"));
          return false;
        }
      },
      lang: (p) => quoteLanguage(p),
      now: () => new Date(),
      t,
    },
    projectId,
    kind,
  );
}
