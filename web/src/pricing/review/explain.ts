// How a line explains its price: where each rate came from, a compact badge of it, and the price
// equation from the component rates to the selling unit price.

import { COMPONENTS, type CompanyDb, type Component, type Line, type Project, type Settings } from "../model";
import { componentName, directUnitCost, effectiveRates, isAnalysisSource, lineRates, markupFactor, sellingUnitPrice, wasteFactor } from "../line";
import { formatMoney } from "../money";
import { priceAgeDays } from "../prices";
import { tr, type Translate } from "../external";

export interface RateSource {
  component: Component;
  text: string;
  /** Age in days when the price is older than the company's limit. */
  staleDays?: number;
}

const CONTRACTOR_FILE = "cf:";

function partyName(db: Pick<CompanyDb, "parties">, id: unknown): string {
  return typeof id === "string" ? ((db.parties ?? []).find((p) => p.id === id)?.name ?? "") : "";
}

/** One source per component above 0. */
export function rateSources(line: Line, db: Pick<CompanyDb, "prices" | "parties" | "settings">, today: Date = new Date(), t: Translate = tr): RateSource[] {
  const r = lineRates(line);
  const byId = new Map(db.prices.map((p) => [p.id, p]));
  const out: RateSource[] = [];
  for (const c of COMPONENTS) {
    if (!(r[c] > 0)) continue;
    const id = line.rateSources?.[c];
    let text: string;
    let age: number | undefined;
    if (isAnalysisSource(id)) text = t("تحليل سعر");
    else if (typeof id === "string" && id.startsWith(CONTRACTOR_FILE)) text = t("سعر من ملف مقاول");
    else if (id && byId.has(id)) {
      const p = byId.get(id)!;
      const party = partyName(db, p.partyId);
      if (p.source === "market") text = p.estimated ? t("سعر سوق (تقدير)") : t("سعر سوق مرجعي");
      else if (p.source === "contractor") text = party ? t("مقاول: {n}", { n: party }) : t("عرض مقاول");
      else if (p.source === "supplier") text = party ? t("مورد: {n}", { n: party }) : t("عرض مورد");
      else text = t("سعر محفوظ");
      const days = priceAgeDays(p.date, today);
      if (Number.isFinite(days) && days > db.settings.staleDays) age = days;
    } else if (c === "labor" && line.laborCalc) text = t("من اليومية");
    else if (c === "materials" && Array.isArray(line.materialCalc) && line.materialCalc.length) text = t("من حاسبة المواد");
    else if (line.marketRef && line.marketRef.covers === c) text = line.marketRef.estimated ? t("سعر سوق (تقدير)") : t("سعر سوق مرجعي");
    else text = t("إدخال يدوي");
    out.push(age === undefined ? { component: c, text } : { component: c, text, staleDays: age });
  }
  return out;
}

/** The source of the largest rate, other stale components, and how many more there are. */
export function compactBadge(line: Line, sources: readonly RateSource[], t: Translate = tr): string {
  if (!sources.length) return "";
  const r = lineRates(line);
  const main = [...sources].sort((a, b) => r[b.component] - r[a.component])[0];
  const parts = [main.staleDays !== undefined ? `${main.text} · ${t("عمره {d} يوماً", { d: main.staleDays })}` : main.text];
  const rest = sources.filter((s) => s !== main);
  const stale = rest.filter((s) => s.staleDays !== undefined);
  for (const s of stale) parts.push(t("{c}: سعر قديم", { c: componentName(s.component, t) }));
  const others = rest.length - stale.length;
  if (others > 0) parts.push(`+${others}`);
  return parts.join(" · ");
}

/** "m + l + waste (p%) = cost × factor = price". */
export function priceEquation(line: Line, project: Pick<Project, "overheadPct" | "contingencyPct" | "profitPct">, settings: Settings, t: Translate = tr): string {
  const rates = effectiveRates(project, settings);
  const r = lineRates(line);
  const terms = COMPONENTS.filter((c) => r[c] > 0).map((c) => `${componentName(c, t)} ${formatMoney(r[c])}`);
  const wf = wasteFactor(line);
  if (wf > 1 && r.materials > 0) terms.push(t("هالك {p}٪ {v}", { p: Math.round((wf - 1) * 10000) / 100, v: formatMoney(r.materials * (wf - 1)) }));
  const factor = markupFactor(rates).toFixed(3);
  return `${terms.join(" + ")} = ${formatMoney(directUnitCost(line))} × ${factor} = ${formatMoney(sellingUnitPrice(line, rates))}`;
}

/** The contractor's reply a line was priced from, and how far the line's cost has moved from it since. */
export function contractorReplyNote(line: Line, t: Translate = tr): string | null {
  const f = (line as { fileRate?: unknown }).fileRate;
  if (!f || typeof f !== "object") return null;
  const r = f as { file?: unknown; party?: unknown; row?: unknown; rate?: unknown };
  if (typeof r.rate !== "number" || !(r.rate > 0)) return null;
  const note = t("سعر المقاول «{s}» في ردّه: {r} (ملف «{f}»، صف {n}).", {
    s: typeof r.party === "string" ? r.party : "", r: formatMoney(r.rate), f: typeof r.file === "string" ? r.file : "", n: typeof r.row === "number" || typeof r.row === "string" ? r.row : "",
  });
  const d = Math.round((Math.abs(directUnitCost(line) - r.rate) / r.rate) * 100);
  return d > 0 ? `${note} ${t("سعرك الآن يختلف عنه {d}٪.", { d })}` : note;
}
