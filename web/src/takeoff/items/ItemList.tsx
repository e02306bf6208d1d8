// The item list beside the canvas: items grouped by place with their multipliers, the selection,
// the card of the selected item, the batch edit of several, the items awaiting review, the project
// rows the drawing hands to the project and the summary. The rules live in list.ts and the rows modules.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore, type MouseEvent } from "react";
import { unskipTakeoff, useCompany } from "../../data";
import { translate } from "../../i18n";
import { divisionShown } from "../../pricing/external";
import { ask } from "../../shell/dialogs";
import type { Meas, TakeoffState } from "../document";
import { PALETTE } from "../events";
import {
  approve, batchEdit, BATCH_FIELDS, CARD_POS_KEY, clickSelect, dropItem, filtered, groupByPlace, moveShapes, itemKindLabel, mergeItems, moveItem, PALETTE_KEY, readCardPos,
  readPalette, readSort, recolour, removeItems, removePending, setMultiplier, sorted, SORT_KEY, splitItem, toggleFold, toggleLock, unlockAll,
  type BatchField, type SortBy,
} from "./list";
import { multOf, templateOf } from "./handoff";
import { elementById, inDiscipline, LIST_DISC_KEY, readListByDiscipline } from "../catalogue/catalogue";
import { useDiscipline } from "../catalogue/active";
import { scaleLookup, shapeFacts, str, type ShapeFact } from "./quantity";
import { placeKeyOf, placeOf, type QtyRow } from "./rows";
import { ItemCard } from "./ItemCard";
import { PlaceBar } from "./PlaceBar";
import { ProjectRowsTable, Summary, UnifyCodes } from "./ItemPanels";
import { takeoffKey } from "../keys";
import { drawingsOf, shownName } from "../drawingRules";
import { projectVariants, unifyCodes, watchCodes, type CodeWatchOptions } from "./codes";
import type { Variant } from "./codeDefs";
import { activeTool, canvasRunner, setRenameHandler, takeElementOf, toolHandler } from "../measure/hooks";
import { useSelection } from "../measure/selection";
import { useListFilter } from "../listFilter";
import { selectionKinds, type ShapeList, type ShapeRef } from "./selection";
import "./items.css";

export interface ItemListSession {
  state: TakeoffState;
  subscribe(listener: () => void): () => void;
  change(next: Partial<TakeoffState>, undo: "m" | "v" | null, typed?: boolean): void;
}

export interface ItemListProps {
  session: ItemListSession;
  /** Where the project's take-off documents are kept; without it codes are not shared between drawings. */
  store?: CodeWatchOptions["store"];
  /** The project rows of the drawing as last computed. */
  rows: () => QtyRow[];
  projectId: string;
  drawingKey: string;
  notify: (message: string) => void;
  /** Brings a box of a sheet into view. */
  show?: (page: number, box: [number, number, number, number]) => void;
}

const stored = (key: string): string | null => {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
};
const remember = (key: string, value: string) => {
  try {
    localStorage.setItem(key, value);
  } catch {
    // only the choice is lost
  }
};

const FIELD_LABEL: Record<BatchField, string> = {
  floor: "الدور", bldg: "المبنى", code: "الرمز", division: "القسم", desc: "الوصف", color: "اللون",
};

