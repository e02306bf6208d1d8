// Small company databases for the quotation and workbook tests.

import { emptyRates, type CompanyDb, type Line, type Project, type Rates } from "../pricing/model";

let seq = 0;

export function qline(rates: Partial<Rates>, more: Partial<Line> = {}): Line {
  seq++;
  return { id: `q${seq}`, division: "structural", description: `بند ${seq}`, unit: "م²", qty: 1, rates: { ...emptyRates(), ...rates }, ...more };
}

export function qproject(lines: Line[], more: Partial<Project> = {}): Project {
  return { id: "p1", name: "فيلا الندى", city: "الرياض", lines, overheadPct: 0, contingencyPct: 0, profitPct: 0, ...more };
}

/** No markups by default, so selling prices equal the rates. */
export function qdb(projects: Project[], settings: Record<string, unknown> = {}): CompanyDb {
  return {
    version: 1,
    settings: { companyName: "شركة البناء", currency: "ر.س", vatPct: 15, overheadPct: 0, contingencyPct: 0, profitPct: 0, staleDays: 90, city: "الرياض", ...settings },
    parties: [{ id: "c1", kind: "client", name: "مؤسسة العميل", phone: "0500000000" }],
    items: [],
    prices: [],
    resources: [],
    projects,
  };
}

export const PNG_1PX = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
