// The reconciliation workbook: per package (or trade) the items and quantities it was sent, the
// unassigned and own-work items, the client's bill totals, and a result row that says whether the
// packages add up to the bill.
import type { Language } from "../../i18n";
import { todayText } from "../../pricing/money";
import { accentArgb, addSheet, headerRow, loadExcel, newWorkbook, titleBlock, toBytes, type Layout } from "../../quote/xlsx/sheet";
import type { TenderDoc } from "../../tender/store";
import { tradePackages, type Part } from "../../tender/coverage";
import { coverOf, distribution, tenderRows, type TenderRow } from "./tenderView";
import { LABEL_TEXT, word } from "./vocabulary";

export const RECONCILE_SHEET = "مطابقة الحزم";
export const RECONCILE_FILE: Record<Language, string> = { ar: "00-المطابقة.xlsx", en: "00-Reconciliation.xlsx" };
export const T = {
  head: ["الحزمة أو الحرفة", "عدد البنود", "الكميات حسب الوحدة", "كميات نصية"],
  unassigned: "غير مسند",
  own: "بنود عامة تبقى عندك (لا تُرسل)",
  ownMark: "(لا تُرسل)",
  dontSend: "مغطّى بحزمة «لا تُرسل»",
  supply: "تغطية التوريد",
  install: "تغطية التركيب",
  total: "مجموع الحزم",
  bill: "جدول العميل",
  ok: "المطابقة سليمة: الحزم تغطي جدول العميل كاملاً.",
  bad: "المطابقة غير سليمة: {v}",
  qtyDiff: "فرق الكمية {u}: {q}",
  uncovered: "{n} بنداً بلا حزمة",
  overlap: "{n} بنداً في أكثر من حزمة",
  drawings: "المخططات",
  noDrawings: "لا مخططات لهذه الحزمة",
  drawingHead: ["الحزمة", "رقم المخطط", "اسم الملف"],
} as const;

export interface Sums {
  count: number;
  qty: Map<string, number>;
  text: string[];
}
const empty = (): Sums => ({ count: 0, qty: new Map(), text: [] });
function add(s: Sums, r: TenderRow): void {
  s.count++;
  if (typeof r.qty === "number") s.qty.set(r.unit, (s.qty.get(r.unit) ?? 0) + r.qty);
  else if (typeof r.qty === "string" && r.qty.trim()) s.text.push(r.qty.trim());
}

export interface Reconciliation {
  mode: "package" | "trade";
  groups: { id: string; name: string; self: boolean; sums: Sums }[];
  unassigned: Sums;
  dontSend: Sums;
  parts?: { s: Sums; i: Sums };
  bill: Sums;
  ok: boolean;
  issues: ({ kind: "qty"; unit: string; diff: number } | { kind: "uncovered" | "overlap"; n: number })[];
}

const round = (v: number) => Math.round(v * 1e6) / 1e6;

export function reconcile(doc: TenderDoc): Reconciliation {
  const cov = coverOf(doc);
  const explicit = (doc.pk?.list ?? []).filter((p) => p.off !== true && typeof p.id === "string");
  const mode = explicit.length ? "package" : "trade";
  const trades = tradePackages(distribution(doc));
  const list = [
    ...explicit.map((p) => ({ id: String(p.id), name: `${String(p.code ?? "")} ${String(p.name ?? "")}`.trim(), self: p.self === true })),
    ...trades.map((p) => ({ id: p.id, name: `${p.code}-${p.name}`, self: p.self === true })),
  ];
  const groups = list.map((g) => ({ ...g, sums: empty() }));
  const byId = new Map(groups.map((g) => [g.id, g]));
  const rows = tenderRows(doc).filter((r) => r.kind === "item");
  const res: Reconciliation = { mode, groups, unassigned: empty(), dontSend: empty(), bill: empty(), ok: true, issues: [] };
  const split = explicit.some((p) => p.scope !== "si") || rows.some((r) => (cov.needs.get(r.id) ?? []).length === 1);
  if (split) res.parts = { s: empty(), i: empty() };
  // Per part, what the sent packages take, to compare with the bill.
  const taken: Record<Part, Map<string, number>> = { s: new Map(), i: new Map() };
  for (const r of rows) {
    add(res.bill, r);
    const covers = cov.covers.get(r.id) ?? [];
    if (covers.length === 0) add(res.unassigned, r);
    let self = false;
    for (const c of covers) {
      const g = byId.get(c.pkg);
      if (g) add(g.sums, r);
      if (g?.self) self = true;
      for (const part of c.parts) {
        if (typeof r.qty === "number") taken[part].set(r.unit, (taken[part].get(r.unit) ?? 0) + r.qty);
        if (res.parts) add(res.parts[part], r);
      }
    }
    if (self) add(res.dontSend, r);
  }
  // Every row needs its parts once: the bill's quantity per part needed.
  const need: Record<Part, Map<string, number>> = { s: new Map(), i: new Map() };
  for (const r of rows) {
    if (typeof r.qty !== "number") continue;
    for (const part of cov.needs.get(r.id) ?? ["s", "i"]) need[part].set(r.unit, (need[part].get(r.unit) ?? 0) + r.qty);
  }
  const units = new Set([...need.s.keys(), ...need.i.keys(), ...taken.s.keys(), ...taken.i.keys()]);
  for (const u of [...units].sort()) {
    const diff = round((taken.s.get(u) ?? 0) - (need.s.get(u) ?? 0)) || round((taken.i.get(u) ?? 0) - (need.i.get(u) ?? 0));
    if (Math.abs(diff) > 1e-6) res.issues.push({ kind: "qty", unit: u, diff });
  }
  const uncovered = new Set([...cov.uncovered.s, ...cov.uncovered.i]).size;
  if (uncovered) res.issues.push({ kind: "uncovered", n: uncovered });
  const overlaps = new Set(cov.overlaps.map((o) => o.row)).size;
  if (overlaps) res.issues.push({ kind: "overlap", n: overlaps });
  res.ok = res.issues.length === 0;
  return res;
}