export function ItemList({ session, rows, projectId, drawingKey, notify, show, store }: ItemListProps) {
  const state = useSyncExternalStore((l) => session.subscribe(l), () => session.state);
  const db = useCompany();
  const project = db.projects.find((p) => p.id === projectId);
  const skipped = (project?.tkSkip ?? []).filter((k) => k.startsWith(`tk:${drawingKey}:`)).length;
  // One selection with the canvas: a shape selected on the sheet selects its item here and the reverse.
  const [selected, setSelected] = useSelection(session);
  const [sort, setSort] = useState<SortBy>(() => readSort(stored(SORT_KEY)));
  const [cardPos, setCardPos] = useState(() => readCardPos(stored(CARD_POS_KEY)));
  const [batch, setBatch] = useState<Partial<Record<BatchField, string>>>({});
  const [own, setOwn] = useState(() => readPalette(stored(PALETTE_KEY)));
  const palette = useMemo(() => [...PALETTE, ...own.filter((c) => !PALETTE.includes(c))], [own]);
  const addColour = (c: string) => {
    const next = readPalette(JSON.stringify([...own, c]));
    setOwn(next);
    remember(PALETTE_KEY, JSON.stringify(next));
  };
  const meas = state.meas;
  const projectRef = useRef(project);
  projectRef.current = project;
  const codeOpts = useMemo<CodeWatchOptions | null>(() => (store ? {
    key: takeoffKey(projectId, drawingKey), store, notify,
    others: () => (projectRef.current ? drawingsOf(projectRef.current).filter((d) => !d.replaced).map((d) => ({ key: takeoffKey(projectId, d.key), name: shownName(d.name) })) : []),
  } : null), [store, projectId, drawingKey, notify]);
  useEffect(() => (codeOpts ? watchCodes(session, codeOpts) : undefined), [session, codeOpts]);
  const dragged = useRef<string | null>(null);
  const [unify, setUnify] = useState<{ code: string; variants: Variant[] }[] | null>(null);
  const [byDisc, setByDisc] = useState(() => readListByDiscipline(stored(LIST_DISC_KEY)));
  const disc = useDiscipline();
  const [filter, setFilter] = useListFilter(session);
  const keep = state.tkeep.length > 0 ? new Set(state.tkeep) : null;
  const shown = filtered(keep ? meas.filter((m) => keep.has(m.id)) : meas, { ...filter, discipline: byDisc ? (m) => inDiscipline(m, disc) : undefined });
  const divisions = [...new Set(meas.map((m) => str(m.division)).filter(Boolean))].sort();
  const placesShown = [...new Map(meas.map((m) => [placeKeyOf(m), placeOf(m) || translate("بلا مبنى ولا دور")])).entries()];
  const elementsShown = [...new Set(meas.map((m) => str(m.el)).filter((e) => elementById(e)))];
  const projectRowsNow = rows();
  const mult = multOf(state.places);
  const city = (typeof project?.city === "string" && project.city.trim()) || db.settings.city;

  const change = (next: Meas[], notice?: string) => {
    session.change({ meas: next }, "m");
    if (notice) notify(notice);
  };
  const panel = useRef<HTMLElement>(null);
  // "Add to this item": the item selected and the tool of its kind taken, so what is drawn next joins it; again ends it.
  const [adding, setAdding] = useState<string | null>(null);
  const addTo = (m: Meas) => {
    const take = toolHandler();
    if (adding === m.id) {
      setAdding(null);
      take?.("select");
      return;
    }
    setAdding(m.id);
    setSelected([m.id]);
    // A count item keeps a counting or picking tool already in hand: what it counts next joins the item.
    const keep = m.kind === "count" && COUNTING_TOOLS.has(activeTool() ?? "");
    if (!takeElementOf(m, keep) && !keep) take?.(m.kind === "area" ? "arect" : m.kind === "length" ? "line" : "count");
  };
  useEffect(() => {
    if (adding && !selected.includes(adding)) setAdding(null);
  }, [adding, selected]);
  // F2 on the canvas puts the cursor into the item's name on its card.
  useEffect(() => {
    setRenameHandler((id) => {
      setSelected([id]);
      setTimeout(() => {
        const input = panel.current?.querySelector<HTMLInputElement>('[data-testid="tk-card"] input[data-field="name"]');
        input?.focus();
        input?.select();
      }, 0);
    });
    return () => setRenameHandler(null);
  }, [session]); // eslint-disable-line react-hooks/exhaustive-deps
  // An item selected on the sheet is brought into view in the list.
  // The selection filter: with shapes of two kinds or more selected, keep only one kind.
  const kinds = selectionKinds(shapeRefsOf(meas, selected));
  const lastSelected = selected[selected.length - 1];
  useEffect(() => {
    if (!lastSelected) return;
    const row = [...(panel.current?.querySelectorAll<HTMLElement>('[data-testid="tk-item"]') ?? [])].find((el) => el.dataset.id === lastSelected);
    row?.scrollIntoView?.({ block: "nearest" });
  }, [lastSelected, cardPos]);
  const order = sort === "place" ? groupByPlace(shown, state.places).flatMap((g) => g.items.map((m) => m.id)) : sorted(shown, sort).map((m) => m.id);
  const onClick = (e: MouseEvent, id: string) => {
    setSelected((s) => clickSelect(s, id, { toggle: e.ctrlKey || e.metaKey, range: e.shiftKey }, order));
  };
  const scaleOf = scaleLookup(state.scales);
  const shapesOf = (m: Meas) => shapeFacts(m, scaleOf);
  const split = (m: Meas, f: ShapeFact) => {
    const r = splitItem(meas, m.id, [{ list: f.list, index: f.index }], `m${Date.now().toString(36)}s`);
    if ("refused" in r) notify(r.refused);
    else change(r.meas, r.notice);
  };
  const moveTo = (m: Meas, f: ShapeFact, to: string) => {
    const r = moveShapes(meas, m.id, [{ list: f.list, index: f.index }], to);
    if ("refused" in r) notify(r.refused);
    else change(r.meas, r.notice);
  };
  // Locked items stay, and stay selected.
  const removeSelected = () => {
    const r = removeItems(meas, selected);
    change(r.meas, r.notice);
    setSelected((sel) => sel.filter((id) => r.meas.some((m) => m.id === id)));
  };
  const pending = meas.filter((m) => m.pending === true);
  const fromAi = pending.some((m) => m.named === "ai");
  const one = selected.length === 1 ? meas.find((m) => m.id === selected[0]) : undefined;
  const cardFor = (m: Meas) => (
    <ItemCard
      m={m} rows={projectRowsNow} setField={setField} palette={palette} onColour={(c) => change(recolour(meas, m.id, c, selected))} db={db} city={city}
      replace={(next) => change(meas.map((x) => (x.id === next.id ? next : x)))} shapes={shapesOf} onSplit={split} all={meas}
      onAddColour={addColour} onMove={moveTo} onShow={show}
      template={str(m.qt) ? templateOf(str(m.qt), (db.settings as Record<string, unknown>).qtyTemplates) : undefined}
    />
  );

  const deletePending = async () => {
    if (pending.length > 1 && !(await ask(translate("احذف البنود التي تنتظر المراجعة ({n})؟", { n: pending.length }), { danger: true }))) return;
    change(removePending(meas));
  };
  const deleteAll = async () => {
    if (!(await ask(translate("احذف كل بنود هذا المخطط؟"), { danger: true, ok: translate("احذف الكل") }))) return;
    change(removeItems(meas, meas.map((m) => m.id)).meas);
    setSelected([]);
  };
  const allHidden = meas.length > 0 && meas.every((m) => m.hidden === true);
  const setField = (id: string, field: string, value: unknown) => {
    session.change({ meas: meas.map((m) => (m.id === id ? withField(m, field, value) : m)) }, "m", true);
  };

  const itemRow = (m: Meas) => {
    const own = projectRowsNow.find((r) => r.card === m.id && r.suffix === "") ?? projectRowsNow.find((r) => r.members?.includes(m.id));
    const isSel = selected.includes(m.id);
    return (
      <li
        key={m.id} className={isSel ? "tk-item selected" : "tk-item"} data-testid="tk-item" data-id={m.id} aria-selected={isSel} draggable
        onDragStart={() => { dragged.current = m.id; }}
        onDragOver={(e) => e.preventDefault()}
        onDrop={(e) => {
          e.preventDefault();
          const from = dragged.current;
          dragged.current = null;
          if (!from || from === m.id) return;
          const box = e.currentTarget.getBoundingClientRect();
          change(dropItem(meas, from, m.id, e.clientY > box.top + box.height / 2));
        }}
      >
        <button type="button" className="tk-item-name" onClick={(e) => onClick(e, m.id)}>
          <span className="tk-swatch" style={{ background: str(m.color) || "#999" }} aria-hidden />
          <bdi>{str(m.name) || translate("بند")}</bdi>
          <span className="tk-kind">{itemKindLabel(m)}</span>
          {own && <span className="tk-qty" data-testid="tk-item-qty">{own.qty} {own.unit}</span>}
          {m.locked === true && <span title={translate("مقفل")}>🔒</span>}
        </button>
        {m.pending === true && (
          <button type="button" title={translate("اعتمده: يدخل الكميات")} onClick={() => change(approve(meas, [m.id]))}>✓</button>
        )}
        {hasShapes(m) && (
          <button
            type="button" aria-pressed={adding === m.id} data-testid="tk-add-to"
            title={m.kind === "length" ? translate("أضف طولاً لهذا البند: ما ترسمه بعدها يُضم له (مسار آخر بالمقاس نفسه مثلاً).") : translate("أضف لهذا البند: ما ترسمه بعدها يُضم له.")}
            onClick={() => addTo(m)}
          >＋</button>
        )}
        <button type="button" title={translate("أعلى")} onClick={() => change(moveItem(meas, m.id, -1))}>▲</button>
        <button type="button" title={translate("أسفل")} onClick={() => change(moveItem(meas, m.id, 1))}>▼</button>
        {cardPos === "inline" && one?.id === m.id && cardFor(m)}
      </li>
    );
  };

  return (
    <aside
      ref={panel} className="tk-items" data-card={cardPos} aria-label={translate("البنود")} data-testid="tk-items"
      onKeyDown={(e) => {
        if (selected.length === 0 || (e.target as HTMLElement).closest?.("input, select, textarea")) return;
        // The list answers Ctrl+L itself and keeps it from the canvas's keys, which would toggle it back.
        if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "l") {
          e.preventDefault();
          e.stopPropagation();
          const r = toggleLock(meas, selected);
          change(r.meas, r.notice);
        // Delete on an item of the list; the selection bar's buttons leave it to the canvas (selected positions).
        } else if (e.key === "Delete" && (e.target as HTMLElement).closest?.(".tk-item")) removeSelected();
      }}
    >
      <div className="tk-items-head">
        <h3>{translate("البنود")} ({meas.length})</h3>
        <label>
          {translate("رتّب حسب")}{" "}
          <select value={sort} onChange={(e) => { const v = readSort(e.target.value); setSort(v); remember(SORT_KEY, v); }}>
            <option value="place">{translate("المكان")}</option>
            <option value="division">{translate("القسم")}</option>
            <option value="color">{translate("اللون")}</option>
            <option value="desc">{translate("الوصف")}</option>
            <option value="code">{translate("الرمز")}</option>
          </select>
        </label>
        <label>
          <input type="checkbox" checked={byDisc} onChange={(e) => { setByDisc(e.target.checked); remember(LIST_DISC_KEY, e.target.checked ? "1" : "0"); }} /> {translate("بنود القسم الحالي فقط")}
        </label>
        <label>
          {translate("القسم")}{" "}
          <select value={filter.div ?? ""} onChange={(e) => setFilter({ ...filter, div: e.target.value || undefined })}>
            <option value="">{translate("الكل")}</option>
            {divisions.map((d) => <option key={d} value={d}>{divisionShown(d, translate)}</option>)}
          </select>
        </label>
        <label>
          {translate("المكان")}{" "}
          <select value={filter.place === undefined ? "" : `p:${filter.place}`} onChange={(e) => setFilter({ ...filter, place: e.target.value ? e.target.value.slice(2) : undefined })}>
            <option value="">{translate("الكل")}</option>
            {placesShown.map(([k, label]) => <option key={k} value={`p:${k}`}>{label}</option>)}
          </select>
        </label>
        {elementsShown.length > 0 && (
          <label>
            {translate("عنصر الشريط")}{" "}
            <select value={filter.el ?? ""} onChange={(e) => setFilter({ ...filter, el: e.target.value || undefined })}>
              <option value="">{translate("الكل")}</option>
              {elementsShown.map((id) => <option key={id} value={id}>{translate(elementById(id)!.label)}</option>)}
            </select>
          </label>
        )}
        <label>
          {translate("النوع")}{" "}
          <select value={filter.kind ?? ""} onChange={(e) => setFilter({ ...filter, kind: e.target.value || undefined })}>
            <option value="">{translate("الكل")}</option>
            <option value="count">{translate("عدد")}</option>
            <option value="length">{translate("طول")}</option>
            <option value="area">{translate("مساحة")}</option>
          </select>
        </label>
        <label>
          <input type="checkbox" checked={filter.dim === true} onChange={(e) => setFilter({ ...filter, dim: e.target.checked || undefined })} /> {translate("ذات الأبعاد فقط")}
        </label>
        <button type="button" onClick={() => { const v = cardPos === "inline" ? "panel" : "inline"; setCardPos(v); remember(CARD_POS_KEY, v); }}>
          {cardPos === "inline" ? translate("البطاقة في لوحة") : translate("البطاقة داخل القائمة")}
        </button>
        <button type="button" disabled={meas.length === 0} onClick={() => change(meas.map((m) => (allHidden ? withField(m, "hidden", undefined) : { ...m, hidden: true })))}>
          {allHidden ? translate("أظهر الكل") : translate("أخفِ الكل")}
        </button>
        <button type="button" disabled={meas.length === 0} onClick={() => void deleteAll()}>{translate("احذف الكل")}</button>
        <button type="button" onClick={() => { const r = unlockAll(meas); change(r.meas, r.notice); }}>{translate("افتح قفل الكل")}</button>
        {codeOpts && (
          <button type="button" onClick={() => void projectVariants(meas, translate("هذا المخطط"), codeOpts).then(setUnify, () => setUnify([]))}>
            {translate("توحيد الرموز في المشروع…")}
          </button>
        )}
      </div>
      {unify && codeOpts && (
        <UnifyCodes
          variants={unify}
          onCancel={() => setUnify(null)}
          onApply={(chosen) => {
            setUnify(null);
            void unifyCodes(session, chosen, codeOpts).then(
              (r) => notify(translate("وُحّد {c} رمزاً: تغيّر تعريف {n} بنداً في مخططات المشروع.", { c: r.codes, n: r.items })),
              (err: unknown) => notify(err instanceof Error ? err.message : String(err)),
            );
          }}
        />
      )}

      <PlaceBar places={state.places} onChange={(places) => session.change({ places }, null)} />

      {state.tkeep.length > 0 && (
        <div className="tk-selection" role="status">
          <span>{translate("معزول: {n} بنداً ظاهرة وحدها.", { n: state.tkeep.length })}</span>
          <button type="button" onClick={() => session.change({ tkeep: [] }, "v")}>{translate("أظهر الكل (أنهِ العزل)")}</button>
        </div>
      )}
      {pending.length > 0 && (
        <div className="tk-pending" role="status" data-testid="tk-pending">
          <span>{translate("{n} بنداً تنتظر المراجعة: لا تدخل الكميات حتى تعتمدها.", { n: pending.length })}</span>
          {fromAi && <span>{translate("بعضها من قراءة الذكاء الاصطناعي: راجع أسماءها وكمياتها.")}</span>}
          <button type="button" onClick={() => change(approve(meas))}>{translate("اعتمد الكل")}</button>
          <button type="button" onClick={() => void deletePending()}>{translate("احذفها كلها")}</button>
        </div>
      )}

      {selected.length > 0 && (
        <div className="tk-selection">
          <span>{translate("المحدد: {n}", { n: selected.length })}</span>
          {kinds && (["areas", "lines", "hits"] as const).filter((k) => kinds[k]).map((k) => (
            <button key={k} type="button" data-testid={`tk-keep-${k}`} onClick={() => setSelected(selected.filter((id) => shapeRefsOf(meas, [id]).some((r) => r.list === k)))}>
              {translate(KEEP_LABEL[k], { n: kinds[k]! })}
            </button>
          ))}
          {selected.length === 1 && hasShapes(meas.find((m) => m.id === selected[0]) ?? { id: "" }) && (
            <button type="button" onClick={() => canvasRunner()?.("similar")}>{translate("حدّد المماثل")}</button>
          )}
          <button type="button" onClick={() => { const r = toggleLock(meas, selected); change(r.meas, r.notice); }}>{translate("اقفل أو افتح")}</button>
          <button type="button" onClick={removeSelected}>{translate("احذف المحدد")}</button>
          {selected.length > 1 && (
            <button type="button" onClick={() => {
              const r = mergeItems(meas, selected, selected[0]);
              if ("refused" in r) notify(r.refused);
              else {
                change(r.meas, r.notice);
                setSelected([selected[0]!]);
              }
            }}>{translate("ادمجها في بند واحد")}</button>
          )}
          <button type="button" onClick={() => {
            session.change({ tkeep: [...selected] }, "v");
            notify(translate("عُزل {n} بنداً: يظهر وحده على اللوحة وفي القائمة. «أظهر الكل» يعيد البقية.", { n: selected.length }));
          }}>{translate("اعزلها")}</button>
          {(() => {
            // Hidden items leave the sheet only: the list and the quantities keep them.
            const off = selected.every((id) => meas.find((m) => m.id === id)?.hidden === true);
            return (
              <button type="button" onClick={() => change(meas.map((m) => (!selected.includes(m.id) ? m : off ? withField(m, "hidden", undefined) : { ...m, hidden: true })))}>
                {off ? translate("أظهره على اللوحة") : translate("أخفه من اللوحة (يبقى في القائمة والكمية)")}
              </button>
            );
          })()}
        </div>
      )}

      {selected.length > 1 && (
        <div className="tk-batch" data-testid="tk-batch">
          <strong>{translate("عدّلها معاً")}</strong>
          {BATCH_FIELDS.map((f) => (
            <label key={f}>
              {translate(FIELD_LABEL[f])}{" "}
              <input value={batch[f] ?? ""} onChange={(e) => setBatch({ ...batch, [f]: e.target.value })} />
            </label>
          ))}
          <button type="button" onClick={() => { change(batchEdit(meas, selected, batch)); setBatch({}); }}>{translate("طبّق")}</button>
        </div>
      )}

      {sort === "place" ? (
        groupByPlace(shown, state.places).map((g) => (
          <section key={g.key} className="tk-group">
            <header>
              <button type="button" aria-expanded={!g.folded} onClick={() => session.change({ places: toggleFold(state.places, g.key) }, null)}>
                <bdi>{g.label}</bdi> ({g.items.length})
              </button>
              <label>
                {translate("تكرار")}{" "}
                <input
                  type="number" min={1} max={200} step={1} className="tk-mult" aria-label={translate("تكرار {p}", { p: g.label })}
                  defaultValue={mult(g.key)} key={`${g.key}:${mult(g.key)}`}
                  onBlur={(e) => session.change({ places: setMultiplier(state.places, g.key, Number(e.target.value)) }, "m")}
                />
              </label>
            </header>
            {!g.folded && <ul>{g.items.map(itemRow)}</ul>}
          </section>
        ))
      ) : (
        <ul>{sorted(shown, sort).map(itemRow)}</ul>
      )}

      {cardPos === "panel" && one && cardFor(one)}

      <ProjectRowsTable rows={projectRowsNow} />
      {skipped > 0 && (
        <p>
          {translate("تخطيت {n} صفاً من هذا المخطط في المشروع.", { n: skipped })}{" "}
          <button type="button" onClick={() => unskipTakeoff(projectId, drawingKey)}>{translate("أعدها")}</button>
        </p>
      )}
      <Summary rows={projectRowsNow} meas={meas} db={db} city={city} />
    </aside>
  );
}

function withField(m: Meas, field: string, value: unknown): Meas {
  const next: Meas = { ...m };
  if (value === undefined || value === "") delete next[field];
  else next[field] = value;
  return next;
}

const hasShapes = (m: Meas) => ["areas", "lines", "hits"].some((k) => Array.isArray(m[k]) && (m[k] as unknown[]).length > 0);
// The tools that add positions to a count item: clicking symbols, or picking blocks from the drawing.
const COUNTING_TOOLS = new Set(["count", "pick"]);

const KEEP_LABEL: Record<ShapeList, string> = { areas: "المساحات فقط ({n})", lines: "الأطوال فقط ({n})", hits: "المواضع المعدودة فقط ({n})" };

/** Every shape of the given items. */
function shapeRefsOf(meas: readonly Meas[], ids: readonly string[]): ShapeRef[] {
  const out: ShapeRef[] = [];
  for (const m of meas) {
    if (!ids.includes(m.id)) continue;
    for (const list of ["areas", "lines", "hits"] as const) {
      (Array.isArray(m[list]) ? (m[list] as unknown[]) : []).forEach((_, index) => out.push({ id: m.id, list, index }));
    }
  }
  return out;
}
