// The tender split screen: review the trade of every row, choose contractors per trade and export
// the request folders. Rules live in the modules beside it; this only shows them and keeps history.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type ReactElement } from "react";
import "./split.css";
import { learnTenderTrades, saveParty, TENDER_TRADES_KEY, useCompany, type Party } from "../../data";
import { normalise } from "../../data/text";
import { translate } from "../../i18n";
import { useAccount } from "../../account/AccountProvider";
import { api, channel, errorCode, errorMessage, isDesktop, raw } from "../../shell/api";
import { ask, currentDialog, inform } from "../../shell/dialogs";
import type { FileEntry } from "../../shell/api/types";
import { DrawingsPanel } from "../drawings/DrawingsPanel";
import { tenderDrawings, type FolderDrawings } from "../drawings/folder";
import { dropMissing, selectedDrawings } from "../drawings/choose";
import { learnPrefix, readPrefixes, writePrefixes } from "../drawings/learn";
import { readTitles } from "../drawings/readTitles";
import type { Classification } from "../drawings/classify";
import { choicesOf, drawingSets, exportCopies, notCopiedText, readCopies, totalsText } from "../drawings/plan";
import { useProjectFolder } from "../projectFolders";
import type { PageProps } from "../../shell/pages";
import { FLUSH_EVENT } from "../../shell/projects";
import { headingPathText, type BillStore } from "../bill";
import { withTrades } from "../importBills";
import { safeName } from "../names";
import { loadTender, newTender, saveQueue, type SaveQueue, type TenderDoc } from "../store";
import { noPartyText, packageStatusText, statusText } from "./checks";
import { addParty, chooserOptions, newContractor, removeParty, setSend } from "./contractors";
import { retryRest, writeExport, writeFailureText, zipExport, type Writer, type Written } from "./exportWrite";
import { assignedOf, detectedNumbering, exportName, markSent, requestFiles, setAsItem, setHeadingTrade, setRowTrade, splitModel, type ExportOptions } from "./model";
import type { FileLang } from "./requestBook";
import { confirmRows, formatQty, headingIndent, headingLines, needText, needsUser, nextToReview, reasonText, rowStatus, STATUS_LABEL, tradeList } from "./review";
import { advancedKey, usesAdvanced } from "./advanced";
import { ItemsTable } from "./ItemsTable";
import { learnedPairs } from "./learn";
import { emptyHistory, record, redo, undo, undoKey, type History } from "./undo";

type Store = Parameters<typeof loadTender>[0];

export interface SplitDeps {
  store: Store;
  writer: Writer;
  reveal(exportId: string): Promise<unknown>;
  now(): Date;
  newId(): string;
  /** A hook: the files of the project's linked folder, or null without one. */
  useFolder(projectId: string): FileEntry[] | null;
  readBytes(file: FileEntry): Promise<Uint8Array>;
  /** The first page's texts of a PDF with their positions, for title blocks. */
  pdfTexts(bytes: Uint8Array): Promise<{ text: string; x: number; y: number }[]>;
  /** A PDF's first page as a JPEG, for the drawings panel's preview. */
  pdfPicture(bytes: Uint8Array, width: number): Promise<Blob>;
  learn(pairs: [string, string | null][]): void;
  /** False in a plain browser: the export is then one downloaded ZIP. */
  desktop: boolean;
  download(blob: Blob, name: string): void;
  /** A hook: the local-storage key of the advanced-mode flag for the signed-in account. */
  useAdvancedKey(): string;
}

function useAccountAdvancedKey(): string {
  const { account } = useAccount();
  return advancedKey(account);
}

function useLinkedFiles(projectId: string): FileEntry[] | null {
  const folder = useProjectFolder(projectId);
  return folder.state.kind === "ready" ? folder.state.listing.files : null;
}

