// The review table of an analysis result and its acceptance into the current or a new project.
import { useEffect, useRef, useState } from "react";
import { addDrawing, applyAnalysis, useCompany } from "../../data";
import { translate } from "../../i18n";
import { divisionShown } from "../../pricing/external";
import { api, errorMessage, type FileEntry } from "../../shell/api";
import { sendTakeoffAdd } from "../../takeoff/events";
import { fileKey, takeoffKey } from "../../takeoff/keys";
import { measuredRows } from "./toTakeoff";
import type { AnalysisResult, ResultItem } from "../model/manifest";
import { newFromSearch } from "../requests/bodies";
import { annotatedItems, drawingReview, drawingRows } from "./accept";
import { DIVISIONS } from "../model/divisions";
import { RatingBox } from "./RatingBox";
import { MARKET_SEARCH, marketTargets, searchMarket } from "./marketSearch";
import { language } from "../../data/language";
import { RoomTable } from "./RoomTable";
import type { RoomInputs } from "../quantities/rooms";
import {
  basisText, confidencePct, counters, linesFromRows, mergeRows, MISSING_SEARCH_KIND, moveRow, newLinesOnly, newProjectFrom, reconciledRows, rowsFromResult, type ReviewRow,
} from "./rows";

export const UNDO_MS = 10_000;
const autoAccepted = new Set<string>();

// A typed quantity: Arabic or Latin digits, a comma or a point for decimals; anything else is none.
function quantityOf(typed: string): number | null {
  const t = typed.trim().replace(/[٠-٩]/g, (d) => String(d.charCodeAt(0) - 0x660)).replace(/[٫,]/g, ".");
  const n = Number(t);
  return t !== "" && Number.isFinite(n) && n >= 0 ? n : null;
}

export interface ReviewProps {
  result: AnalysisResult;
  files: string[];
  kind: string;
  projectId: string | null;
  // Service items left out because the structural take-off already holds them.
  dropped?: number;
  report?: string;
  // With the drawing file when the accepted rows went to its take-off.
  onAccepted?: (projectId: string, takeoffFile?: FileEntry) => void;
  // The missing-item search: the current rows go as known items, the answer's items come back.
  searchMissing?: (rows: readonly ReviewRow[]) => Promise<ResultItem[]>;
  // Rows of a reopened analysis, as they were saved, and its room table's inputs.
  initialRows?: ReviewRow[] | null;
  initialRoomInputs?: Record<string, RoomInputs> | null;
  // The drawing the marks sit on, for the review on the drawing.
  drawing?: { pdf: () => Promise<Uint8Array>; pageMm: (page: number) => { w: number; h: number } | null; title: string; pages?: readonly number[] };
  // The user's words for the rooms to take off (the start screen's note).
  focus?: string;
  // The ceiling height read from the drawings' level marks.
  levelHeight?: number | null;
  // Told how the missing-item search went, for the run's summary.
  onSearched?: (extra: { label: string; ms: number; items: number }) => void;
  // The project's city, for the market-price search (else the company's).
  city?: string;
  // Accept the rows at once, without waiting for the user (rows without a division go to the architectural works).
  auto?: boolean;
  // A bill's row pictures by item key; each goes on the line of its row.
  pictures?: ReadonlyMap<string, string>;
  // The drawing file whose take-off receives the rows with marks on acceptance (one picked PDF).
  takeoff?: { file: FileEntry; bytes: () => Uint8Array | null };
}

const PT_PER_MM = 72 / 25.4;

