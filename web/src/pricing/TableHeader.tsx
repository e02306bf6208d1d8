// A column header of the bill tables: click sorts, a drag of more than 6 px moves the column,
// the edge resizes (double click restores), and the menu sorts, renames, hides and filters.

import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useDismiss } from "./dismiss";
import type { Line } from "./model";
import { columnTitle, resizedWidth, type Column } from "./columns";
import { cellText, distinctValues, type SortState, type ValueFilter } from "./tableView";
import { ValueFilterPopup } from "./ValueFilterPopup";
import type { Translate } from "./external";

export const DRAG_THRESHOLD_PX = 6;

export interface HeaderEvents {
  onSort(columnId: string): void;
  onSortSet(columnId: string, dir: 1 | -1 | null): void;
  onResize(columnId: string, w: number | undefined): void;
  onRename(columnId: string, name: string): void;
  onHide(columnId: string): void;
  onMoveColumn(columnId: string, targetId: string): void;
  onFilter(columnId: string, f: ValueFilter | null): void;
}

function HeaderMenu({ col, sorted, onClose, onFilter, events, t }: {
  col: Column;
  sorted: 0 | 1 | -1;
  onClose: () => void;
  onFilter: () => void;
  events: HeaderEvents;
  t: Translate;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [renaming, setRenaming] = useState(false);
  useDismiss(box, onClose);
  const pick = (fn: () => void) => () => (fn(), onClose());
  return (
    <div ref={box} role="menu" className="header-menu">
      <button role="menuitem" type="button" onClick={pick(() => events.onSortSet(col.id, 1))}>
        {t("رتّب تصاعدياً")}
      </button>
      <button role="menuitem" type="button" onClick={pick(() => events.onSortSet(col.id, -1))}>
        {t("رتّب تنازلياً")}
      </button>
      {sorted !== 0 && (
        <button role="menuitem" type="button" onClick={pick(() => events.onSortSet(col.id, null))}>
          {t("ألغِ الفرز")}
        </button>
      )}
      {renaming ? (
        <input
          aria-label={t("اسم العمود")}
          autoFocus
          defaultValue={columnTitle(col, t)}
          onKeyDown={(e) => {
            if (e.key === "Enter") pick(() => events.onRename(col.id, e.currentTarget.value))();
          }}
        />
      ) : (
        <button role="menuitem" type="button" onClick={() => setRenaming(true)}>
          {t("أعد تسمية العمود…")}
        </button>
      )}
      {!col.def?.required && (
        <button role="menuitem" type="button" onClick={pick(() => events.onHide(col.id))}>
          {t("أخفِ العمود")}
        </button>
      )}
      <button role="menuitem" type="button" onClick={() => (onClose(), onFilter())}>
        {t("صفِّ القيم…")}
      </button>
    </div>
  );
}

export function HeaderCell({ col, sort, filter, width, lines, events, dropTarget, setDropTarget, cellOf, t }: {
  col: Column;
  sort: SortState | null;
  filter: ValueFilter | undefined;
  width: number | undefined;
  lines: readonly Line[];
  events: HeaderEvents;
  dropTarget: string | null;
  setDropTarget: (id: string | null) => void;
  /** The cell text the value filter lists (the quantity table's by default). */
  cellOf?: (line: Line, id: string) => string;
  t: Translate;
}) {
  const th = useRef<HTMLTableCellElement>(null);
  const dragged = useRef(false);
  const title = columnTitle(col, t);
  const [menu, setMenu] = useState(false);
  const [filterAt, setFilterAt] = useState<DOMRect | null>(null);
  const sorted = sort?.id === col.id ? sort.dir : 0;

  const startResize = (e: ReactPointerEvent) => {
    e.preventDefault();
    e.stopPropagation();
    const start = th.current?.getBoundingClientRect().width ?? col.w ?? 140;
    const x0 = e.clientX;
    const rtl = getComputedStyle(document.documentElement).direction === "rtl";
    let w = start;
    const move = (ev: PointerEvent) => {
      w = resizedWidth(start, ev.clientX - x0, rtl);
      if (th.current) th.current.style.width = `${w}px`;
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      events.onResize(col.id, w);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  const startDrag = (e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    const x0 = e.clientX;
    const y0 = e.clientY;
    dragged.current = false;
    let over: string | null = null;
    const move = (ev: PointerEvent) => {
      if (!dragged.current && Math.hypot(ev.clientX - x0, ev.clientY - y0) <= DRAG_THRESHOLD_PX) return;
      dragged.current = true;
      const target = document.elementFromPoint(ev.clientX, ev.clientY)?.closest<HTMLElement>("th[data-col]");
      over = target?.dataset.col && target.dataset.col !== col.id ? target.dataset.col : null;
      setDropTarget(over);
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      setDropTarget(null);
      if (dragged.current && over) events.onMoveColumn(col.id, over);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  return (
    <th
      ref={th}
      data-col={col.id}
      className={dropTarget === col.id ? "drop-target" : undefined}
      style={width ? { width } : undefined}
      aria-sort={sorted === 1 ? "ascending" : sorted === -1 ? "descending" : "none"}
      onPointerDown={startDrag}
    >
      <button
        type="button"
        className="sort"
        onClick={() => {
          // A click that ended a drag does not sort.
          if (dragged.current) dragged.current = false;
          else events.onSort(col.id);
        }}
      >
        {title}
        {sorted === 1 ? " ▲" : sorted === -1 ? " ▼" : ""}
      </button>
      <button
        type="button"
        className={filter ? "menu active" : "menu"}
        aria-label={t("قائمة «{c}»", { c: title })}
        aria-expanded={menu}
        onPointerDown={(e) => e.stopPropagation()}
        onClick={() => setMenu(!menu)}
      >
        ▾
      </button>
      {menu && (
        <HeaderMenu
          col={col}
          sorted={sorted}
          events={events}
          onClose={() => setMenu(false)}
          onFilter={() => setFilterAt(th.current?.getBoundingClientRect() ?? new DOMRect())}
          t={t}
        />
      )}
      {filterAt && (
        <ValueFilterPopup
          values={distinctValues(lines, col.id, cellOf ?? ((l, id) => cellText(l, id, t)))}
          filter={filter}
          anchor={filterAt}
          onApply={(f) => events.onFilter(col.id, f)}
          onClose={() => setFilterAt(null)}
          t={t}
        />
      )}
      <span
        className="resize"
        title={t("اسحب لتغيير العرض، ونقرتان للعرض الأصلي")}
        onPointerDown={startResize}
        onDoubleClick={() => events.onResize(col.id, undefined)}
      />
    </th>
  );
}
