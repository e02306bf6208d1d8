// The grouped quantity table: headers that sort and resize, rows with cells edited in place,
// badges, the row menu, and drag and drop between lines and divisions.

import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { flushSync } from "react-dom";
import type { Line, QtyStage } from "./model";
import { changeBadge } from "./boqStage";
import { columnTitle, type Column } from "./columns";
import { cellText, FROM_DRAWING, isDrawingLine, type Filters, type SortState } from "./tableView";
import { HeaderCell, type HeaderEvents } from "./TableHeader";
import { NumberEditor, TextEditor } from "./CellEditors";
import { isPendingLine } from "./line";
import { storedWastePct } from "./waste";
import { tr, divisionLabel, DIVISION_IDS, UNIT_WORDS, type Translate } from "./external";
import { shownDivisionOrder, type Group } from "./boqGroups";

import { hasQuery } from "./boqFilter";
import { rowOffsets, rowWindow } from "./windowing";

export const FRESH_NOTE = "وصل من المخطط ولم تراجعه بعد. راجعه ثم اعتمده، أو عدّله فيُعتمد.";
export const DRAWING_NAME_NOTE = "من المخطط: يُعدَّل اسمه وكميته على المخطط (افتح البند ثم «افتح على المخطط»)";
export const PENDING_PLACEHOLDER = "تُحدد لاحقاً";

export type DropTarget = { lineId: string } | { division: string };

export interface TableEvents extends HeaderEvents {
  onLine(line: Line): void;
  onQty(line: Line, qty: number): void;
  onDelete(ids: string[]): void;
  onStep(id: string, step: -1 | 1): void;
  canStep(id: string, step: -1 | 1): boolean;
  onDrop(dragged: string, target: DropTarget): void;
  onStepDivision(id: string, step: -1 | 1): void;
  onAcceptFresh(id: string): void;
  /** The selection bar's action on one line. */
  onAccept(id: string): void;
  onAcceptSuggested(id: string): void;
  onResolveQuery(id: string): void;
  onSelect(ids: string[], on: boolean): void;
  /** Opens the take-off at the shapes of a line measured on a drawing. */
  onShowTakeoff?(line: Line): void;
}

export interface TableProps {
  /** A stable object: rows are memoised on their line, their selection and the columns. */
  events: TableEvents;
  groups: Group[];
  columns: Column[];
  sort: SortState | null;
  allLines: readonly Line[];
  selected: ReadonlySet<string>;
  filters: Filters;
  stage?: QtyStage;
  /** The interface language; rows are redrawn when it changes. */
  lang?: string;
  /** Line moves (row menu, drag) are off while sorted or grouped by sheet. */
  movable: boolean;
  divisionSteps: boolean;
  t?: Translate;
}

/** Default widths in px; the description takes the rest. */
export function defaultWidth(id: string, lines: readonly Line[]): number | undefined {
  switch (id) {
    case "desc":
      return undefined;
    case "code":
      return lines.some((l) => !String(l.code ?? "").trim()) ? 56 : 100;
    case "unit":
      return 96;
    case "qty":
      return 116;
    case "src":
      return 124;
    case "waste":
      return 84;
    case "breakdown":
      return 200;
    default:
      return 140;
  }
}

const DRAG_TYPE = "application/x-brs-line";