const realDeps = (): SplitDeps => ({
  store: api.takeoffs,
  writer: {
    pickOutput: () => channel.invoke("tender_pick_output", {}) as Promise<{ id: string } | null>,
    begin: (outId, name) => channel.invoke("tender_begin_export", { outId, name }) as Promise<{ id: string; name: string; path: string }>,
    write: (id, rel, bytes) => raw.tenderWrite(id, rel, bytes),
  },
  reveal: (exportId) => channel.invoke("tender_reveal", { exportId }),
  now: () => new Date(),
  newId: () => crypto.randomUUID(),
  useFolder: useLinkedFiles,
  readBytes: (f) => api.readBytes(f),
  learn: learnTenderTrades,
  pdfTexts: async (bytes) => {
    const { openPdf, pageTextData } = await import("../../plans/pdf");
    const pdf = await openPdf(bytes);
    try {
      return (await pageTextData(pdf, 1)).items.map((i) => ({ text: i.s, x: i.x, y: i.y }));
    } finally {
      void pdf.destroy();
    }
  },
  pdfPicture: async (bytes, width) => {
    const { openPdf, renderPage } = await import("../../plans/pdf");
    const pdf = await openPdf(bytes);
    try {
      const canvas = await renderPage(pdf, 1, width);
      return await new Promise<Blob>((resolve, reject) => canvas.toBlob((b) => (b ? resolve(b) : reject(new Error("preview"))), "image/jpeg", 0.8));
    } finally {
      void pdf.destroy();
    }
  },
  useAdvancedKey: useAccountAdvancedKey,
  desktop: isDesktop,
  download: (blob, name) => {
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  },
});

/** A hook for the replies step, built with the contractors' replies and their comparison. */
export const repliesStep: { Component: ((p: { projectId: string; doc: TenderDoc; replies: readonly unknown[] }) => ReactElement) | null } = { Component: null };

const HEAD_STATUS = { conflict: "تعارض", ok: "مؤكد", set: "يدوي", likely: "مرجّح" } as const;

const STEPS = ["مراجعة الحرف", "المقاولون والتصدير", "الردود والمقارنة"] as const;
const ADV_STEPS = ["الملفات", "البنود والحزم", "المقاولون والتصدير", "الردود والمقارنة"] as const;

