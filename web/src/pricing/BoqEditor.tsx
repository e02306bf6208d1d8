// The quantity step of a project: stage steps and banner, the bars above the table, search
// and filters, the grouped table and the dialogs. Every change is one store change.

import { useEffect, useMemo, useRef, useState } from "react";
import { useLanguage } from "../i18n";
import type { Line, Project } from "./model";
import { effectiveLayout, moveTo, QTY_COLUMNS, rename, setHidden, setWidth, toStored, type Column } from "./columns";
import { cellText, cycleSort, keepSort, passesFilters, sortLines, storedSort, withFilter, type Filters, type SortState } from "./tableView";
import { tr, divisionLabel, DIVISION_IDS, type Translate } from "./external";
import { groupLines, groupsBySheet, shownDivisionOrder } from "./boqGroups";
import { placeByDescription } from "./classify";
import { matchesSearch, passesQuick, quickCounts, showFilterBar, type Quick } from "./boqFilter";
import { handOverDiff, needsHandOver, stageBanner, stageSteps, type StepId } from "./boqStage";
import { UNDO_MS, type RemovedLine } from "./boqUndo";
import * as act from "./boqActions";
import { changeProject, findProject, stored, useCompanyDb } from "./boqStore";
import * as store from "../data/actions";
import { removeLines } from "./boqUndo";
import { BoqTable, type TableEvents } from "./BoqTable";
import { ColumnsDialog, CopyDialog } from "./BoqDialogs";
import { DrawingsDialog } from "./DrawingsDialog";
import { TemplateItemsDialog } from "./TemplateItemsDialog";
import { AddLineDialog, lineFromItem } from "./AddLineDialog";
import type { Settings as StoredSettings } from "../data/model";
import { PrintSetupDialog, requiredIds, storedPrintSetup } from "./PrintSetupDialog";
import { printQuantityTable } from "./print";
import { listenPrint } from "../shell/pages";
import { BoqExportDialog, type BoqExportChoice } from "./BoqExportDialog";
import "./boq.css";

export type AddWay = "ai" | "takeoff" | "import" | "template" | "manual";

export interface BoqEditorProps {
  projectId: string;
  step?: StepId;
  /** `handed` is the number of lines handed over to pricing on the way, if any. */
  onStep?: (step: StepId, handed?: number) => void;
  /** The ways of adding lines that open other screens. */
  onAdd?: (way: Exclude<AddWay, "manual">) => void;
  onOpenProject?: (id: string) => void;
  /** Opens the take-off at a line measured on a drawing. */
  onShowTakeoff?: (line: Line) => void;
  /** Offered on the pricing step while lines are unpriced: the service's market estimate. */
  aiEstimateOffered?: boolean;
  onAiEstimate?: () => void;
  /** Writes and saves the BOQ workbook; without it the export is not offered. */
  exportBoq?: (project: Project, choice: BoqExportChoice) => Promise<boolean>;
  /** Opened to add lines: an empty project without drawings asks for a drawing at once. */
  autoAdd?: boolean;
  t?: Translate;
}

interface Undo {
  removed: RemovedLine[];
  timer: ReturnType<typeof setTimeout>;
}