export function Review({ result, files, kind, projectId, dropped = 0, report = "", onAccepted, searchMissing, initialRows, drawing, takeoff, focus, levelHeight, auto = false, onSearched, pictures, city = "", initialRoomInputs = null }: ReviewProps) {
  const db = useCompany();
  const [rows, setRows] = useState<ReviewRow[]>(() => initialRows ?? reconciledRows(result));
  const roomInputs = useRef<Record<string, RoomInputs>>(initialRoomInputs ?? {});
  const [picked, setPicked] = useState<string[]>([]);
  const [note, setNote] = useState<string | null>(null);
  const [undo, setUndo] = useState<ReviewRow[] | null>(null);
  const [target, setTarget] = useState<string>(projectId ?? "");
  const [name, setName] = useState("");
  const [accepted, setAccepted] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => { if (timer.current) clearTimeout(timer.current); }, []);
  const c = counters(rows);

  const change = (next: ReviewRow[]) => {
    setUndo(rows);
    setRows(next);
    setPicked([]);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setUndo(null), UNDO_MS);
  };
  const merge = () => {
    const out = mergeRows(rows, picked);
    if ("refused" in out) return setNote(translate(out.refused));
    setNote(null);
    change(out.rows);
  };

  const [searching, setSearching] = useState(false);
  async function missing() {
    if (!searchMissing) return;
    setSearching(true);
    const started = Date.now();
    try {
      const fresh = newFromSearch(rows, await searchMissing(rows)).map((it) => ({ ...it, basis: { ...it.basis, kind: MISSING_SEARCH_KIND } }));
      onSearched?.({ label: translate("البحث عن الناقص"), ms: Date.now() - started, items: fresh.length });
      if (fresh.length === 0) setNote(translate("لم يجد التحليل بنوداً جديدة غير الموجودة."));
      else {
        setRows([...rows, ...rowsFromResult({ items: fresh })]);
        setNote(translate("أضاف البحث {n} بنداً.", { n: fresh.length }));
      }
    } catch (e) {
      setNote(errorMessage(e));
    } finally {
      setSearching(false);
    }
  }

  // Included rows that came back without a market price are asked of the online estimate.
  const unpriced = marketTargets(rows).length;
  async function marketPrices() {
    setSearching(true);
    const started = Date.now();
    try {
      const out = await searchMarket(api, rows,
        { city: city || db.settings.city, lang: language(), errorText: errorMessage });
      setRows(out.rows);
      onSearched?.({ label: translate(MARKET_SEARCH), ms: Date.now() - started, items: out.priced });
      setNote([translate("قُدّر سعر {k} من {m} بنداً.", { k: out.priced, m: out.asked }), out.error ?? ""].filter(Boolean).join(" "));
    } catch (e) {
      setNote(errorMessage(e));
    } finally {
      setSearching(false);
    }
  }

  const save = drawingReview();
  const marked = drawing ? drawingRows(rows, drawing.pageMm) : [];
  async function onDrawing() {
    if (!drawing || !save) return;
    try {
      const path = await save(await drawing.pdf(), annotatedItems(marked), drawing.title);
      if (path) setNote(translate("حُفظ «{v0}».", { v0: path }));
    } catch (e) {
      setNote(errorMessage(e));
    }
  }

  const edit = (key: string, next: Partial<Pick<ReviewRow, "division" | "qty">>) => setRows((list) => list.map((x) => (x.key === key ? { ...x, ...next } : x)));

  async function accept() {
    const prefix = result.id || "ai";
    const bytes = takeoff?.bytes();
    const measured = takeoff && bytes && drawing
      ? measuredRows(rows, prefix, (p) => { const mm = drawing.pageMm(p); return mm ? { width: mm.w * PT_PER_MM, height: mm.h * PT_PER_MM } : null; }, Date.now())
      : { meas: [], keys: new Set<string>() };
    const lines = linesFromRows(rows.filter((r) => !measured.keys.has(r.key)), { source: translate("من تحليل: {v0}", { v0: files.join("، ") }), prefix, auto, pictures });
    const saved = {
      id: prefix, savedAt: new Date().toISOString(), files, kind, manifest: result, rows: rows.map(({ item: _i, ...r }) => r),
      roomInputs: roomInputs.current, zones: Object.keys(roomInputs.current),
    };
    const existing = target ? db.projects.find((p) => p.id === target) : undefined;
    let id: string;
    let added = lines.length;
    // Stored with the market prices saved into the library, the lines keeping the rates they give.
    if (existing) {
      const fresh = kind === "boq" ? newLinesOnly(existing, lines) : lines;
      added = fresh.length;
      applyAnalysis(existing, fresh, [], [], saved);
      id = existing.id;
    } else {
      const p = newProjectFrom({ name, files }, db.settings);
      applyAnalysis(p, lines, [], [], saved);
      id = p.id;
    }
    setAccepted(true);
    setNote(translate("أُضيف {n} بنداً إلى المشروع.", { n: added }));
    if (takeoff && bytes && measured.meas.length > 0) {
      // The drawing joins the project and its take-off receives the measurements, which open there.
      try {
        const key = await fileKey(bytes);
        addDrawing(id, { key, path: takeoff.file.path, name: takeoff.file.name, addedAt: new Date().toISOString() });
        await sendTakeoffAdd(api.takeoffs, takeoffKey(id, key), measured.meas);
      } catch (e) {
        setNote(errorMessage(e));
        onAccepted?.(id);
        return;
      }
      onAccepted?.(id, takeoff.file);
      return;
    }
    onAccepted?.(id);
  }

  // Automatic acceptance runs once per result, keyed by its id, else by its files and row count.
  useEffect(() => {
    const key = result.id || `${files.join("|")}#${rows.length}`;
    if (!auto || accepted || rows.length === 0 || autoAccepted.has(key)) return;
    autoAccepted.add(key);
    void accept();
  });

  return (
    <section className="an-review" data-testid="an-review">
      <p className="warn">{translate("نتائج الذكاء الاصطناعي تقديرية، فراجعها قبل الاعتماد.")}</p>
      {result.ai?.status === "unavailable" && <p className="muted">{translate("لم تتوفر إضافات الذكاء الاصطناعي هذه المرة، والبنود المقروءة من الرسم كاملة.")}</p>}
      {dropped > 0 && <p className="muted">{translate("حذف البرنامج {n} بنداً كرره التحليل دون كمية، لأنها محصورة من خطوط اللوحات بكمياتها.", { n: dropped })}</p>}
      <p className="muted" data-testid="an-counters">
        {translate("{n} بند يحتاج قسماً", { n: c.noDivision })} · {translate("{n} بند بلا كمية", { n: c.noQty })}
      </p>
      <div className="an-review-tools">
        <button type="button" className="btn" onClick={() => setPicked(picked.length === rows.length ? [] : rows.map((r) => r.key))}>
          {translate("حدد الكل للدمج أو الحذف")}
        </button>
        <button type="button" className="btn" disabled={picked.length < 2} onClick={merge}>{translate("ادمج")}</button>
        <button type="button" className="btn" disabled={picked.length === 0} onClick={() => change(rows.filter((r) => !picked.includes(r.key)))}>{translate("احذف")}</button>
        <button type="button" className="btn" onClick={() => setRows(rows.map((r) => ({ ...r, include: true })))}>{translate("أضف الكل")}</button>
        {unpriced > 0 && (
          <button type="button" className="btn" data-testid="an-market" disabled={searching} onClick={() => void marketPrices()}>{translate("سعر السوق للبنود دون سعر ({n})", { n: unpriced })}</button>
        )}
        {searchMissing && <button type="button" className="btn" data-testid="an-missing" disabled={searching} onClick={() => void missing()}>{translate("بند ناقص؟")}</button>}
        {save && marked.length > 0 && (
          <button type="button" className="btn" onClick={() => void onDrawing()}>{translate("راجعها على المخطط ({n})", { n: marked.length })}</button>
        )}
        {undo && <button type="button" className="btn" onClick={() => { setRows(undo); setUndo(null); }}>{translate("تراجع")}</button>}
      </div>
      {note && <p role="status" data-testid="an-note">{note}</p>}
      <table className="an-review-table" data-testid="an-review-table">
        <thead>
          <tr>
            <th>{translate("أدرج")}</th>
            <th>{translate("القسم")}</th><th>{translate("وصف البند")}</th><th>{translate("الوحدة")}</th>
            <th>{translate("الكمية")}</th><th>{translate("أساس الكمية")}</th><th />
          </tr>
        </thead>
        <tbody>
          {rows.map((r, i) => {
            const pct = confidencePct(r.item);
            return (
              <tr key={r.key} data-key={r.key}>
                <td>
                  <input type="checkbox" aria-label={translate("أدرج")} checked={r.include}
                    onChange={(e) => setRows(rows.map((x) => (x.key === r.key ? { ...x, include: e.target.checked } : x)))} />
                </td>
                <td>
                  <select aria-label={translate("القسم")} value={r.division} onChange={(e) => edit(r.key, { division: e.target.value })}>
                    <option value="">—</option>
                    {DIVISIONS.map((d) => <option key={d.id} value={d.id}>{divisionShown(d.id, translate)}</option>)}
                  </select>
                </td>
                <td dir="auto">
                  {r.description}
                  {r.item.proposed.market && (
                    <small className="muted an-market-price" data-testid="an-market-price">
                      {" "}{translate("سعر السوق الاسترشادي: {v} {c}", { v: r.item.proposed.market.mid, c: r.item.proposed.market.currency })}
                    </small>
                  )}
                </td>
                <td>{r.unit}</td>
                <td className="num">
                  <input
                    aria-label={translate("الكمية")} inputMode="decimal" className="num" key={`${r.key}:${r.qty ?? ""}`} defaultValue={r.qty ?? ""}
                    onBlur={(e) => edit(r.key, { qty: quantityOf(e.target.value) })}
                    onKeyDown={(e) => { if (e.key === "Enter") e.currentTarget.blur(); }}
                  />
                </td>
                <td title={r.item.basis.text}>{translate(basisText(r.item))}{pct !== null ? ` · ${translate("ثقة {n}٪", { n: pct })}` : ""}</td>
                <td>
                  <input type="checkbox" aria-label={translate("للدمج أو الحذف")} checked={picked.includes(r.key)}
                    onChange={(e) => setPicked(e.target.checked ? [...picked, r.key] : picked.filter((k) => k !== r.key))} />
                  <button type="button" className="btn icon" aria-label={translate("أعلى")} disabled={i === 0} onClick={() => setRows(moveRow(rows, r.key, -1))}>↑</button>
                  <button type="button" className="btn icon" aria-label={translate("أسفل")} disabled={i === rows.length - 1} onClick={() => setRows(moveRow(rows, r.key, 1))}>↓</button>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <RoomTable result={result} rows={rows} onRows={setRows} focus={focus} levelHeight={levelHeight}
        initialInputs={initialRoomInputs} onInputs={(z) => { roomInputs.current = z; }}
        sheets={drawing?.pages?.length ? { pdf: drawing.pdf, pages: drawing.pages, pageMm: drawing.pageMm } : undefined} />
      {!accepted && (
        <div className="an-accept">
          <label>
            {translate("المشروع")}
            <select value={target} onChange={(e) => setTarget(e.target.value)} data-testid="an-target">
              <option value="">{translate("مشروع جديد")}</option>
              {db.projects.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
            </select>
          </label>
          {!target && (
            <label>
              {translate("اسم المشروع")}
              <input value={name} onChange={(e) => setName(e.target.value)} />
            </label>
          )}
          <button type="button" className="btn primary" data-testid="an-accept" disabled={!rows.some((r) => r.include)} onClick={() => void accept()}>
            {translate("اعتمد البنود في المشروع")}
          </button>
        </div>
      )}
      <RatingBox kind={kind} items={rows.length} report={report} />
    </section>
  );
}
