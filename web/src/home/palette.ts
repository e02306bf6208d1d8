// The command palette's results: the pages, projects, parties and items a query finds.
import { textKey } from "../i18n";
import { normalise } from "../data/text";
import type { CompanyDb, Project } from "../data/model";
import type { Route } from "../shell/routes";
import type { RecentOpen } from "./prefs";

export interface PaletteEntry {
  kind: "view" | "command" | "project" | "party" | "item";
  label: string;
  // Shown beside the label, already translated or data.
  note?: string;
  route?: Route;
  action?: "help";
}

export const NO_RESULTS = textKey("لا نتائج. جرّب كلمة أقصر.");
const PARTY_LIMIT = 8;
const ITEM_LIMIT = 6;
const RECENT_SHOWN = 5;

export const COMMANDS: readonly PaletteEntry[] = [
  { kind: "command", label: textKey("الترحيب وبدء مشروع"), route: { page: "welcome" } },
  { kind: "command", label: textKey("الرئيسية"), route: { page: "dashboard" } },
  { kind: "command", label: textKey("المشاريع"), route: { page: "projects" } },
  { kind: "command", label: textKey("مكتبة الأسعار"), route: { page: "catalog" } },
  { kind: "command", label: textKey("قوالب الكميات"), route: { page: "qty-templates" } },
  { kind: "command", label: textKey("استيراد جدول كميات"), route: { page: "import" } },
  { kind: "command", label: textKey("العملاء"), route: { page: "parties", kind: "client" } },
  { kind: "command", label: textKey("الموردون"), route: { page: "parties", kind: "supplier" } },
  { kind: "command", label: textKey("مقاولو الباطن"), route: { page: "parties", kind: "contractor" } },
  { kind: "command", label: textKey("الإعدادات"), route: { page: "settings" } },
  { kind: "command", label: textKey("المساعدة"), action: "help" },
];

export function projectViews(p: Project): PaletteEntry[] {
  const out: PaletteEntry[] = [{ kind: "view", label: textKey("الحصر على المخطط"), route: { page: "takeoff", projectId: p.id } }];
  if (p.qtyStage) out.push({ kind: "view", label: textKey("الكميات"), route: { page: "project", id: p.id, view: "qty" } });
  out.push({ kind: "view", label: textKey("التسعير"), route: { page: "project", id: p.id, view: "price" } });
  out.push({ kind: "view", label: textKey("عرض السعر"), route: { page: "project", id: p.id, view: "quote" } });
  return out;
}

/**
 * Labels of commands are Arabic source texts; `label` translates them so that a query in the shown
 * language finds them.
 */
export function paletteResults(db: CompanyDb, query: string, open: Project | null, recent: readonly RecentOpen[], label: (text: string) => string): PaletteEntry[] {
  const q = normalise(query).trim();
  if (!q) {
    if (open) return [...projectViews(open), ...COMMANDS];
    const byId = new Map(db.projects.filter((p) => p.isSample !== true).map((p) => [p.id, p]));
    return recent.map((r) => byId.get(r.id)).filter((p): p is Project => !!p).slice(0, RECENT_SHOWN).map(projectEntry);
  }
  const has = (...texts: Array<string | undefined>) => texts.some((t) => t && normalise(t).includes(q));
  return [
    ...(open ? projectViews(open) : []).filter((c) => has(label(c.label), c.label)),
    ...COMMANDS.filter((c) => has(label(c.label), c.label)),
    ...db.projects.filter((p) => has(p.name, p.city)).map(projectEntry),
    ...db.parties.filter((p) => has(p.name)).slice(0, PARTY_LIMIT).map((p): PaletteEntry => ({
      kind: "party", label: p.name, route: { page: "parties", kind: p.kind, id: p.id },
    })),
    ...db.items.filter((i) => has(i.name)).slice(0, ITEM_LIMIT).map((i): PaletteEntry => ({
      kind: "item", label: i.name, note: i.unit, route: { page: "catalog", item: i.id },
    })),
  ];
}

function projectEntry(p: Project): PaletteEntry {
  return { kind: "project", label: p.name, note: p.city, route: { page: "project", id: p.id } };
}