function Cell({ line, col, props, t }: { line: Line; col: Column; props: TableEvents; t: Translate }) {
  const drawing = isDrawingLine(line);
  const label = columnTitle(col, t);
  const set = (patch: Partial<Line>) => props.onLine({ ...line, ...patch });
  switch (col.id) {
    case "code":
      return <TextEditor label={label} value={String(line.code ?? "")} onCommit={(code) => set({ code })} />;
    case "zone":
      return <TextEditor label={label} value={String(line.zone ?? "")} onCommit={(zone) => set({ zone })} />;
    case "desc":
      if (drawing && line.tkName) return <span title={t(DRAWING_NAME_NOTE)}>{String(line.tkName)}</span>;
      return <TextEditor multiline label={label} value={String(line.description ?? "")} onCommit={(description) => set({ description })} />;
    case "unit": {
      const own = String(line.unit ?? "");
      const units = UNIT_WORDS.includes(own) || !own ? UNIT_WORDS : [own, ...UNIT_WORDS];
      return (
        <select aria-label={label} value={own} onChange={(e) => set({ unit: e.currentTarget.value })}>
          {!own && <option value="">—</option>}
          {units.map((u) => (
            <option key={u} value={u}>
              {t(u)}
            </option>
          ))}
        </select>
      );
    }
    case "qty": {
      if (drawing) {
        const src = typeof line.srcKey === "string" && line.srcKey.startsWith("tk:") && props.onShowTakeoff;
        if (!src) return <span className="num">{cellText(line, "qty")}</span>;
        return (
          <button type="button" className="num link" title={t("اعرضه على المخطط")} onClick={() => props.onShowTakeoff?.(line)}>
            {cellText(line, "qty")}
          </button>
        );
      }
      const pending = isPendingLine(line);
      return (
        <NumberEditor
          label={label}
          value={pending ? 0 : line.qty}
          placeholder={pending ? t(PENDING_PLACEHOLDER) : t("أدخل")}
          onCommit={(v) => props.onQty(line, v)}
        />
      );
    }
    case "waste":
      return (
        <NumberEditor
          label={label}
          value={line.wastePct ?? 0}
          placeholder=""
          format={(v) => String(v)}
          onCommit={(v) => {
            const next = { ...line };
            const pct = storedWastePct(Math.round(v));
            if (pct === undefined) delete next.wastePct;
            else next.wastePct = pct;
            props.onLine(next);
          }}
        />
      );
    case "src":
      return drawing ? <span className="badge from-drawing">{t(FROM_DRAWING)}</span> : <span>{String(line.qtySource ?? "")}</span>;
    default:
      if (col.def === null) {
        const value = String(line.extra?.[col.id] ?? "");
        return <TextEditor label={label} value={value} onCommit={(v) => set({ extra: { ...(line.extra ?? {}), [col.id]: v } })} />;
      }
      return <span>{cellText(line, col.id, t)}</span>;
  }
}

function DivisionChooser({ line, props, t }: { line: Line; props: TableEvents; t: Translate }) {
  return (
    <select aria-label={t("بلا قسم: اختره")} value="" onChange={(e) => props.onLine({ ...line, division: e.currentTarget.value, noDiv: undefined })}>
      <option value="">{t("بلا قسم: اختره")}</option>
      {DIVISION_IDS.map((d) => (
        <option key={d} value={d}>
          {divisionLabel(d, t)}
        </option>
      ))}
    </select>
  );
}

function Badges({ line, props, t }: { line: Line; props: TableEvents; t: Translate }) {
  const query = line.qtyQuery;
  const queryText = typeof query === "string" ? query : String(query?.text ?? "");
  return (
    <>
      {line.fresh && (
        <span className="badge fresh" title={t(FRESH_NOTE)}>
          {t("جديد من المخطط")}
          {line.noDiv && <DivisionChooser line={line} props={props} t={t} />}
          <button type="button" onClick={() => props.onAcceptFresh(line.id)}>
            {t("اعتمد")}
          </button>
        </span>
      )}
      {/* A line placed in the architectural works for want of a division, from a bill or an analysis. */}
      {!line.fresh && line.noDiv && <DivisionChooser line={line} props={props} t={t} />}
      {line.suggested && (
        <span className="badge suggested">
          {t("مقترح AI")}
          <button type="button" onClick={() => props.onAcceptSuggested(line.id)}>
            {t("اقبل البند")}
          </button>
        </span>
      )}
      {line.orphan && <span className="badge orphan">{t("قياسه لم يعد على المخطط")}</span>}
      {hasQuery(line) && (
        <span className="badge query">
          {queryText}
          <button type="button" onClick={() => props.onResolveQuery(line.id)}>
            {t("تمّت الإجابة")}
          </button>
        </span>
      )}
    </>
  );
}

interface RowProps {
  lang: string | undefined;
  line: Line;
  stage: QtyStage | undefined;
  cols: Column[];
  events: TableEvents;
  selected: boolean;
  movable: boolean;
  dragging: string | null;
  setDragging: (id: string | null) => void;
  t: Translate;
}

