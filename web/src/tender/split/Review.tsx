// The simple mode's first step: the trade list, the review walk over the rows that need the user,
// and the headings list.
import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { normalise } from "../../data/text";
import { translate } from "../../i18n";
import { headingPathText, type BillStore } from "../bill";
import { withTrades } from "../importBills";
import type { TenderDoc } from "../store";
import { HeadingTradeSelect } from "./HeadingTrade";
import { assignedOf, setRowTrade, type SplitModel } from "./model";
import { undoKey } from "./undo";
import { confirmRows, groupRows, headingIndent, matchesSearch, headingLines, needText, needsUser, nextToReview, reasonText, rowStatus, STATUS_LABEL, tradeList } from "./review";

const HEAD_STATUS = { conflict: "تعارض", ok: "مؤكد", set: "يدوي", likely: "مرجّح" } as const;

const WALK_TRAIL = 50;
const UNFOLD = 200;

export function Review({ doc, model, tradeName, change, next, undoTick, history }: { doc: TenderDoc; model: SplitModel; tradeName: (id: string) => string; change: (d: TenderDoc) => TenderDoc | void; next: () => void; undoTick: number; history: (dir: "undo" | "redo") => void }) {
  const order = model.trades.map((t) => t.id);
  const list = tradeList(model.rows, doc.assign as never, doc.ok, order);
  const needing = list.reduce((n, e) => n + e.toReview.length, 0);
  const [walk, setWalk] = useState<{ ids: string[]; at: number } | null>(null);
  // The walk's last 50 positions, so that an undo steps it back too.
  const trail = useRef<{ ids: string[]; at: number }[]>([]);
  const seenUndo = useRef(undoTick);
  useEffect(() => {
    if (undoTick === seenUndo.current) return;
    seenUndo.current = undoTick;
    const back = trail.current.pop();
    if (back) {
      setWalk(back);
      setFinished(false);
    }
  }, [undoTick]);
  const [query, setQuery] = useState("");
  const [finished, setFinished] = useState(false);
  const [told, setTold] = useState<string | null>(null);
  const [showHeads, setShowHeads] = useState(false);
  const [pickedHeads, setPickedHeads] = useState<ReadonlySet<string>>(new Set());
  const [openHeads, setOpenHeads] = useState<ReadonlySet<string>>(new Set());
  const flip = (set: ReadonlySet<string>, id: string) => {
    const n = new Set(set);
    if (n.has(id)) n.delete(id);
    else n.add(id);
    return n;
  };
  const pickHead = (id: string) => setPickedHeads((s) => flip(s, id));
  const openHead = (id: string) => setOpenHeads((s) => flip(s, id));
  const lines = showHeads ? headingLines(model.rows, doc.heads as never, doc.assign as never, doc.ok, doc.headTrade) : [];
  // Per trade entry, how many of its rows are unfolded; a search shows every match.
  const [unfolded, setUnfolded] = useState<Map<string, number>>(new Map());
  const unfold = (key: string, n: number) => setUnfolded((m) => new Map(m).set(key, n));
  const [search, setSearch] = useState("");
  const sq = search.trim();
  const byId = new Map(model.rows.map((r) => [r.id, r]));
  const matches = (id: string, trade: string) => {
    const r = byId.get(id);
    return !!r && matchesSearch(r, sq, trade ? tradeName(trade) : "");
  };
  const confirm = (ids: string[]) => {
    const r = confirmRows(doc.ok, doc.assign as never, ids);
    if (r.changed) change({ ...doc, ok: r.ok });
    setTold(translate("أُكّدت حرفة {n} بنداً.", { n: r.changed }));
  };

  const decide = (trade: string) => {
    if (!walk) return;
    trail.current = [...trail.current, walk].slice(-WALK_TRAIL);
    const id = walk.ids[walk.at];
    // The tender as the screen keeps it: what the decision taught may already have placed other rows.
    const made = withTrades(setRowTrade(doc, [id], trade));
    const after = change(made) ?? made;
    const stillAfter = (x: string) => x !== id && needsUser(rowStatus(assignedOf(after, x), after.ok, x));
    const at = nextToReview(walk.ids, walk.at, stillAfter);
    setQuery("");
    if (at < 0) {
      setWalk(null);
      setFinished(true);
    } else setWalk({ ...walk, at });
  };

  const current = walk ? model.rows.find((r) => r.id === walk.ids[walk.at]) : undefined;
  const a = current ? assignedOf(doc, current.id) : undefined;
  const suggested = current ? [...new Set([a?.trade, ...(a?.conflict ?? [])].filter((t): t is string => !!t))] : [];
  const q = query.trim();
  const found = q ? model.trades.filter((t) => normalise(`${t.ar} ${t.en} ${tradeName(t.id)}`).includes(normalise(q))).slice(0, 8) : [];
  const choices = q ? found.map((t) => t.id) : suggested;

  const onWalkKey = (e: ReactKeyboardEvent) => {
    // The search box holds the focus, which the screen's undo keys leave alone; while it is empty there is
    // no typing to undo, so Ctrl+Z and Ctrl+Y step the tender's history as the walk's hint says.
    const what = query === "" ? undoKey({ key: e.key, ctrlKey: e.ctrlKey, metaKey: e.metaKey, shiftKey: e.shiftKey, target: null }, false) : null;
    if (what) {
      e.preventDefault();
      history(what);
    } else if (e.key === "Escape") setWalk(null);
    else if (e.key === "Enter" && choices[0]) decide(choices[0]);
    // The search box holds the focus; while it is empty a digit picks, as no trade name is a number.
    else if (/^[1-9]$/.test(e.key) && !(e.target instanceof HTMLInputElement && e.target.value !== "") && choices[Number(e.key) - 1]) {
      e.preventDefault();
      decide(choices[Number(e.key) - 1]);
    }
  };

  if (walk && current) {
    return (
      <div className="split-walk" tabIndex={-1} onKeyDown={onWalkKey} data-testid="split-walk">
        <p>{translate("{n} من {m}", { n: walk.at + 1, m: walk.ids.length })} <progress value={walk.at + 1} max={walk.ids.length} /></p>
        <button type="button" onClick={() => setWalk(null)}>{translate("أنهِ المراجعة")}</button>
        <p className="hint">{translate("1 2 3 للاختيار · Enter الأولى · Esc للإنهاء · Ctrl+Z تراجع")}</p>
        <p className="path">{headingPathText(doc as unknown as BillStore, current)}</p>
        <p><b>{current.code}</b> {current.text}</p>
        <p className="why">{reasonText(a, doc.heads as never, tradeName)}</p>
        {(a as { nHint?: string } | undefined)?.nHint === "s" && <p className="hint">{translate("قد يكون توريداً فقط")}</p>}
        {(a as { nature?: string } | undefined)?.nature === "i" && <p className="hint">{translate("تركيب فقط")}</p>}
        <input type="search" aria-label={translate("ابحث عن حرفة")} placeholder={translate("ابحث عن حرفة")} value={query} onChange={(e) => setQuery(e.target.value)} autoFocus />
        {q && found.length === 0 && <p>{translate("لا حرفة بهذا الاسم.")}</p>}
        <ol className="split-choices">
          {choices.map((t) => <li key={t}><button type="button" onClick={() => decide(t)}>{tradeName(t)}</button></li>)}
        </ol>
      </div>
    );
  }

  return (
    <div className="split-review">
      <p role="status">{needing ? needText(needing) : translate("كل البنود لها حرفة")}</p>
      {finished && <p role="status">{translate("انتهت المراجعة. التالي: اختر المقاولين وصدّر الملفات. للتراجع اضغط Ctrl+Z.")}</p>}
      <input type="search" aria-label={translate("ابحث في البنود")} placeholder={translate("ابحث في البنود")} value={search} onChange={(e) => setSearch(e.target.value)} />
      <ul className="split-trades">
        {list.map((e) => (
          <li key={e.trade || "-"} data-testid="split-trade">
            <span>{e.trade ? tradeName(e.trade) : translate("بلا حرفة")}</span> <span>{translate("{n} بنداً", { n: e.rows.length })}</span>{" "}
            {e.toReview.length === 0
              ? <span title={translate("كل بنودها لها حرفة")}>✓</span>
              : <button type="button" onClick={() => { setFinished(false); setWalk({ ids: e.toReview, at: 0 }); }}>{translate("راجع ({n})", { n: e.toReview.length })}</button>}{" "}
            {e.trade && <button type="button" onClick={() => confirm(e.rows)}>{translate("أكّد حرفة بنودها")}</button>}
            {(() => {
              const key = e.trade || "-";
              const ids = sq ? e.rows.filter((id) => matches(id, e.trade)) : e.rows;
              const count = sq ? ids.length : unfolded.get(key) ?? 0;
              if (count === 0) {
                return ids.length > 0 && <button type="button" onClick={() => unfold(key, UNFOLD)}>{translate("اعرض البنود ({n})", { n: ids.length })}</button>;
              }
              const shownIds = new Set(ids.slice(0, count));
              const rows = model.rows.filter((r) => shownIds.has(r.id));
              return (
                <>
                  {groupRows(rows, doc.heads as never).map((g) => (
                    <div key={g.key} className="split-group">
                      <p className="path">{g.label}</p>
                      <ul className="split-rows">
                        {g.rows.map((id) => {
                          const r = byId.get(id)!;
                          const st = rowStatus(assignedOf(doc, id), doc.ok, id);
                          return <li key={id}>{r.code} {r.text} {STATUS_LABEL[st] ? <em>{translate(STATUS_LABEL[st]!)}</em> : null}</li>;
                        })}
                      </ul>
                    </div>
                  ))}
                  {!sq && ids.length > count && <button type="button" onClick={() => unfold(key, count + UNFOLD)}>{translate("المزيد ({n} بنداً باقية)", { n: ids.length - count })}</button>}
                  {!sq && count > 10 && <button type="button" onClick={() => unfold(key, 0)}>{translate("أخفِ البنود")}</button>}
                </>
              );
            })()}
          </li>
        ))}
      </ul>
      {told && <p role="status">{told}</p>}
      <button type="button" aria-expanded={showHeads} onClick={() => setShowHeads((v) => !v)}>{translate("العناوين")}</button>
      {showHeads && (
        <>
        <button type="button" disabled={pickedHeads.size === 0} onClick={() => confirm(lines.filter((l) => pickedHeads.has(l.id)).flatMap((l) => l.all))}>{translate("أكّد حرفة بنود العناوين المحددة")}</button>
        <ul className="split-heads">
          {lines.filter((l) => l.all.length > 0).map((l) => {
            const h = doc.heads[l.index] as { text?: unknown; code?: unknown };
            const label = [h.code, h.text].filter((x) => typeof x === "string" && x !== "").join(" ");
            const shown = "one" in l.trade ? (l.trade.one ? tradeName(l.trade.one) : translate("غير مسند")) : translate("مختلط: {n} حرف", { n: l.trade.mixed });
            return (
              <li key={l.id} style={{ paddingInlineStart: headingIndent(l.depth) }} data-testid="split-head">
                <input type="checkbox" aria-label={translate("حدّد العنوان")} checked={pickedHeads.has(l.id)} onChange={() => pickHead(l.id)} />{" "}
                <button type="button" aria-expanded={openHeads.has(l.id)} disabled={l.own.length === 0} title={l.own.length === 0 ? translate("بنوده تحت العناوين الفرعية") : undefined} onClick={() => openHead(l.id)}>{openHeads.has(l.id) ? "▾" : "▸"}</button>{" "}
                <span>{label}</span> · <span>{shown}</span>{l.status ? <em> {translate(HEAD_STATUS[l.status])}</em> : null}{" "}
                <HeadingTradeSelect doc={doc} model={model} headId={l.id} label={label} tradeName={tradeName} change={change} />
                {openHeads.has(l.id) && (
                  <ul className="split-rows">
                    {l.own.map((id) => <li key={id}>{byId.get(id)?.code} {byId.get(id)?.text}</li>)}
                  </ul>
                )}
              </li>
            );
          })}
        </ul>
        </>
      )}
      <button type="button" onClick={next}>{translate("التالي: المقاولون والتصدير")}</button>
    </div>
  );
}

