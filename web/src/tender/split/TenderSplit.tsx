// The tender split screen: review the trade of every row, choose contractors per trade and export
// the request folders. Rules live in the modules beside it; this only shows them and keeps history.
import { useEffect, useMemo, useRef, useState } from "react";
import "./split.css";
import { TENDER_TRADES_KEY, useCompany } from "../../data";
import { translate } from "../../i18n";
import { errorCode, errorMessage } from "../../shell/api";
import { flushBeforeClose, guardLeave } from "../../shell/closeFlow";
import { ask, currentDialog, inform } from "../../shell/dialogs";
import type { FileEntry } from "../../shell/api/types";
import type { PageProps } from "../../shell/pages";
import { Replies } from "../../suppliers/offers/Replies";
import { MSG_UNSAVED } from "../../suppliers/offers/replies";
import { FLUSH_EVENT } from "../../shell/projects";
import type { Classification } from "../drawings/classify";
import { dropMissing, selectedDrawings } from "../drawings/choose";
import { tenderDrawings } from "../drawings/folder";
import { learnPrefix, readPrefixes, writePrefixes } from "../drawings/learn";
import { choicesOf } from "../drawings/plan";
import { readTitles } from "../drawings/readTitles";
import { learnedTrades, withTrades } from "../importBills";
import { loadTender, newTender, saveQueue, type SaveQueue, type TenderDoc } from "../store";
import { usesAdvanced } from "./advanced";
import { Contractors } from "./Contractors";
import { realDeps, type SplitDeps } from "./deps";
import { ItemsTable } from "./ItemsTable";
import { learnedPairs } from "./learn";
import { detectedNumbering, splitModel } from "./model";
import { Review } from "./Review";
import { emptyHistory, record, redo, undo, undoKey, type History } from "./undo";

export type { SplitDeps } from "./deps";


const STEPS = ["مراجعة الحرف", "المقاولون والتصدير", "الردود والمقارنة"] as const;
const ADV_STEPS = ["الملفات", "البنود والحزم", "المقاولون والتصدير", "الردود والمقارنة"] as const;

