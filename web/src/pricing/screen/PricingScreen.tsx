// The pricing view of a project: the price tools, the pricing table with fast cost entry and the
// proposals under unpriced rows, the line editor and the summary. Rules live in the modules beside it.

import { useEffect, useMemo, useRef, useState, type ComponentType } from "react";
import { useLanguage, getLanguage } from "../../i18n";
import type { Component, Line } from "../model";
import { COMPONENTS } from "../model";
import { effectiveRates, lineStatus, componentName } from "../line";
import { effectiveLayout, moveTo, PRICE_COLUMNS, PRICE_FIXED_COLUMNS, rename, setHidden, setWidth, toStored, type Column } from "../columns";
import { HeaderCell, type HeaderEvents } from "../TableHeader";
import { typedUnitCost, setUnitCost } from "../edit";
import { formatMoney, parseTypedNumber } from "../money";
import { accuracyOf } from "../market";
import { MarketBadge } from "../MarketBadge";
import { compactBadge, rateSources } from "../review/explain";
import { MarketCheckDialog } from "../MarketCheckDialog";
import { changeProject, findProject, stored, useCompanyDb } from "../boqStore";
import { needsHandOver, stageSteps, type StepId } from "../boqStage";
import * as store from "../../data/actions";
import { current } from "../../data/store";
import { listenPrint, SAVE_PROJECT_EVENT, shellHooks } from "../../shell/pages";
import { DesignPicker, PriceColumnsDialog, ProjectInfoDialog } from "./ScreenDialogs";
import { newPricingLine } from "./lines";
import { SampleTour } from "./SampleTour";
import { queryText } from "./Calculators";
import { api, errorCode, errorMessage } from "../../shell/api";
import { ask } from "../../shell/dialogs";
import { divisionLabel, tr, type Translate } from "../external";
import { groupLines, groupsBySheet, originOf } from "../boqGroups";
import { sourceLabel } from "../../library/library";
import type { CompanyDb } from "../model";
import { matchCandidates, mergeRun, poolItems, rematchCandidates, runLibraryMatch, tallyText, type StarterItem } from "./match";
import { applyEstimates, estimateCandidates, estimateMessage, runEstimates } from "./estimate";
import { applyProposals, bulkEligible, bulkQuestion, marketAddition, marketMid, newerLibraryPrices, proposalFor, type Proposal } from "./propose";
import { ValueFilterPopup } from "../ValueFilterPopup";
import { cycleSort, distinctValues, keepSort, passesFilters, storedSort, withFilter, type Filters, type SortState } from "../tableView";
import { matchesPriceSearch, passesState, priceCellText, sortPriceLines, type CellContext, type StateFilter } from "./table";
import { pricingLibrary } from "./library";
import { LineEditor } from "./LineEditor";
import { SummaryPanel } from "./SummaryPanel";
import { issueFromStore } from "../../quote/issue/run";
import { reviewReason } from "../review/review";
import { PreliminaryPanel } from "../review/PreliminaryPanel";
import { PriceRow } from "./PriceRow";
import "./screen.css";

export interface PricingScreenProps {
  projectId: string;
  onStep: (step: StepId) => void;
  /** The profitability dialog; without it the button is not shown. */
  ProfitDialog?: ComponentType<{ projectId: string; onClose: () => void }>;
  /** Starts a project of the user's own (offered on the sample project's tour). */
  onNewProject?: () => void;
  /** Lines handed over to pricing on the way here. */
  handed?: number;
  /** The line to bring into view when the screen opens. */
  focusLine?: string;
  /** The starter library of supplier offers, matched after the company library. */
  starter?: readonly StarterItem[];
  t?: Translate;
}

const errorOf = (e: unknown) => ({ code: errorCode(e), message: errorMessage(e) });

function sourceNameOf(db: CompanyDb, t: Translate) {
  const byId = new Map(db.prices.map((p) => [p.id, p]));
  const parties = new Map((db.parties ?? []).map((p) => [p.id, p.name]));
  return (id: string): string => {
    if (id.startsWith("an:")) return t("تحليل السعر");
    const p = byId.get(id);
    if (!p) return "";
    const party = p.partyId ? parties.get(p.partyId) : undefined;
    return party ? party : p.source === "market" ? t("سعر السوق") : t(sourceLabel(p.source));
  };
}