export function BoqEditor(props: BoqEditorProps) {
  const t = props.t ?? tr;
  // A language switch redraws the editor, its rows included.
  const lang = useLanguage();
  const db = useCompanyDb();
  const project = findProject(db, props.projectId);
  const [step, setStep] = useState<StepId>(props.step ?? "qty");
  const [sort, setSortState] = useState<SortState | null>(() => storedSort("qty", props.projectId));
  const [search, setSearch] = useState("");
  const [quick, setQuick] = useState<Quick>("all");
  const [freshOnly, setFreshOnly] = useState(false);
  const [filters, setFilters] = useState<Filters>({});
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [undo, setUndo] = useState<Undo | null>(null);
  const [dialog, setDialog] = useState<"columns" | "copy" | "drawings" | "export" | "print" | "template" | "line" | null>(null);
  const [addOpen, setAddOpen] = useState(false);
  const [handed, setHanded] = useState<number | null>(null);

  const undoRef = useRef<Undo | null>(null);
  useEffect(
    () => () => {
      if (undoRef.current) clearTimeout(undoRef.current.timer);
    },
    [],
  );

  const asked = useRef(false);
  useEffect(() => {
    if (asked.current || !props.autoAdd || !project || project.lines.length || project.drawings?.length) return;
    asked.current = true;
    props.onAdd?.("takeoff");
  }, [props, project]);

  // "brs-print" prints the current document: here the quantity table with its saved set-up.
  const columnsRef = useRef<Column[]>([]);
  useEffect(() => listenPrint(() => {
    printQuantityTable(storedPrintSetup(props.projectId), requiredIds(columnsRef.current));
    return true;
  }), [props.projectId]);

  const lines = project?.lines ?? [];
  const columns = useMemo(() => effectiveLayout(project?.qtyCols, QTY_COLUMNS), [project?.qtyCols]);
  columnsRef.current = columns;
  const zoneHidden = columns.find((c) => c.id === "zone")?.hidden ?? true;
  const bySheet = project ? groupsBySheet(project) : false;
  const filtering = search.trim() !== "" || quick !== "all" || freshOnly || Object.keys(filters).length > 0;

  const shown = useMemo(() => {
    const kept = lines.filter((l) => matchesSearch(l, search) && passesQuick(l, quick) && (!freshOnly || l.fresh) && passesFilters(l, filters, (x, c) => cellText(x, c, t)));
    return sortLines(kept, sort);
  }, [lines, search, quick, freshOnly, filters, sort, t]);
  const groups = useMemo(
    () => (project ? groupLines(project, shown, { zoneHidden, divisionName: (id) => divisionLabel(id, t), fileLabel: t("بنود الملف"), noOriginLabel: t("بنود بلا ملف") }) : []),
    [project, shown, zoneHidden, t],
  );

  // Handlers read the latest project through a ref, so the table's rows can stay memoised.
  const latest = useRef({ project, groups });
  latest.current = { project, groups };
  const id = props.projectId;
  const showTakeoff = useRef(props.onShowTakeoff);
  showTakeoff.current = props.onShowTakeoff;
  const events = useMemo<TableEvents>(() => {
    const acceptLines = (ids: string[]) => {
      store.acceptSuggested(id, ids);
      store.acceptFresh(id, ids);
    };
    const layout = (fn: (cols: Column[]) => Column[]) => {
      const p = latest.current.project;
      if (p) store.setQtyCols(id, toStored(fn(effectiveLayout(p.qtyCols, QTY_COLUMNS))));
    };
    return {
      onLine: (line) => store.saveLine(id, stored(placeByDescription(latest.current.project?.lines.find((l) => l.id === line.id), line))),
      onQty: (line, qty) => store.saveLine(id, stored(act.typedQty(line, qty))),
      onAccept: (lineId) => acceptLines([lineId]),
      onDelete: (ids) => {
        const p = latest.current.project;
        if (!p) return;
        // The neighbours are taken before the store removes the lines, for an undo that puts them back beside them.
        const removed = removeLines(p.lines, new Set(ids)).removed;
        store.deleteLines(id, ids);
        if (!removed.length) return;
        setSelected((s) => new Set([...s].filter((x) => !ids.includes(x))));
        if (undoRef.current) clearTimeout(undoRef.current.timer);
        const timer = setTimeout(() => {
          undoRef.current = null;
          setUndo(null);
        }, UNDO_MS);
        undoRef.current = { removed, timer };
        setUndo(undoRef.current);
      },
      onStep: (lineId, s) => store.stepLine(id, lineId, s),
      canStep: (lineId, s) => !!latest.current.project && act.canStep(latest.current.project, lineId, s),
      onDrop: (dragged, target) =>
        "lineId" in target ? store.moveLine(id, dragged, target.lineId, "") : store.moveLine(id, dragged, null, target.division),
      onStepDivision: (div, s) => store.stepDivision(id, div, s, shownDivisionOrder(latest.current.groups)),
      onAcceptFresh: (lineId) => store.acceptFresh(id, [lineId]),
      onAcceptSuggested: (lineId) => store.acceptSuggested(id, [lineId]),
      onResolveQuery: (lineId) => store.clearQtyQuery(id, lineId),
      onSort: (col) =>
        setSortState((s) => {
          const next = cycleSort(s, col);
          keepSort("qty", id, next);
          return next;
        }),
      onSortSet: (col, dir) => {
        const next = dir ? { id: col, dir } : null;
        keepSort("qty", id, next);
        setSortState(next);
      },
      onResize: (col, w) => layout((cols) => setWidth(cols, col, w)),
      onRename: (col, name) => layout((cols) => rename(cols, col, name)),
      onHide: (col) => layout((cols) => setHidden(cols, col, true)),
      onMoveColumn: (col, target) => layout((cols) => moveTo(cols, col, target)),
      onFilter: (col, f) => setFilters((fs) => withFilter(fs, col, f)),
      onShowTakeoff: (line) => showTakeoff.current?.(line),
      onSelect: (ids, on) =>
        setSelected((s) => {
          const next = new Set(s);
          for (const x of ids) {
            if (on) next.add(x);
            else next.delete(x);
          }
          return next;
        }),
    };
  }, [id]);

  if (!project) return <p className="error">{t("المشروع غير موجود.")}</p>;

  const acceptLines = (ids: string[]) => {
    store.acceptSuggested(id, ids);
    store.acceptFresh(id, ids);
  };

  const counts = quickCounts(lines);
  const steps = stageSteps(project, t);
  const banner = stageBanner(project, { step, aiEstimateOffered: props.aiEstimateOffered && !!props.onAiEstimate, quoteNumber: project.quoteNo }, t);
  const diff = handOverDiff(project.qtyStage, t);
  const freshNoDiv = lines.filter((l) => l.fresh && l.noDiv).length;
  const chosen = [...selected].filter((x) => lines.some((l) => l.id === x));

  const goTo = (s: StepId) => {
    let handedNow: number | undefined;
    if (s === "price" && needsHandOver(project)) {
      store.handOff(id);
      handedNow = project.lines.length;
      setHanded(handedNow);
    }
    setStep(s);
    props.onStep?.(s, handedNow);
  };
  const undoDelete = () => {
    if (!undo) return;
    clearTimeout(undo.timer);
    undoRef.current = null;
    changeProject(id, (p) => act.restoreDeleted(p, undo.removed));
    setUndo(null);
  };
  const addManual = () => {
    setAddOpen(false);
    setDialog("line");
  };

  return (
    <section className="boq-editor" data-project={project.id}>
      <nav className="stage-steps">
        {steps.map((s) => (
          <button key={s.id} type="button" disabled={s.disabled} aria-current={s.id === step ? "step" : undefined} onClick={() => goTo(s.id)}>
            {s.title}
            {s.subtitle && <small>{s.subtitle}</small>}
          </button>
        ))}
        <span className="badge">{project.kind === "design" ? t("عرض تصميم") : stageLabel(project, t)}</span>
      </nav>
      {handed !== null && <p className="note">{t("سُلّم {n} بنداً إلى التسعير.", { n: handed })}</p>}
      {banner && (
        <div className="stage-banner" role="status">
          {banner.lead && <strong>{banner.lead} </strong>}
          {banner.text}
          {banner.action && (
            <button
              type="button"
              onClick={() => {
                const kind = banner.action!.kind;
                if (kind === "to-quote") goTo("quote");
                else if (kind === "to-pricing") goTo("price");
                else props.onAiEstimate?.();
              }}
            >
              {banner.action.label}
            </button>
          )}
        </div>
      )}
      {diff && (
        <p className="hand-over-diff">
          {t("آخر تسليم: أضيف {a}، تغيّر {c}، حُذف {r}.", { a: diff.added, c: diff.changed, r: diff.removed })} {diff.removedText}
        </p>
      )}

      <div className="boq-tools">
        <div className="add-menu">
          <button type="button" aria-expanded={addOpen} onClick={() => setAddOpen(!addOpen)}>
            {t("أضف بنوداً")}
          </button>
          {addOpen && (
            <div role="menu">
              {(["ai", "takeoff", "import", "template"] as const).map((w) => (
                <button key={w} role="menuitem" type="button" onClick={() => (setAddOpen(false), w === "template" ? setDialog("template") : props.onAdd?.(w))}>
                  {t(ADD_LABELS[w])}
                </button>
              ))}
              <button role="menuitem" type="button" onClick={addManual}>
                {t(ADD_LABELS.manual)}
              </button>
            </div>
          )}
        </div>
        <button type="button" onClick={() => setDialog("columns")}>
          {t("الأعمدة")}
        </button>
        <button type="button" onClick={() => setDialog("print")}>
          {t("إعداد الطباعة")}
        </button>
        <button type="button" onClick={() => setDialog("drawings")}>
          {t("المخططات")}
        </button>
        {props.exportBoq && (
          <button type="button" onClick={() => setDialog("export")}>
            {t("صدّر جدول الكميات")}
          </button>
        )}
        <button type="button" onClick={() => setDialog("copy")}>
          {t("مشروع جديد من هذا")}
        </button>
      </div>

      {counts.suggested > 0 && (
        <div className="bar suggested-bar">
          {t("{n} بنداً مقترحاً من التحليل.", { n: counts.suggested })}
          <button type="button" onClick={() => store.acceptSuggested(id)}>
            {t("اقبل الكل")}
          </button>
        </div>
      )}
      {counts.fresh > 0 && (
        <div className="bar fresh-bar">
          {t("{n} بنداً جديداً من المخطط.", { n: counts.fresh })}
          {freshNoDiv > 0 && <> {t("منها {k} بلا قسم وُضعت في المعماري: اختر قسمها من علامتها.", { k: freshNoDiv })}</>}
          <label>
            <input type="checkbox" checked={freshOnly} onChange={(e) => setFreshOnly(e.currentTarget.checked)} />
            {t("اعرضها وحدها")}
          </label>
          <button type="button" onClick={() => store.acceptFresh(id)}>
            {t("اعتمدها كلها")}
          </button>
        </div>
      )}
      {undo && (
        <div className="bar undo-bar" role="status">
          {t("حُذف {n} بنداً.", { n: undo.removed.length })}
          <button type="button" onClick={undoDelete}>
            {t("تراجع")}
          </button>
        </div>
      )}
      {chosen.length > 0 && (
        <div className="bar selection-bar">
          {t("محدد {n} بنداً", { n: chosen.length })}
          <select
            aria-label={t("انقل إلى قسم…")}
            value=""
            onChange={(e) => {
              const div = e.currentTarget.value;
              if (div) store.moveLinesTo(id, chosen, div);
            }}
          >
            <option value="">{t("انقل إلى قسم…")}</option>
            {DIVISION_IDS.map((d) => (
              <option key={d} value={d}>
                {divisionLabel(d, t)}
              </option>
            ))}
          </select>
          <button type="button" onClick={() => acceptLines(chosen)}>
            {t("اعتمد المحدد")}
          </button>
          <button type="button" className="danger" onClick={() => events.onDelete(chosen)}>
            {t("احذف")}
          </button>
          <button type="button" onClick={() => setSelected(new Set())}>
            {t("إلغاء التحديد")}
          </button>
        </div>
      )}

      {showFilterBar(lines.length, filtering) && (
        <div className="bar filter-bar">
          <input type="search" aria-label={t("ابحث في البنود")} placeholder={t("ابحث في الوصف والرمز والمنطقة")} value={search} onChange={(e) => setSearch(e.currentTarget.value)} />
          <select aria-label={t("عرض")} value={quick} onChange={(e) => setQuick(e.currentTarget.value as Quick)}>
            <option value="all">{t("كل البنود")}</option>
            <option value="suggested">{t("المقترحة ({n})", { n: counts.suggested })}</option>
            <option value="fresh">{t("الجديدة من المخطط ({n})", { n: counts.fresh })}</option>
            <option value="pending">{t("بلا كمية ({n})", { n: counts.pending })}</option>
            <option value="queries">{t("عليها أسئلة ({n})", { n: counts.queries })}</option>
          </select>
          <span className="num">{t("{n} من {m}", { n: shown.length, m: lines.length })}</span>
          {filtering && (
            <button type="button" onClick={() => (setSearch(""), setQuick("all"), setFreshOnly(false), setFilters({}))}>
              {t("امسح")}
            </button>
          )}
        </div>
      )}
      {sort && (
        <p className="sort-note" role="status">
          {t("الجدول مرتّب حسب «{c}» {d} للعرض فقط؛ ترتيب البنود المحفوظ لا يتغير، والسحب لترتيب البنود متوقف.", {
            c: columns.find((c) => c.id === sort.id)?.name || t(QTY_COLUMNS.find((c) => c.id === sort.id)?.label ?? ""),
            d: sort.dir === 1 ? t("تصاعدياً") : t("تنازلياً"),
          })}
          <button type="button" onClick={() => (keepSort("qty", id, null), setSortState(null))}>
            {t("ألغِ الترتيب")}
          </button>
        </p>
      )}

      {lines.length === 0 ? (
        <div className="start-panel">
          <p>{t("لا بنود في المشروع بعد. ابدأ بإحدى الطرق:")}</p>
          {(["ai", "takeoff", "import"] as const).map((w) => (
            <button key={w} type="button" onClick={() => props.onAdd?.(w)}>
              {t(ADD_LABELS[w])}
            </button>
          ))}
          <button type="button" onClick={addManual}>
            {t(ADD_LABELS.manual)}
          </button>
        </div>
      ) : shown.length === 0 ? (
        <p className="empty-note">{t("لا بنود تطابق البحث أو التصفية.")}</p>
      ) : (
        <BoqTable
          events={events}
          groups={groups}
          columns={columns}
          sort={sort}
          allLines={lines}
          selected={selected}
          filters={filters}
          stage={project.qtyStage}
          lang={lang}
          movable={!sort && !bySheet}
          divisionSteps={!bySheet && shownDivisionOrder(groups).length > 1}
          t={t}
        />
      )}

      {dialog === "line" && (
        <AddLineDialog
          db={db}
          project={project}
          onBlank={() => (setDialog(null), store.saveLine(id, stored(act.blankLine(project, crypto.randomUUID()))))}
          onAdd={(item) => (setDialog(null), store.saveLine(id, stored(lineFromItem(item, crypto.randomUUID()))))}
          onClose={() => setDialog(null)}
          t={t}
        />
      )}
      {dialog === "template" && <TemplateItemsDialog projectId={id} settings={db.settings as unknown as StoredSettings} onClose={() => setDialog(null)} t={t} />}
      {dialog === "columns" && <ColumnsDialog project={project} onClose={() => setDialog(null)} t={t} />}
      {dialog === "export" && props.exportBoq && (
        <BoqExportDialog project={project} exportBoq={(c) => props.exportBoq!(project, c)} onClose={() => setDialog(null)} t={t} />
      )}
      {dialog === "print" && <PrintSetupDialog projectId={project.id} columns={columns} onClose={() => setDialog(null)} t={t} />}
      {dialog === "drawings" && <DrawingsDialog project={project} onClose={() => setDialog(null)} t={t} />}
      {dialog === "copy" && (
        <CopyDialog
          project={project}
          names={db.projects.map((p) => p.name)}
          clientName={clientName(db.parties ?? [], project)}
          onClose={() => setDialog(null)}
          onCreated={(created: string) => (setDialog(null), props.onOpenProject?.(created))}
          t={t}
        />
      )}
    </section>
  );
}

export const ADD_LABELS: Record<AddWay, string> = {
  ai: "حصر بالذكاء الاصطناعي من المخططات",
  takeoff: "حصر على المخطط",
  import: "استورد جدول كميات العميل",
  template: "أضف بنود قالب",
  manual: "بند يدوي أو من المكتبة",
};

function stageLabel(p: Project, t: Translate): string {
  const s = p.qtyStage;
  if (!s || s.status === "draft") return t("كميات: مسودة");
  return s.version > 1 ? t("كميات: محدّثة") : t("كميات: مسلّمة للتسعير");
}

function clientName(parties: { id: string; name: string }[] | undefined, p: Project): string {
  return (parties ?? []).find((c) => c.id === p.clientId)?.name ?? "";
}

export type { Line };