export function TenderSplit({ route, deps: given }: PageProps & { deps?: SplitDeps }) {
  const deps = useMemo(() => given ?? realDeps(), [given]);
  const projectId = typeof route.projectId === "string" ? route.projectId : "";
  const db = useCompany();
  const [doc, setDoc] = useState<TenderDoc | null>(null);
  const [loadError, setLoadError] = useState<{ code: string; message: string } | null>(null);
  // Opened with reply files, the screen starts at the replies step.
  const [step, setStep] = useState(Array.isArray(route.replies) && route.replies.length ? 3 : typeof route.step === "number" && route.step >= 0 && route.step <= 3 ? route.step : 1);
  const [history, setHistory] = useState<History>(emptyHistory());
  const [undoTick, setUndoTick] = useState(0);
  const [saveError, setSaveError] = useState<string | null>(null);
  const queue = useRef<SaveQueue | null>(null);
  const advKey = deps.useAdvancedKey();
  const [advanced, setAdvancedState] = useState(() => localStorage.getItem(advKey) === "1");
  const [advNotice, setAdvNotice] = useState(false);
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
    void readTitles(named.drawings, { readBytes: deps.readBytes, pdfTexts: deps.pdfTexts, cancelled: () => cancelled })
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
    queue.current = saveQueue(deps.store, projectId, { onError: (e) => setSaveError(errorMessage(e)), now: deps.now });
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
    return () => {
      live = false;
      window.removeEventListener(FLUSH_EVENT, flush);
      void queue.current?.flush();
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
  };
  const change = (next: TenderDoc) => {
    if (!doc) return;
    learn(doc, next);
    setHistory((h) => record(h, doc));
    setSaveError(null);
    setDoc(next);
    queue.current?.queue(next);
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
  const steps = advanced ? [...ADV_STEPS] : [...STEPS];
  const first = advanced ? 0 : 1;

  return (
    <section className="tender-split" data-testid="tender-split">
      <nav className="split-steps" role="tablist">
        {steps.map((s, i) => (
          <button key={s} type="button" role="tab" aria-selected={step === i + first} disabled={i + first > first && !hasRows} onClick={() => setStep(i + first)}>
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
      {!hasRows && <p>{translate("لا بنود في المناقصة بعد. اقرأ جدول الكميات أولاً.")}</p>}
      {step === 1 && hasRows && (
        <>
          <div className="split-toolbar">
            <button type="button" disabled={history.past.length === 0} onClick={() => step_("undo")}>{translate("تراجع عن التغيير")}</button>
            <button type="button" disabled={history.future.length === 0} onClick={() => step_("redo")}>{translate("إعادة (Ctrl+Y)")}</button>
            <label><input type="checkbox" checked={advanced} onChange={(e) => setAdvanced(e.target.checked)} />{translate("خيارات متقدمة")}</label>
          </div>
          {advanced
            ? <><ItemsTable doc={doc} model={model} tradeName={tradeName} change={change} /><button type="button" onClick={() => setStep(2)}>{translate("التالي: المطابقة والتصدير")}</button></>
            : <Review doc={doc} model={model} tradeName={tradeName} change={change} next={() => setStep(2)} undoTick={undoTick} />}
        </>
      )}
      {step === 2 && hasRows && <Contractors doc={doc} model={model} parties={db.parties} tradeName={tradeName} partyName={partyName} change={change} deps={deps} folder={folder} learnDrawing={learnDrawing} projectName={db.projects.find((p) => p.id === projectId)?.name ?? ""} toReplies={() => setStep(3)} />}
      {step === 3 && (repliesStep.Component ? <repliesStep.Component projectId={projectId} doc={doc} replies={Array.isArray(route.replies) ? route.replies : []} /> : <p>{translate("الردود والمقارنة تظهر هنا بعد أن تصل ردود المقاولين.")}</p>)}
    </section>
  );
}

type Model = NonNullable<ReturnType<typeof splitModel>>;

const WALK_TRAIL = 50;

function Review({ doc, model, tradeName, change, next, undoTick }: { doc: TenderDoc; model: Model; tradeName: (id: string) => string; change: (d: TenderDoc) => void; next: () => void; undoTick: number }) {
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
  const confirm = (ids: string[]) => {
    const r = confirmRows(doc.ok, doc.assign as never, ids);
    if (r.changed) change({ ...doc, ok: r.ok });
    setTold(translate("أُكّدت حرفة {n} بنداً.", { n: r.changed }));
  };

  const decide = (trade: string) => {
    if (!walk) return;
    trail.current = [...trail.current, walk].slice(-WALK_TRAIL);
    const id = walk.ids[walk.at];
    const after = withTrades(setRowTrade(doc, [id], trade));
    change(after);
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
    if (e.key === "Escape") setWalk(null);
    else if (e.key === "Enter" && choices[0]) decide(choices[0]);
    else if (/^[1-9]$/.test(e.key) && !(e.target instanceof HTMLInputElement) && choices[Number(e.key) - 1]) decide(choices[Number(e.key) - 1]);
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
      <ul className="split-trades">
        {list.map((e) => (
          <li key={e.trade || "-"} data-testid="split-trade">
            <span>{e.trade ? tradeName(e.trade) : translate("بلا حرفة")}</span> <span>{translate("{n} بنداً", { n: e.rows.length })}</span>{" "}
            {e.toReview.length === 0
              ? <span title={translate("كل بنودها لها حرفة")}>✓</span>
              : <button type="button" onClick={() => { setFinished(false); setWalk({ ids: e.toReview, at: 0 }); }}>{translate("راجع ({n})", { n: e.toReview.length })}</button>}{" "}
            {e.trade && <button type="button" onClick={() => confirm(e.rows)}>{translate("أكّد حرفة بنودها")}</button>}
            <ul className="split-rows">
              {e.rows.slice(0, 10).map((id) => {
                const r = model.rows.find((x) => x.id === id)!;
                const s = rowStatus(assignedOf(doc, id), doc.ok, id);
                return <li key={id}>{r.code} {r.text} {STATUS_LABEL[s] ? <em>{translate(STATUS_LABEL[s]!)}</em> : null}</li>;
              })}
            </ul>
          </li>
        ))}
      </ul>
      {told && <p role="status">{told}</p>}
      <button type="button" aria-expanded={showHeads} onClick={() => setShowHeads((v) => !v)}>{translate("العناوين")}</button>
      {showHeads && (
        <ul className="split-heads">
          {headingLines(model.rows, doc.heads as never, doc.assign as never, doc.ok, doc.headTrade).filter((l) => l.all.length > 0).map((l) => {
            const h = doc.heads[l.index] as { text?: unknown; code?: unknown };
            const label = [h.code, h.text].filter((x) => typeof x === "string" && x !== "").join(" ");
            const shown = "one" in l.trade ? (l.trade.one ? tradeName(l.trade.one) : translate("غير مسند")) : translate("مختلط: {n} حرف", { n: l.trade.mixed });
            const set = Object.prototype.hasOwnProperty.call(doc.headTrade, l.id) ? doc.headTrade[l.id] : undefined;
            return (
              <li key={l.id} style={{ paddingInlineStart: headingIndent(l.depth) }} data-testid="split-head">
                <span>{label}</span> · <span>{shown}</span>{l.status ? <em> {translate(HEAD_STATUS[l.status])}</em> : null}{" "}
                <select aria-label={translate("حرفة العنوان «{v}»", { v: label })} value={set === undefined ? "" : set === null ? "-" : set}
                  onChange={(e) => change(setHeadingTrade(doc, l.id, e.target.value === "-" ? null : e.target.value))}>
                  <option value="" disabled>{translate("حرفة العنوان…")}</option>
                  <option value="-">{translate("بلا حرفة")}</option>
                  {model.trades.map((t) => <option key={t.id} value={t.id}>{tradeName(t.id)}</option>)}
                </select>
              </li>
            );
          })}
        </ul>
      )}
      <button type="button" onClick={next}>{translate("التالي: المقاولون والتصدير")}</button>
    </div>
  );
}

interface ContractorsProps {
  doc: TenderDoc;
  model: Model;
  parties: readonly Party[];
  tradeName: (id: string) => string;
  partyName: (id: string) => string;
  change: (d: TenderDoc) => void;
  deps: SplitDeps;
  folder: FolderDrawings | null;
  learnDrawing: (key: string, packs: readonly { id: string; trades: string[] }[], auto: ReadonlyMap<string, string[]>, next: NonNullable<TenderDoc["dwg"]>) => void;
  projectName: string;
  toReplies: () => void;
}

function Contractors({ doc, model, parties, tradeName, partyName, change, deps, folder, learnDrawing, projectName, toReplies }: ContractorsProps) {
  const c = model.checks;
  const [lang, setLang] = useState<FileLang>(document.documentElement.lang === "en" ? "en" : "ar");
  const [deadline, setDeadline] = useState("");
  const [protect, setProtect] = useState(true);
  const [busy, setBusy] = useState<string | null>(null);
  const [result, setResult] = useState<Written | null>(null);
  const [notCopied, setNotCopied] = useState<string[]>([]);
  const [showDrawings, setShowDrawings] = useState(false);
  const choices = choicesOf(doc.dwg);
  const sending = model.packages.filter((p) => model.plan.files.some((f) => f.pkg === p.id));
  const tradeRefs = new Map(model.trades.map((t) => [t.id, { id: t.id, div: t.div }]));
  const sets = folder ? drawingSets(folder, sending, tradeRefs, choices) : null;
  const copies = folder && sets ? exportCopies(folder, model.plan.files, sets) : null;
  const picked = Object.keys(choices.pick).length > 0;
  const sendingTrades = Object.keys(c.byTrade).filter((t) => !model.packages.find((p) => p.id === `t:${t}`)?.self);
  const rowName = (id: string) => model.rows.find((r) => r.id === id)?.code || id;
  const pkgName = (id: string) => {
    const p = model.packages.find((x) => x.id === id);
    return p && !id.startsWith("t:") ? `${p.code} ${p.name}` : tradeName(id.replace(/^t:/, ""));
  };

  const [zipped, setZipped] = useState<string | null>(null);
  const run = async (fn: () => Promise<Written | null>) => {
    try {
      const w = await fn();
      if (!w) return;
      setResult(w);
      if (w.written.length) change(markSent(doc, model.plan, w.written));
    } catch (e) {
      await inform(errorMessage(e));
    } finally {
      setBusy(null);
    }
  };

  const doExport = () => run(async () => {
    if (picked && !folder && !(await ask(translate("مجلد المناقصة غير متاح: لن تُنسخ المخططات مع ملفات الطلب. صدّر بلا مخططات؟")))) return null;
    const opts: ExportOptions = { lang, deadline: deadline || null, protect, tender: projectName };
    const files = await requestFiles(model, opts, partyName, (n, m) => setBusy(translate("يجهّز {n} من {m}", { n, m })));
    if (folder && copies) {
      const read = await readCopies(copies, folder, deps.readBytes);
      files.push(...read.files);
      setNotCopied(notCopiedText(copies, read.unreadable));
    }
    const name = exportName(safeName(projectName || "Tender", 60), deps.now());
    if (!deps.desktop) {
      const z = await zipExport(name, files);
      deps.download(z.blob, `${name}.zip`);
      setZipped(translate("نُزّل ملف «{v}» وفيه {n} ملفاً.", { v: `${name}.zip`, n: z.count }));
      return null;
    }
    return writeExport(deps.writer, name, files, (n, m) => setBusy(translate("يحفظ {n} من {m}", { n, m })));
  });

  return (
    <div className="split-contractors">
      <p>{translate("اختر مقاولي كل حرفة. يُصدَّر لكل مقاول ملف ببنود حرفته وحدها. بلا مقاول: ملف واحد بلا اسم مقاول.")}</p>
      <table className="split-recon">
        <thead>
          <tr><th>{translate("الحرفة")}</th><th>{translate("البنود")}</th><th>{translate("الكمية")}</th><th>{translate("بكمية نصية")}</th><th>{translate("المقاولون")}</th></tr>
        </thead>
        <tbody>
          {model.packChecks && model.packages.filter((p) => model.packChecks!.byPack[p.id]?.all).map((p) => (
            <tr key={p.id} data-testid="split-recon-row">
              <td>{p.code} {p.name}</td>
              <td>{model.packChecks!.byPack[p.id].all}</td>
              <td>{translate("توريد {s} · تركيب {i}", { s: model.packChecks!.byPack[p.id].s, i: model.packChecks!.byPack[p.id].i })}</td>
              <td />
              <td>{!p.self && <PartyChooser doc={doc} pkg={p.id} division={model.trades.find((x) => x.id === p.trades[0])?.div} parties={parties} partyName={partyName} change={change} deps={deps} />}</td>
            </tr>
          ))}
          {!model.packChecks && Object.entries(c.byTrade).map(([t, f]) => {
            const pkg = model.packages.find((p) => p.id === `t:${t}`);
            const disabled = !model.trades.some((x) => x.id === t);
            return (
              <tr key={t} data-testid="split-recon-row">
                <td>{tradeName(t)}{disabled ? ` (${translate("معطّلة")})` : ""}</td>
                <td>{f.count}</td>
                <td>{Object.entries(f.qty).map(([u, q]) => `${formatQty(q)} ${c.unitLabels[u] ?? u}`).join(translate("، "))}</td>
                <td>{f.text}</td>
                <td>
                  {pkg?.self || (doc.trades.send ?? []).includes(t) ? (
                    <label><input type="checkbox" checked={(doc.trades.send ?? []).includes(t)} onChange={(e) => change({ ...doc, trades: { ...doc.trades, send: setSend(doc.trades.send, t, e.target.checked) } })} />{translate("أرسلها لمقاول")}</label>
                  ) : null}
                  {!pkg?.self && <PartyChooser doc={doc} pkg={`t:${t}`} division={model.trades.find((x) => x.id === t)?.div} parties={parties} partyName={partyName} change={change} deps={deps} />}
                </td>
              </tr>
            );
          })}
          <tr>
            <td>{translate("الجدول الأصلي")}</td><td>{c.source.count}</td>
            <td>{Object.entries(c.source.qty).map(([u, q]) => `${formatQty(q)} ${c.unitLabels[u] ?? u}`).join(translate("، "))}</td><td>{c.source.text}</td><td>{c.checks.ok ? "✓" : translate("غير متطابق")}</td>
          </tr>
        </tbody>
      </table>
      {c.summaryExcluded.length > 0 && (
        <details className="split-summary">
          <summary>{translate("{n} صف مجموع أو مرحّل مستبعد. ", { n: c.summaryExcluded.length })}</summary>
          <ul>
            {c.summaryExcluded.map((id) => {
              const r = model.rows.find((x) => x.id === id)!;
              return <li key={id}>{r.code} {r.text} <button type="button" onClick={() => change(setAsItem(doc, id, true))}>{translate("هذا بند")}</button></li>;
            })}
          </ul>
        </details>
      )}
      {(doc.asItem ?? []).filter((id) => model.rows.some((r) => r.id === id)).map((id) => {
        const r = model.rows.find((x) => x.id === id)!;
        return <p key={id}>{translate("صف مجموع عُدّ بنداً: {v}", { v: `${r.code} ${r.text}`.trim() })} <button type="button" onClick={() => change(setAsItem(doc, id, false))}>{translate("ليس بنداً")}</button></p>;
      })}
      {c.duplicates.length > 0 && <p>{translate("{n} بنداً مكرراً حرفياً في الجدول (كلٌّ يُرسل كما هو). ", { n: c.duplicates.length })}</p>}
      <p role="status" data-testid="split-status">{model.packChecks ? packageStatusText(model.packChecks, rowName, pkgName) : statusText(c, rowName, pkgName)}</p>
      {noPartyText(c, sendingTrades.length) && <p>{noPartyText(c, sendingTrades.length)}</p>}
      {c.hints.length > 0 && <p className="warning">{translate("{n} بنداً طبيعتها مقترحة فقط (توريد أو تركيب). راجعها في الخيارات المتقدمة.", { n: c.hints.length })}</p>}
      {folder && sets && copies && (
        <div className="split-drawings">
          <button type="button" aria-expanded={showDrawings} onClick={() => setShowDrawings((v) => !v)}>{translate("المخططات ({n})", { n: folder.drawings.length })}</button>
          <span>{totalsText(copies)}</span>
          {showDrawings && <DrawingsPanel folder={folder} packages={sending.map((p) => ({ id: p.id, name: `${p.code} ${p.name}` }))} sets={sets} choices={choices} onChange={(dwg) => change({ ...doc, dwg: dwg as TenderDoc["dwg"] })}
            onCorrect={(key, next) => learnDrawing(key, sending, sets.auto, next as NonNullable<TenderDoc["dwg"]>)}
            preview={{ readBytes: deps.readBytes, pdfPicture: deps.pdfPicture }} />}
        </div>
      )}
      {!folder && picked && <p className="warning">{translate("مجلد المناقصة غير متاح، فلن تُنسخ المخططات المحددة.")}</p>}
      <fieldset className="split-options">
        <label>{translate("لغة الملفات")}{" "}
          <select value={lang} onChange={(e) => setLang(e.target.value === "en" ? "en" : "ar")}>
            <option value="ar">{translate("العربية")}</option><option value="en">{translate("الإنجليزية")}</option>
          </select>
        </label>
        <label>{translate("آخر موعد للرد")} <input type="date" value={deadline} onChange={(e) => setDeadline(e.target.value)} /></label>
        <label><input type="checkbox" checked={protect} onChange={(e) => setProtect(e.target.checked)} />{translate("اقفل الورقة إلا عمودي السعر والملاحظات")}</label>
      </fieldset>
      <button type="button" disabled={!(model.packChecks ?? c).canExport || busy !== null} onClick={() => void doExport()}>{translate("صدّر طلبات العروض")}</button>
      {busy && <p role="status">{busy}</p>}
      {zipped && <p role="status">{zipped}</p>}
      {result && (
        <div className="split-result" data-testid="split-result">
          <p>{translate("حُفظ {n} ملفاً في «{v}».", { n: result.written.length, v: result.name })}</p>
          {notCopied.map((t) => <p className="warning" key={t}>{t}</p>)}
          {result.left.length > 0 && (
            <>
              <p role="alert">{writeFailureText(result.error, result.left[0].rel)} {translate("{n} ملفاً لم يُحفظ بعد.", { n: result.left.length })}</p>
              <button type="button" onClick={() => void run(() => retryRest(deps.writer, result, (n, m) => setBusy(translate("يحفظ {n} من {m}", { n, m }))))}>{translate("أعد المحاولة للباقي")}</button>
            </>
          )}
          <button type="button" onClick={() => void deps.reveal(result.id).catch((e) => inform(errorMessage(e)))}>{translate("افتح مجلد التصدير")}</button>
          <button type="button" onClick={toReplies}>{translate("إلى الردود")}</button>
        </div>
      )}
    </div>
  );
}

function PartyChooser({ doc, pkg, division, parties, partyName, change, deps }: { doc: TenderDoc; pkg: string; division?: string; parties: readonly Party[]; partyName: (id: string) => string; change: (d: TenderDoc) => void; deps: SplitDeps }) {
  const chosen = Object.prototype.hasOwnProperty.call(doc.parties, pkg) ? doc.parties[pkg] : [];
  const groups = chooserOptions(parties, chosen, division);
  const [typing, setTyping] = useState<string | null>(null);
  const pick = (id: string) => change({ ...doc, parties: addParty(doc.parties, pkg, id) });
  const create = () => {
    const p = newContractor(typing ?? "", division, deps.newId, deps.now());
    setTyping(null);
    if (!p) return;
    saveParty(p);
    pick(p.id);
  };
  return (
    <span className="split-parties">
      {chosen.map((id) => (
        <span className="chip" key={id}>{partyName(id)} <button type="button" aria-label={translate("أزل {v}", { v: partyName(id) })} onClick={() => change({ ...doc, parties: removeParty(doc.parties, pkg, id) })}>×</button></span>
      ))}
      {typing === null ? (
        <select aria-label={translate("أضف مقاولاً")} value="" onChange={(e) => (e.target.value === "+" ? setTyping("") : e.target.value && pick(e.target.value))}>
          <option value="">{translate("أضف مقاولاً…")}</option>
          {groups.division.length > 0 && <optgroup label={translate("مقاولو هذا القسم")}>{groups.division.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}</optgroup>}
          {groups.others.length > 0 && (groups.division.length > 0
            ? <optgroup label={translate("مقاولون آخرون")}>{groups.others.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}</optgroup>
            : groups.others.map((p) => <option key={p.id} value={p.id}>{p.name}</option>))}
          <option value="+">{translate("مقاول جديد…")}</option>
        </select>
      ) : (
        <input aria-label={translate("اسم المقاول")} placeholder={translate("اسم المقاول")} value={typing} autoFocus onChange={(e) => setTyping(e.target.value)}
          onKeyDown={(e) => { if (e.key === "Enter") create(); else if (e.key === "Escape") setTyping(null); }} />
      )}
    </span>
  );
}