const LineRow = memo(function LineRow({ line, stage, cols, events, selected, movable, dragging, setDragging, t }: RowProps) {
  const change = changeBadge(line, stage);
  const [menu, setMenu] = useState(false);
  const drop = (e: DragEvent) => {
    if (!movable || !dragging) return;
    e.preventDefault();
    events.onDrop(dragging, { lineId: line.id });
    setDragging(null);
  };
  return (
    <tr
      data-line={line.id}
      data-key={line.id}
      className={[line.fresh && "fresh", line.suggested && "suggested", line.orphan && "orphan"].filter(Boolean).join(" ") || undefined}
      draggable={movable}
      onDragStart={(e) => {
        if (!movable) return;
        e.dataTransfer.setData(DRAG_TYPE, line.id);
        setDragging(line.id);
      }}
      onDragEnd={() => setDragging(null)}
      onDragOver={(e) => movable && dragging && e.preventDefault()}
      onDrop={drop}
    >
      <td className="sel">
        <input type="checkbox" aria-label={t("اختر البند")} checked={selected} onChange={(e) => events.onSelect([line.id], e.currentTarget.checked)} />
      </td>
      {cols.map((c) => (
        <td key={c.id} data-col={c.id}>
          <Cell line={line} col={c} props={events} t={t} />
        </td>
      ))}
      <td className="actions">
        {change && (
          <span className="badge change">
            {change.kind === "new" ? t("جديد") : <span className="num">{`${change.from} → ${change.to}`}</span>}
          </span>
        )}
        <Badges line={line} props={events} t={t} />
        <button type="button" aria-label={t("خيارات البند")} aria-expanded={menu} onClick={() => setMenu(!menu)}>
          ⋮
        </button>
        {menu && (
          <div role="menu" className="row-menu">
            <button role="menuitem" type="button" disabled={!movable || !events.canStep(line.id, -1)} onClick={() => (setMenu(false), events.onStep(line.id, -1))}>
              {t("انقل لأعلى")}
            </button>
            <button role="menuitem" type="button" disabled={!movable || !events.canStep(line.id, 1)} onClick={() => (setMenu(false), events.onStep(line.id, 1))}>
              {t("انقل لأسفل")}
            </button>
            <button role="menuitem" type="button" disabled={!line.fresh && !line.suggested} onClick={() => (setMenu(false), events.onAccept(line.id))}>
              {t("اعتمد البند")}
            </button>
            <button role="menuitem" type="button" className="danger" onClick={() => (setMenu(false), events.onDelete([line.id]))}>
              {t("احذف")}
            </button>
          </div>
        )}
      </td>
    </tr>
  );
});

type Flat =
  | { kind: "group"; key: string; group: Group; index: number }
  | { kind: "zone" | "tk"; key: string; text: string }
  | { kind: "line"; key: string; line: Line };

const LINE_HEIGHT = 38;
const HEAD_HEIGHT = 30;
const FIRST_SCREEN = 1200;

function flatten(groups: readonly Group[]): Flat[] {
  const out: Flat[] = [];
  groups.forEach((group, index) => {
    out.push({ kind: "group", key: `g:${group.key}`, group, index });
    for (const r of group.rows) {
      if (r.kind === "line") out.push({ kind: "line", key: r.key, line: r.line });
      else out.push({ kind: r.kind, key: r.key, text: r.kind === "zone" ? r.zone : r.group });
    }
  });
  return out;
}