export function TenderSplit({ route, go, deps: given }: PageProps & { deps?: SplitDeps }) {
  const deps = useMemo(() => given ?? realDeps(), [given]);
  const projectId = typeof route.projectId === "string" ? route.projectId : "";
  const db = useCompany();
  const [doc, setDoc] = useState<TenderDoc | null>(null);
  const [loadError, setLoadError] = useState<{ code: string; message: string } | null>(null);
  // Opened with reply files, the screen starts at the replies step.
  const [stepAsked, setStep] = useState(Array.isArray(route.replies) && route.replies.length ? 3 : typeof route.step === "number" && route.step >= 0 && route.step <= 3 ? route.step : 1);
  const [history, setHistory] = useState<History>(emptyHistory());
  const [undoTick, setUndoTick] = useState(0);
  const [saveError, setSaveError] = useState<string | null>(null);
  const queue = useRef<SaveQueue | null>(null);
  // Imported replies not saved yet: leaving the replies step or the screen asks before dropping them.
  const unsavedReplies = useRef(0);
  const onUnsaved = useRef((n: number) => { unsavedReplies.current = n; }).current;
  const keepReplies = async () => unsavedReplies.current > 0 && !(await ask(translate(MSG_UNSAVED, { n: unsavedReplies.current })));
  const goStep = async (to: number) => {
    if (step === 3 && to !== 3 && (await keepReplies())) return;
    setStep(to);
  };
  const advKey = deps.useAdvancedKey();
  const [advanced, setAdvancedState] = useState(() => localStorage.getItem(advKey) === "1");
  const [advNotice, setAdvNotice] = useState(false);
  // The files step is advanced mode's own; simple mode starts at the review.
  const step = !advanced && stepAsked === 0 ? 1 : stepAsked;
  const setAdvanced = (on: boolean) => {
    setAdvancedState(on);
    try {
      if (on) localStorage.setItem(advKey, "1");
      else localStorage.removeItem(advKey);
    } catch {
      // The flag is a convenience; the screen works without it.
    }
  };
  const folderFiles = deps.useFolder(projectId);
  const [prefixes, setPrefixes] = useState(() => readPrefixes(globalThis.localStorage ?? null));
  const named = useMemo(() => (folderFiles ? tenderDrawings(folderFiles, prefixes) : null), [folderFiles, prefixes]);
  // Drawings whose names say too little are read inside, in the background.
  const [titles, setTitles] = useState<Map<string, Classification>>(new Map());
  const [reading, setReading] = useState<string | null>(null);
  useEffect(() => {
    if (!named) return;
    let cancelled = false;
    const unclear = named.drawings.filter((d) => d.cls.review || d.cls.discipline === "unknown").length;
    if (unclear === 0) return;
    setReading(translate("يقرأ داخل {n} لوحة لم يُفهم اسمها…", { n: unclear }));
    void readTitles(named.drawings, { readBytes: deps.readBytes, pdfTexts: deps.pdfTexts, dwgToDxf: deps.dwgToDxf, cancelled: () => cancelled })
      .then((m) => { if (!cancelled) setTitles(m); })
      .finally(() => { if (!cancelled) setReading(null); });
    return () => { cancelled = true; };
  }, [named, deps]);
  const folder = useMemo(() => (named && titles.size
    ? { ...named, drawings: named.drawings.map((d) => (titles.has(d.key) ? { ...d, cls: titles.get(d.key)! } : d)) }
    : named), [named, titles]);
  // A correction in the drawings panel teaches the drawing's code prefix.
  const learnDrawing = (key: string, packs: readonly { id: string; trades: string[] }[], auto: ReadonlyMap<string, string[]>, next: NonNullable<TenderDoc["dwg"]>) => {
    const dw = folder?.drawings.find((d) => d.key === key);
    if (!dw || !model) return;
    const takers = packs.filter((p) => selectedDrawings(choicesOf(next), p.id, auto.get(p.id) ?? [], folder!.drawings).includes(key))
      .flatMap((p) => p.trades.map((t) => ({ id: t, div: model.trades.find((x) => x.id === t)?.div })));
    const learned = learnPrefix(prefixes, dw.cls, takers);
    if (!learned) return;
    writePrefixes(globalThis.localStorage ?? null, learned);
    setPrefixes(learned);
  };
  // Choices for drawings no longer in the folder are dropped when the listing changes.
  useEffect(() => {
    if (!doc || !folder || !doc.dwg) return;
    const present = new Set([...folder.drawings, ...folder.aux].map((d) => d.key));
    const before = choicesOf(doc.dwg);
    const after = dropMissing(before, present);
    if (JSON.stringify(after) === JSON.stringify(before)) return;
    const next = { ...doc, dwg: after as TenderDoc["dwg"] };
    setDoc(next);
    queue.current?.queue(next);
  }, [folder, doc]);

  useEffect(() => {
    let failed: unknown = null;
    const q = (queue.current = saveQueue(deps.store, projectId, { onError: (e) => { failed = e; setSaveError(errorMessage(e)); }, now: deps.now }));
    let live = true;
    loadTender(deps.store, projectId).then(
      (d) => {
        if (!live) return;
        const loaded = d ?? newTender(deps.now());
        // An undetected numbering is found once and stored, without an undo step.
        const numbering = detectedNumbering(loaded);
        const next = numbering ? withTrades({ ...loaded, numbering }) : loaded;
        setDoc(next);
        if (numbering) queue.current?.queue(next);
        if (usesAdvanced(next) && localStorage.getItem(advKey) !== "1") {
          setAdvanced(true);
          setAdvNotice(true);
        }
      },
      (e) => live && setLoadError({ code: errorCode(e), message: errorMessage(e) }),
    );
    // The shell asks open work to save before the window closes.
    const flush = () => void queue.current?.flush();
    window.addEventListener(FLUSH_EVENT, flush);
    // The window closes only once the tender is on disk; a save that failed keeps it open.
    const stopGuard = flushBeforeClose(async () => {
      await q.flush();
      if (q.dirty) throw failed ?? { message: translate("لم تُحفظ المناقصة.") };
    });
    // Leaving for another screen is closing this one: the tender is on disk first, and a failed save stays.
    const stopLeave = guardLeave(async () => {
      if (await keepReplies()) return false;
      await q.flush();
      if (!q.dirty) return true;
      await inform(translate("لم تُحفظ آخر التغييرات: {v}", { v: errorMessage(failed ?? { message: translate("لم تُحفظ المناقصة.") }) }));
      return false;
    });
    return () => {
      live = false;
      window.removeEventListener(FLUSH_EVENT, flush);
      stopLeave();
      void q.flush().finally(stopGuard);
    };
  }, [deps, projectId]);

  const partyName = (id: string) => db.parties.find((p) => p.id === id)?.name ?? id;
  const model = useMemo(() => (doc ? splitModel(doc, partyName, translate("بلا مقاول")) : null), [doc, db.parties]); // eslint-disable-line react-hooks/exhaustive-deps
  const tradeName = (id: string) => {
    const t = model?.trades.find((x) => x.id === id);
    const label = doc && Object.prototype.hasOwnProperty.call(doc.trades.label, id) ? doc.trades.label[id] : "";
    return label || t?.ar || id;
  };

  // Every change of trades made here, undone or redone too, goes to the learned trade map.
  const learn = (before: TenderDoc, after: TenderDoc) => {
    const map = db.settings[TENDER_TRADES_KEY];
    const pairs = learnedPairs(before, after, typeof map === "object" && map !== null && !Array.isArray(map) ? (map as Record<string, unknown>) : {});
    if (pairs.length) deps.learn(pairs);
    return pairs;
  };
  const change = (made: TenderDoc): TenderDoc | void => {
    if (!doc) return;
    const taught = learn(doc, made);
    // What was just taught already places the other rows of the same words.
    let next = made;
    if (taught.length) {
      const map = learnedTrades(db.settings as Record<string, unknown>);
      for (const [key, trade] of taught) {
        map.delete(key);
        if (trade !== null) map.set(key, trade);
      }
      next = withTrades(made, map);
    }
    setHistory((h) => record(h, doc));
    setSaveError(null);
    setDoc(next);
    queue.current?.queue(next);
    return next;
  };
  const step_ = (dir: "undo" | "redo") => {
    if (!doc) return;
    const r = dir === "undo" ? undo(history, doc) : redo(history, doc);
    if (!r) return;
    learn(doc, r.doc);
    if (dir === "undo") setUndoTick((n) => n + 1);
    setHistory(r.history);
    setDoc(r.doc);
    queue.current?.queue(r.doc);
  };

  useEffect(() => {
    if (step !== 1) return;
    const onKey = (e: KeyboardEvent) => {
      const what = undoKey(e, currentDialog() !== null);
      if (!what) return;
      e.preventDefault();
      step_(what);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  // A damaged tender can be started over (the store keeps its backups); one saved by a newer version never is.
  const startOver = async () => {
    if (!(await ask(translate("تُبدأ المناقصة من جديد وتُستبدل بياناتها التالفة. تابع؟")))) return;
    const fresh = newTender(deps.now());
    setLoadError(null);
    setDoc(fresh);
    queue.current?.queue(fresh);
  };
  if (loadError) return (
    <section className="tender-split" data-testid="tender-split">
      <p role="alert">{loadError.message}</p>
      {loadError.code === "tender_unreadable" && <button type="button" onClick={() => void startOver()}>{translate("ابدأ من جديد")}</button>}
    </section>
  );
  if (!doc || !model) return <section className="tender-split" data-testid="tender-split"><p role="status">{translate("يحمّل المناقصة…")}</p></section>;
  const hasRows = model.rows.some((r) => r.kind === "item");
  // The replies step works on this screen's tender and saves through its queue.
  const shared = {
    doc,
    save: async (next: TenderDoc) => {
      setDoc(next);
      queue.current?.queue(next);
      await queue.current?.flush();
    },
  };
  const steps = advanced ? [...ADV_STEPS] : [...STEPS];
  const first = advanced ? 0 : 1;

  return (
    <section className="tender-split" data-testid="tender-split">
      <nav className="split-steps" role="tablist">
        {steps.map((s, i) => (
          <button key={s} type="button" role="tab" aria-selected={step === i + first} disabled={i + first > first && !hasRows} onClick={() => void goStep(i + first)}>
            {translate(s)}
          </button>
        ))}
      </nav>
      {reading && step === 2 && <p role="status">{reading}</p>}
      {advNotice && <p role="status">{translate("فُتحت الخيارات المتقدمة لأن هذه المناقصة فيها حزم محددة.")}</p>}
      {step === 0 && advanced && (
        <ul className="split-files">
          {(doc.sources as { name?: unknown; rows?: unknown }[]).map((f, i) => <li key={i}>{String(f.name ?? "")} · {translate("{n} صفاً", { n: Number(f.rows ?? 0) })}</li>)}
        </ul>
      )}
      {saveError && <p role="alert">{translate("لم تُحفظ آخر التغييرات: {v}", { v: saveError })}</p>}
      {!hasRows && step !== 3 && <p>{translate("لا بنود في المناقصة بعد. اقرأ جدول الكميات أولاً.")} <button type="button" onClick={() => go({ page: "tender", projectId })}>{translate("اقرأ جدول الكميات")}</button></p>}
      {step === 1 && hasRows && (
        <>
          <div className="split-toolbar">
            <button type="button" disabled={history.past.length === 0} onClick={() => step_("undo")}>{translate("تراجع عن التغيير")}</button>
            <button type="button" disabled={history.future.length === 0} onClick={() => step_("redo")}>{translate("إعادة (Ctrl+Y)")}</button>
            <label><input type="checkbox" checked={advanced} onChange={(e) => setAdvanced(e.target.checked)} />{translate("خيارات متقدمة")}</label>
          </div>
          {advanced
            ? <><ItemsTable doc={doc} model={model} tradeName={tradeName} change={change} /><button type="button" onClick={() => setStep(2)}>{translate("التالي: المطابقة والتصدير")}</button></>
            : <Review doc={doc} model={model} tradeName={tradeName} change={change} next={() => setStep(2)} undoTick={undoTick} history={step_} />}
        </>
      )}
      {step === 2 && hasRows && <Contractors doc={doc} model={model} parties={db.parties} tradeName={tradeName} partyName={partyName} change={change} deps={deps} folder={folder} learnDrawing={learnDrawing} projectName={db.projects.find((p) => p.id === projectId)?.name ?? ""} projectId={projectId} toReplies={() => setStep(3)} />}
      {step === 3 && <Replies projectId={projectId} files={Array.isArray(route.replies) ? (route.replies as FileEntry[]) : null} shared={shared} onUnsaved={onUnsaved} />}
    </section>
  );
}