export function PricingScreen(props: PricingScreenProps) {
  const t = props.t ?? tr;
  useLanguage();
  const db = useCompanyDb();
  const id = props.projectId;
  const project = findProject(db, id);
  const [search, setSearch] = useState("");
  const [state, setState] = useState<StateFilter>("all");
  const [sort, setSortState] = useState<SortState | null>(() => storedSort("price", props.projectId));
  const setSort = (next: SortState | null) => {
    keepSort("price", props.projectId, next);
    setSortState(next);
  };
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const [filters, setFilters] = useState<Filters>({});
  const [filterOpen, setFilterOpen] = useState<{ id: string; anchor: DOMRect } | null>(null);
  const [open, setOpen] = useState<string | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [bulkCost, setBulkCost] = useState("");
  const [bulkOn, setBulkOn] = useState<Component | "all">("all");
  const [busy, setBusy] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [handed, setHanded] = useState<number | null>(props.handed ?? null);
  const [dialog, setDialog] = useState<"market" | "profit" | "info" | "columns" | "design" | null>(null);
  const [highlight, setHighlight] = useState<string | null>(props.focusLine ?? null);

  const city = project?.city || db.settings.city;
  const library = useMemo(() => pricingLibrary(db, project), [db, project]);
  const libDb = useMemo(() => ({ ...db, items: library }), [db, library]);
  const rates = project ? effectiveRates(project, db.settings) : null;
  const vat = db.settings.vatPct;
  const today = new Date();

  const proposals = useMemo(() => {
    const out = new Map<string, Proposal>();
    if (!project) return out;
    for (const l of project.lines) {
      if (lineStatus(l) !== "unpriced") continue;
      const p = proposalFor(l, libDb, city);
      if (p) out.set(l.id, p);
    }
    return out;
  }, [project, libDb, city]);
  const needsReview = (l: Line) => (v: Proposal & { kind: "market" }) => reviewReason(l, v.view, city, db.settings.staleDays) !== null;
  const newer = useMemo(() => (project ? newerLibraryPrices(project, libDb) : { lines: new Map<string, Line>(), delta: 0 }), [project, libDb]);

  // Entering pricing hands a draft stage over. A project without a quantity stage has nothing to hand
  // over: opening it must not count as an edit.
  const handedOnce = useRef(false);
  useEffect(() => {
    if (handedOnce.current || !project || !project.qtyStage || !needsHandOver(project)) return;
    handedOnce.current = true;
    store.handOff(id);
    setHanded(project.lines.length);
  }, [id, project]);

  // A line to show: retried while the table is drawn, then highlighted for 2.6 seconds.
  useEffect(() => {
    if (!props.focusLine) return;
    let tries = 0;
    const timer = setInterval(() => {
      const row = document.querySelector(`.price-table tr[data-line="${CSS.escape(props.focusLine!)}"]`);
      if (row || ++tries >= 10) {
        clearInterval(timer);
        row?.scrollIntoView?.({ block: "center" });
      }
    }, 100);
    const off = setTimeout(() => setHighlight(null), 2600);
    return () => (clearInterval(timer), clearTimeout(off));
  }, [props.focusLine]);

  // "brs-print" prints the current document: on this view, the quotation through the issue flow.
  const onStepRef = useRef(props.onStep);
  onStepRef.current = props.onStep;
  useEffect(() => listenPrint(() => {
    if (!findProject(current() as unknown as CompanyDb, id)?.lines.length) return false;
    void issueFromStore(id, "print", (s) => onStepRef.current(s), t);
    return true;
  }), [id, t]);

  const runMatch = async (targets: Line[]) => {
    const p = findProject(current() as unknown as CompanyDb, id);
    if (!p || !targets.length || busy) return;
    setBusy(t("مطابقة مع مكتبتك…"));
    try {
      const run = await runLibraryMatch(api, p.lines, targets, {
        lang: getLanguage(),
        library,
        starter: props.starter ?? [],
        errorOf,
        onProgress: (a, b) => setBusy(t("مطابقة مع مكتبتك… {a} من {b}", { a, b })),
        t,
      });
      changeProject(id, (now) => ({ ...now, lines: mergeRun(now.lines, p.lines, run.lines) }));
      setMessage(run.error ?? tallyText(run.tally, t));
    } finally {
      setBusy(null);
    }
  };

  // Matching runs by itself when the view opens, for lines the library can offer candidates to.
  const matchedOnce = useRef(false);
  useEffect(() => {
    if (matchedOnce.current || !project) return;
    matchedOnce.current = true;
    const targets = matchCandidates(project.lines);
    if (poolItems(targets, library).length) void runMatch(targets);
  }, [project]);

  if (!project || !rates) return <p className="error">{t("المشروع غير موجود.")}</p>;

  const lines = project.lines;
  const sourceName = sourceNameOf(db, t);
  const ctx: CellContext = { rates, sources: new Map(), sourceName, t };
  const cell = (l: Line, c: string) => priceCellText(l, c, ctx);
  const cols = effectiveLayout(project.priceCols, PRICE_COLUMNS, project.qtyCols).filter((c) => !c.hidden && c.id !== "direct");
  const layout = (fn: (c: Column[]) => Column[]) => store.setPriceCols(id, toStored(fn(effectiveLayout(project.priceCols, PRICE_COLUMNS, project.qtyCols))));
  const headerEvents: HeaderEvents = {
    onSort: (c) => setSort(cycleSort(sort, c)),
    onSortSet: (c, dir) => setSort(dir ? { id: c, dir } : null),
    onResize: (c, w) => layout((all) => setWidth(all, c, w)),
    onRename: (c, name) => layout((all) => rename(all, c, name)),
    onHide: (c) => layout((all) => setHidden(all, c, true)),
    onMoveColumn: (c, target) => layout((all) => moveTo(all, c, target)),
    onFilter: (c, f) => setFilters((fs) => withFilter(fs, c, f)),
  };
  // The fixed columns always show: they sort and filter, and keep their own titles.
  const fixedHead = (c: (typeof PRICE_FIXED_COLUMNS)[number]) => {
    const dir = sort?.id === c.id ? sort.dir : 0;
    return (
      <th key={c.id} data-col={c.id} aria-sort={dir === 1 ? "ascending" : dir === -1 ? "descending" : undefined}>
        <button type="button" className="sort" onClick={() => setSort(cycleSort(sort, c.id))}>
          {t(c.label)}
          {dir === 1 ? " ▲" : dir === -1 ? " ▼" : ""}
        </button>
        <button
          type="button"
          className={filters[c.id] ? "filter on" : "filter"}
          aria-label={t("صفِّ «{c}»", { c: t(c.label) })}
          onClick={(e) => setFilterOpen({ id: c.id, anchor: e.currentTarget.getBoundingClientRect() })}
        >
          ▾
        </button>
      </th>
    );
  };
  const shown = (() => {
    const kept = lines.filter((l) => matchesPriceSearch(l, search) && passesState(l, state, (x) => proposals.has(x.id)) && passesFilters(l, filters, cell));
    return sort ? sortPriceLines(kept, sort.id, sort.dir, ctx) : kept;
  })();
  // Grouped by division (or by the client file's sheets) unless a sort orders the rows.
  const groups = sort
    ? [{ key: "all", label: "", lines: shown }]
    : groupLines(project, shown, { zoneHidden: true, divisionName: (d) => divisionLabel(d, t), fileLabel: t("بنود الملف"), noOriginLabel: t("بنود بلا ملف") }).map((g) => ({ key: g.key, label: g.label, lines: g.lines }));
  const ordered = groups.flatMap((g) => g.lines);
  const imported = lines.some((l) => originOf(l));
  const rematch = rematchCandidates(lines);
  const estimateTargets = estimateCandidates(
    lines,
    (l) => proposals.get(l.id)?.kind === "market",
    (l) => proposals.get(l.id)?.kind === "suggestion",
  );
  const eligible = new Map([...proposals].filter(([lid, p]) => bulkEligible(p, (v) => needsReview(lines.find((l) => l.id === lid)!)({ kind: "market", view: v }))));
  const marketOnly = new Map([...eligible].filter(([, p]) => p.kind === "market"));

  const saveLine = (l: Line) => store.saveLine(id, stored(l));
  const typeCost = (l: Line, text: string) => {
    const next = typedUnitCost(l, text);
    if (next) saveLine(next);
  };
  const focusCost = (index: number) => {
    const el = document.querySelector<HTMLInputElement>(`.price-table input[data-cost-row="${index}"]`);
    el?.scrollIntoView?.({ block: "nearest" });
    el?.focus();
  };

  const applyAll = async (which: Map<string, Proposal>, question: string) => {
    if (!which.size || !(await ask(question, { ok: t("اعتمد") }))) return;
    const n = changeProject(id, (p) => {
      const res = applyProposals(p.lines, which, vat);
      return [{ ...p, lines: res.lines }, res.count];
    });
    setMessage(t("اعتُمد السعر المقترح لـ {n} بنداً.", { n: n ?? 0 }));
  };

  const estimate = async () => {
    if (!estimateTargets.length || busy) return;
    setBusy(t("تقدير السوق…"));
    try {
      const run = await runEstimates(api, estimateTargets, {
        city: city ?? "",
        lang: getLanguage(),
        errorText: errorMessage,
        onProgress: (a, b) => setBusy(t("تقدير السوق… الدفعة {a} من {b}", { a, b })),
      });
      changeProject(id, (p) => ({ ...p, lines: applyEstimates(p.lines, estimateTargets, run.refs) }));
      setMessage(estimateMessage(run, t));
    } finally {
      setBusy(null);
    }
  };

  // A fresh estimate of one line: its old reference goes only once the new one came.
  const reestimate = async (l: Line) => {
    if (busy) return;
    setBusy(t("تقدير السوق…"));
    try {
      const run = await runEstimates(api, [l], { city: city ?? "", lang: getLanguage(), errorText: errorMessage });
      changeProject(id, (p) => ({ ...p, lines: applyEstimates(p.lines, [l], run.refs) }));
      setMessage(estimateMessage(run, t));
    } finally {
      setBusy(null);
    }
  };

  const updateNewer = async () => {
    if (!(await ask(t("تُحدَّث أسعار {n} بنداً من مكتبة الأسعار. الأسعار التي كتبتها بيدك لا تتغير.", { n: newer.lines.size }), { ok: t("حدّث") }))) return;
    // Worked out again on the project as it is now: the question may have waited while lines changed.
    changeProject(id, (p, d) => {
      const fresh = newerLibraryPrices(p, { ...d, items: pricingLibrary(d, p) });
      return fresh.lines.size ? { ...p, lines: p.lines.map((l) => fresh.lines.get(l.id) ?? l) } : p;
    });
  };

  const bulkApply = () => {
    const v = parseTypedNumber(bulkCost);
    if (!Number.isFinite(v) || v < 0) return;
    changeProject(id, (p) => ({ ...p, lines: p.lines.map((l) => (selected.has(l.id) ? setUnitCost(l, v, bulkOn === "all" ? undefined : bulkOn) : l)) }));
    setBulkCost("");
    setSelected(new Set());
  };

  const issue = async (kind: "pdf" | "print") => {
    await issueFromStore(id, kind, (s) => props.onStep(s), t);
  };

  const steps = stageSteps(project, t);
  const queries = lines.filter((l) => queryText(l) !== "").length;
  const openLine = open ? lines.find((l) => l.id === open) : undefined;

  return (
    <section className="boq-editor price-screen" data-project={project.id}>
      <nav className="stage-steps">
        {steps.map((s) => (
          <button key={s.id} type="button" disabled={s.disabled} aria-current={s.id === "price" ? "step" : undefined} onClick={() => s.id !== "price" && props.onStep(s.id)}>
            {s.title}
            {s.subtitle && <small>{s.subtitle}</small>}
          </button>
        ))}
      </nav>
      {queries > 0 && <p className="queries">{t("({n} استفسار بانتظار الحاصر)", { n: queries })}</p>}
      {handed !== null && <p className="note">{t("سُلّم {n} بنداً إلى التسعير.", { n: handed })}</p>}

      {project.isSample && <SampleTour onStart={props.onNewProject} t={t} />}
      <PreliminaryPanel project={project} db={db} onStep={(s) => props.onStep(s)} t={t} />
      <div className="boq-tools price-actions">
        <button type="button" disabled={!lines.length} title={lines.length ? undefined : t("يتفعّل بعد إضافة بنود للمشروع")} onClick={() => void issue("pdf")}>
          {t("حفظ عرض السعر PDF")}
        </button>
        <button type="button" disabled={!lines.length} title={lines.length ? undefined : t("يتفعّل بعد إضافة بنود للمشروع")} onClick={() => void issue("print")}>
          {t("طباعة")}
        </button>
        <button type="button" onClick={() => setDialog("market")}>
          {t("قارن بالسوق")}
        </button>
        <button type="button" onClick={() => setDialog("info")}>
          {t("بيانات المشروع والنسب")}
        </button>
        <button type="button" onClick={() => setDialog("columns")}>
          {t("الأعمدة")}
        </button>
        <button type="button" onClick={() => saveLine(newPricingLine(project, crypto.randomUUID()))}>
          {t("بند جديد")}
        </button>
        {project.kind === "design" && (
          <button type="button" onClick={() => setDialog("design")}>
            {t("خدمات التصميم")}
          </button>
        )}
        <button type="button" onClick={() => window.dispatchEvent(new Event(SAVE_PROJECT_EVENT))}>
          {t("احفظ المشروع")}
        </button>
        {shellHooks.saveProjectCopy && (
          <button type="button" onClick={() => void shellHooks.saveProjectCopy!(id)}>
            {t("احفظ نسخة من المشروع (.brs)…")}
          </button>
        )}
        <button type="button" disabled={!!busy || !rematch.length} title={t("أعد مطابقة البنود غير المسعّرة مع مكتبتك، بعد أن أضفت أصنافاً أو أسعاراً جديدة")} onClick={() => void runMatch(rematch)}>
          {t("أعد المطابقة ({n})", { n: rematch.length })}
        </button>
        <button type="button" disabled={!!busy || !estimateTargets.length} title={t("يقدّر الذكاء الاصطناعي سعر السوق للبنود التي لا سعر لها ولا سعر مرجعي، ويراجع تقديره.")} onClick={() => void estimate()}>
          {t("تقدير AI ({n})", { n: estimateTargets.length })}
        </button>
        {eligible.size > 0 && (
          <button type="button" onClick={() => void applyAll(eligible, bulkQuestion([...eligible.values()], t))}>
            {t("اعتماد الأسعار المقترحة")} ({eligible.size})
          </button>
        )}
        {marketOnly.size > 0 && (
          <button
            type="button"
            onClick={() => void applyAll(marketOnly, t("يعتمد السعر الاسترشادي الظاهر تحت كل بند غير مسعّر، فيضيف نحو {v} للإجمالي.", { v: formatMoney(marketAddition(lines, marketOnly, rates, vat)) }))}
          >
            {t("اعتمد أسعار السوق ({n})", { n: marketOnly.size })}
          </button>
        )}
      </div>
      {busy && (
        <p className="progress" role="status">
          {busy}
        </p>
      )}
      {message && (
        <p className="bar price-message" role="status">
          {message}
          <button type="button" onClick={() => setMessage(null)}>
            {t("إغلاق")}
          </button>
        </p>
      )}
      {newer.lines.size > 0 && (
        <div className="bar newer-bar">
          {t("في مكتبتك أسعار أحدث لـ {n} بنداً: تتغير التكلفة المباشرة {d}.", {
            n: newer.lines.size,
            d: `${newer.delta >= 0 ? "+" : "−"}${formatMoney(Math.abs(newer.delta))}`,
          })}
          <button type="button" onClick={() => void updateNewer()}>
            {t("حدّث ({n})", { n: newer.lines.size })}
          </button>
        </div>
      )}
      {selected.size > 0 && (
        <div className="bar selection-bar">
          {t("محدد {n} بنداً", { n: selected.size })}
          <select aria-label={t("نوع السعر")} value={bulkOn} onChange={(e) => setBulkOn(e.currentTarget.value as Component | "all")}>
            <option value="all">{t("سعر كامل")}</option>
            {COMPONENTS.map((c) => (
              <option key={c} value={c}>
                {componentName(c, t)}
              </option>
            ))}
          </select>
          <input aria-label={t("التكلفة المباشرة للوحدة")} inputMode="decimal" value={bulkCost} onChange={(e) => setBulkCost(e.currentTarget.value)} />
          <button type="button" onClick={bulkApply}>
            {t("طبّق")}
          </button>
        </div>
      )}

      <div className="bar filter-bar">
        <input type="search" aria-label={t("ابحث في البنود")} placeholder={t("ابحث في الوصف والرمز والمنطقة")} value={search} onChange={(e) => setSearch(e.currentTarget.value)} />
        <select aria-label={t("عرض")} value={state} onChange={(e) => setState(e.currentTarget.value as StateFilter)}>
          <option value="all">{t("كل البنود")}</option>
          <option value="unpriced">{t("دون سعر")}</option>
          <option value="suggested">{t("دون سعر ولها اقتراح")}</option>
          <option value="partial">{t("ناقصة السعر")}</option>
        </select>
        {imported && (
          <select
            aria-label={t("ترتيب البنود")}
            value={groupsBySheet(project) ? "client" : "division"}
            title={t("بنود الجدول بترتيب ملف العميل وأقسامه ورموزه، كما يقارن به العروض. وما أضفته بيدك في آخره.")}
            onChange={(e) => changeProject(id, (p) => ({ ...p, lineOrder: e.currentTarget.value === "division" ? "division" : "client" }))}
          >
            <option value="client">{t("بترتيب ملف العميل")}</option>
            <option value="division">{t("حسب أقسام البرنامج")}</option>
          </select>
        )}
      </div>

      <div className="price-body">
        <div className="boq-scroll">
          <table className="boq-table price-table">
            <thead>
              <tr>
                <th className="sel" />
                {fixedHead(PRICE_FIXED_COLUMNS[0])}
                {cols.map((c) => (
                  <HeaderCell
                    key={c.id}
                    col={c}
                    sort={sort}
                    filter={Object.prototype.hasOwnProperty.call(filters, c.id) ? filters[c.id] : undefined}
                    width={c.w}
                    lines={lines}
                    events={headerEvents}
                    dropTarget={dropTarget}
                    setDropTarget={setDropTarget}
                    cellOf={cell}
                    t={t}
                  />
                ))}
                {PRICE_FIXED_COLUMNS.slice(1).map(fixedHead)}
                <th data-col="direct">{t("التكلفة المباشرة للوحدة")}</th>
              </tr>
            </thead>
            {groups.map((g) => (
              <tbody key={g.key} data-group={g.key}>
                {g.label && (
                  <tr className="group-head">
                    <th colSpan={cols.length + 7}>{g.label}</th>
                  </tr>
                )}
                {g.lines.map((l) => {
                  const i = ordered.indexOf(l);
                  const p = proposals.get(l.id);
                return (
                  <PriceRow
                    key={l.id}
                    line={l}
                    index={i}
                    cols={cols.map((c) => c.id)}
                    ctx={ctx}
                    proposal={p}
                    newer={newer.lines.has(l.id)}
                    sourceBadge={compactBadge(l, rateSources(l, db, today, t), t)}
                    selected={selected.has(l.id)}
                    highlight={highlight === l.id}
                    review={p?.kind === "market" ? reviewReason(l, p.view, city, db.settings.staleDays, new Date(), t) : null}
                    onReestimate={() => void reestimate(l)}
                    marketNote={p?.kind === "market" ? <MarketBadge view={p.view} acc={accuracyOf(p.view, city, db.settings.staleDays, new Date(), t)} mid={marketMid(p.view, vat)} t={t} /> : null}
                    onSelect={(on) => setSelected((s) => (on ? new Set([...s, l.id]) : new Set([...s].filter((x) => x !== l.id))))}
                    onOpen={() => setOpen(l.id)}
                    onCost={(text) => typeCost(l, text)}
                    onNext={() => focusCost(i + 1)}
                    onPicture={(keep) => store.confirmImages(id, keep, [l.id])}
                    t={t}
                  />
                );
                })}
              </tbody>
            ))}
          </table>
        </div>
        <SummaryPanel project={project} db={db} onProfit={props.ProfitDialog ? () => setDialog("profit") : undefined} t={t} />
      </div>

      {filterOpen && (
        <ValueFilterPopup
          values={distinctValues(lines, filterOpen.id, cell)}
          filter={filters[filterOpen.id]}
          anchor={filterOpen.anchor}
          onApply={(f) => (setFilters((fs) => withFilter(fs, filterOpen.id, f)), setFilterOpen(null))}
          onClose={() => setFilterOpen(null)}
          t={t}
        />
      )}
      {openLine && <LineEditor project={project} line={openLine} db={libDb} onSave={saveLine} onClose={() => setOpen(null)} t={t} />}
      {dialog === "info" && <ProjectInfoDialog project={project} db={db} onClose={() => setDialog(null)} t={t} />}
      {dialog === "columns" && <PriceColumnsDialog project={project} onClose={() => setDialog(null)} t={t} />}
      {dialog === "design" && <DesignPicker project={project} db={db} onClose={() => setDialog(null)} t={t} />}
      {dialog === "profit" && props.ProfitDialog && <props.ProfitDialog projectId={id} onClose={() => setDialog(null)} />}
      {dialog === "market" && <MarketCheckDialog projectId={id} onOpenLine={(lid) => (setDialog(null), setOpen(lid))} onClose={() => setDialog(null)} t={t} />}
    </section>
  );
}