const qtyText = (s: Sums) => [...s.qty].sort(([a], [b]) => a.localeCompare(b)).map(([u, q]) => `${u}: ${round(q)}`).join("، ");

export interface ReconcileOptions {
  lang: Language;
  project: string;
  projectTag: string;
  date?: string;
  drawings?: { pkg: string; items: { no: string; file: string }[] }[];
  now?: Date;
}

export async function reconcileBook(settings: Record<string, unknown>, _doc: TenderDoc, rec: Reconciliation, opts: ReconcileOptions): Promise<Uint8Array> {
  const E = await loadExcel();
  const now = opts.now ?? new Date();
  const w = (s: string, v?: Record<string, string | number>) => word(opts.lang, s, v);
  const wb = newWorkbook(E, settings, now);
  wb.keywords = opts.projectTag;
  const ws = addSheet(wb, w(RECONCILE_SHEET), [34, 12, 60, 16], opts.lang === "ar");
  const L: Layout = { ws, wb, cols: 4, accent: accentArgb(settings), row: 1 };
  titleBlock(L, String(settings.companyName ?? ""), w(RECONCILE_SHEET), settings.logo, [
    [w(LABEL_TEXT.project), opts.project], [w(LABEL_TEXT.date), opts.date || todayText(now)], [w(LABEL_TEXT.tag), opts.projectTag],
  ]);
  headerRow(L, T.head.map((h) => w(h)));
  const line = (label: string, s: Sums, bold = false) => {
    const r = L.row++;
    const cells = [label, s.count, qtyText(s), s.text.join("، ")];
    cells.forEach((v, i) => {
      const c = ws.getCell(r, i + 1);
      c.value = v;
      if (bold) c.font = { bold: true };
      if (i === 2 || i === 3) c.alignment = { wrapText: true, vertical: "top" };
    });
    return r;
  };
  const own = rec.groups.filter((g) => g.self);
  for (const g of rec.groups) {
    if (g.sums.count === 0 && rec.mode === "trade") continue;
    if (rec.mode === "trade" && g.self) continue;
    line(g.self ? `${g.name} ${w(T.ownMark)}` : g.name, g.sums);
  }
  line(w(T.unassigned), rec.unassigned);
  if (rec.mode === "trade") {
    const sums = empty();
    for (const g of own) {
      sums.count += g.sums.count;
      for (const [u, q] of g.sums.qty) sums.qty.set(u, (sums.qty.get(u) ?? 0) + q);
      sums.text.push(...g.sums.text);
    }
    line(w(T.own), sums);
  } else {
    if (rec.parts) {
      line(w(T.supply), rec.parts.s, true);
      line(w(T.install), rec.parts.i, true);
    }
    line(w(T.dontSend), rec.dontSend);
  }
  line(w(T.bill), rec.bill, true);
  const r = L.row++;
  ws.mergeCells(r, 1, r, 4);
  const cell = ws.getCell(r, 1);
  const issues = rec.issues.map((p) =>
    p.kind === "qty" ? w(T.qtyDiff, { u: p.unit, q: p.diff }) : w(p.kind === "uncovered" ? T.uncovered : T.overlap, { n: p.n }),
  );
  cell.value = rec.ok ? w(T.ok) : w(T.bad, { v: issues.join(opts.lang === "en" ? ", " : "، ") });
  cell.font = { bold: true, color: { argb: "FFFFFFFF" } };
  cell.fill = { type: "pattern", pattern: "solid", fgColor: { argb: rec.ok ? "FF2E7D32" : "FFC62828" } };
  cell.alignment = { wrapText: true };
  if (opts.drawings) {
    const d = addSheet(wb, w(T.drawings), [34, 16, 60], opts.lang === "ar");
    const D: Layout = { ws: d, wb, cols: 3, accent: L.accent, row: 1 };
    headerRow(D, T.drawingHead.map((h) => w(h)));
    const names = new Map(rec.groups.map((g) => [g.id, g.name]));
    for (const p of opts.drawings) {
      const name = names.get(p.pkg) ?? p.pkg;
      if (p.items.length === 0) d.addRow([name, "", w(T.noDrawings)]);
      for (const it of p.items) d.addRow([name, it.no, it.file]);
    }
  }
  return toBytes(wb);
}