export function BoqTable(props: TableProps) {
  const t = props.t ?? tr;
  const ev = props.events;
  const [dragging, setDragging] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const cols = useMemo(() => props.columns.filter((c) => !c.hidden), [props.columns]);
  const flat = useMemo(() => flatten(props.groups), [props.groups]);
  const shownIds = useMemo(() => flat.flatMap((f) => (f.kind === "line" ? [f.line.id] : [])), [flat]);
  const chosen = shownIds.filter((id) => props.selected.has(id)).length;
  const span = cols.length + 2;

  // Only the rows in view are rendered, so an edit costs the same in a bill of 100 lines or 5,000.
  const scroller = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLTableSectionElement>(null);
  const measured = useRef(new Map<string, number>());
  // Height -1: not measured yet; the first frame draws a screenful, not the whole bill.
  const [view, setView] = useState({ top: 0, height: -1 });
  const [, remeasured] = useState(0);
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const update = () => setView((v) => (v.top === el.scrollTop && v.height === el.clientHeight ? v : { top: el.scrollTop, height: el.clientHeight }));
    update();
    el.addEventListener("scroll", update, { passive: true });
    const ro = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    ro?.observe(el);
    return () => {
      el.removeEventListener("scroll", update);
      ro?.disconnect();
    };
  }, []);
  const heights = flat.map((f) => measured.current.get(f.key) ?? (f.kind === "line" ? LINE_HEIGHT : HEAD_HEIGHT));
  const offsets = rowOffsets(heights);
  // Paper gets every row: the window is lifted for the time of a print.
  const [printing, setPrinting] = useState(false);
  useEffect(() => {
    const before = () => flushSync(() => setPrinting(true));
    const after = () => setPrinting(false);
    window.addEventListener("beforeprint", before);
    window.addEventListener("afterprint", after);
    return () => {
      window.removeEventListener("beforeprint", before);
      window.removeEventListener("afterprint", after);
    };
  }, []);
  const win = printing
    ? rowWindow(offsets, 0, 0)
    : view.height < 0 ? rowWindow(offsets, 0, FIRST_SCREEN) : rowWindow(offsets, view.top, view.height);
  useLayoutEffect(() => {
    let changed = false;
    for (const tr of body.current?.querySelectorAll<HTMLTableRowElement>("tr[data-key]") ?? []) {
      const h = tr.getBoundingClientRect().height;
      const key = tr.dataset.key!;
      if (h > 0 && Math.abs((measured.current.get(key) ?? -1) - h) > 0.5) {
        measured.current.set(key, h);
        changed = true;
      }
    }
    if (changed) remeasured((n) => n + 1);
  });

  // A division split by categories has several groups: its steps sit on the first of them.
  const shownDivisions = shownDivisionOrder(props.groups);
  const groupHead = (g: Group, gi: number, key: string) => (
    <tr
      key={key}
      data-key={key}
      className="group-head"
      onDragOver={(e) => props.movable && g.division && dragging && e.preventDefault()}
      onDrop={(e) => {
        if (!props.movable || !g.division || !dragging) return;
        e.preventDefault();
        ev.onDrop(dragging, { division: g.division });
        setDragging(null);
      }}
    >
      <th colSpan={span}>
        {g.label}
        {props.divisionSteps && g.division && props.groups.findIndex((x) => x.division === g.division) === gi && (
          <>
            <button type="button" aria-label={t("قدّم القسم")} disabled={shownDivisions.indexOf(g.division) === 0} onClick={() => ev.onStepDivision(g.division!, -1)}>
              ↑
            </button>
            <button type="button" aria-label={t("أخّر القسم")} disabled={shownDivisions.indexOf(g.division) === shownDivisions.length - 1} onClick={() => ev.onStepDivision(g.division!, 1)}>
              ↓
            </button>
          </>
        )}
      </th>
    </tr>
  );

  return (
    <div className="boq-scroll" ref={scroller}>
      <table className="boq-table brs-qty-table">
        <thead>
          <tr>
            <th className="sel">
              <input
                type="checkbox"
                aria-label={t("اختر الكل")}
                checked={shownIds.length > 0 && chosen === shownIds.length}
                ref={(el) => {
                  if (el) el.indeterminate = chosen > 0 && chosen < shownIds.length;
                }}
                onChange={(e) => ev.onSelect(shownIds, e.currentTarget.checked)}
              />
            </th>
            {cols.map((c) => (
              <HeaderCell
                key={c.id}
                col={c}
                sort={props.sort}
                filter={Object.prototype.hasOwnProperty.call(props.filters, c.id) ? props.filters[c.id] : undefined}
                width={c.w ?? defaultWidth(c.id, props.allLines)}
                lines={props.allLines}
                events={ev}
                dropTarget={dropTarget}
                setDropTarget={setDropTarget}
                t={t}
              />
            ))}
            <th className="actions" />
          </tr>
        </thead>
        <tbody ref={body}>
          {win.before > 0 && <tr className="spacer" aria-hidden="true" style={{ height: win.before }} />}
          {flat.slice(win.start, win.end).map((f) =>
            f.kind === "group" ? (
              groupHead(f.group, f.index, f.key)
            ) : f.kind === "line" ? (
              <LineRow
                key={f.key}
                line={f.line}
                lang={props.lang}
                stage={props.stage}
                cols={cols}
                events={ev}
                selected={props.selected.has(f.line.id)}
                movable={props.movable}
                dragging={dragging}
                setDragging={setDragging}
                t={t}
              />
            ) : (
              <tr key={f.key} data-key={f.key} className={f.kind === "zone" ? "zone-head" : "tk-head"}>
                <td colSpan={span}>{f.text}</td>
              </tr>
            ),
          )}
          {win.after > 0 && <tr className="spacer" aria-hidden="true" style={{ height: win.after }} />}
        </tbody>
      </table>
    </div>
  );
}
