// The tender of the linked folder on the import screen: what the folder's bills are, and either
// "distribute it" for a new tender or "continue" and "update from the folder" for one under way.
import { useEffect, useState } from "react";
import { translate } from "../../i18n";
import { errorMessage } from "../../shell/api";
import type { FileEntry } from "../../shell/api/types";
import { inform } from "../../shell/dialogs";
import { taughtTrades } from "../importBills";
import { loadTender, saveTender, type TenderDoc } from "../store";
import { analyseFolder, billFiles, Cancelled, freshness, learnSignature, questionText, recall, summaryLine, type Analysis, type Summary } from "./analysis";
import { MSG_BLOCKED, folderChanged, updateFromFolder, type LinkedState } from "./carryOver";

type Store = Parameters<typeof loadTender>[0];

export interface LinkedDeps {
  readBytes(f: FileEntry): Promise<Uint8Array>;
  store: Store;
  now?: () => Date;
}

const SPLIT_PAGE = "tender-split";

export function LinkedTender({ projectId, folderId, files, deps, go }: { projectId: string; folderId: string; files: readonly FileEntry[]; deps: LinkedDeps; go: (r: { page: string; projectId: string }) => void }) {
  const [busy, setBusy] = useState<string | null>(null);
  const [result, setResult] = useState<Analysis | { summary: Summary; cachedOnly: true } | null>(null);
  const [tender, setTender] = useState<TenderDoc | null | undefined>(undefined);
  const [choice, setChoice] = useState<string[] | undefined>(() => recall(folderId)?.cached.choice);
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  const [notice, setNotice] = useState<string | null>(null);
  const bills = billFiles(files);
  const billKey = bills.map((f) => `${f.rel ?? f.path}|${f.size ?? ""}|${f.mtime ?? ""}`).join("\n");

  useEffect(() => {
    let live = true;
    void loadTender(deps.store, projectId).then((d) => live && setTender(d), () => live && setTender(null));
    return () => { live = false; };
  }, [deps.store, projectId]);

  useEffect(() => {
    if (bills.length === 0) return;
    // A cached analysis the folder still matches is shown without reading a file again.
    const known = recall(folderId);
    const now = (deps.now?.() ?? new Date()).getTime();
    const state = known && !choice ? freshness(known.cached, folderId, bills, learnSignature(taughtTrades()), known.cached.summary.at, now) : "none";
    if (state === "fresh" || state === "recent") {
      setResult({ summary: known!.cached.summary, cachedOnly: true });
      return;
    }
    let cancelled = false;
    setBusy(translate("يقرأ جداول المجلد…"));
    analyseFolder(folderId, files, taughtTrades(), {
      readBytes: deps.readBytes, cancelled: () => cancelled, now: () => (deps.now?.() ?? new Date()).getTime(),
      progress: (i, n, page) => !cancelled && setBusy(page
        ? translate("يُقرأ الملف {i} من {n}: صفحة {p} من {t}", { i: i + 1, n, p: page[0], t: page[1] })
        : translate("يُقرأ الملف {i} من {n}", { i: Math.min(i + 1, n), n })),
    }, choice).then(
      (r) => { if (!cancelled) setResult(r); },
      (e) => { if (!cancelled && !(e instanceof Cancelled)) setNotice(errorMessage(e)); },
    ).finally(() => { if (!cancelled) setBusy(null); });
    return () => { cancelled = true; };
  }, [folderId, billKey, choice]); // eslint-disable-line react-hooks/exhaustive-deps

  if (bills.length === 0) return null;
  const s = result?.summary;
  // A cached answer holds no tender: it is built when the user acts on it.
  const fresh = async (): Promise<Analysis> => {
    if (result && "tender" in result) return result;
    const r = await analyseFolder(folderId, files, taughtTrades(), { readBytes: deps.readBytes, cancelled: () => false, now: () => Date.now() }, choice, true);
    if (!("tender" in r)) throw new Error(translate("تعذّر تجهيز التوزيع."));
    return r;
  };

  const linkedOf = (a: Analysis): LinkedState => ({ sig: a.summary.csig, files: a.summary.usedFiles });

  const start = async () => {
    setBusy(translate("يجهّز التوزيع…"));
    try {
      const a = await fresh();
      if (a.summary.prepError) throw new Error(a.summary.prepError);
      await saveTender(deps.store, projectId, { ...a.tender, linked: linkedOf(a) } as TenderDoc, deps.now?.());
      go({ page: SPLIT_PAGE, projectId });
    } catch (e) {
      await inform(errorMessage(e));
    } finally {
      setBusy(null);
    }
  };

  const update = async () => {
    if (!tender) return;
    setBusy(translate("يجهّز التوزيع…"));
    try {
      // The stored tender, not the one read when the screen opened: the split screen may have changed it since.
      const tender = (await loadTender(deps.store, projectId)) ?? undefined;
      if (!tender) return;
      const a = await fresh();
      const unread = a.summary.why === "unread-newer" ? a.summary.failed[0]?.name : undefined;
      if (unread) {
        await inform(translate(MSG_BLOCKED, { v: unread }));
        return;
      }
      const known = new Set([...bills.map((f) => f.name), ...(((tender.linked as LinkedState | undefined)?.files ?? []).map((f) => f.name))]);
      const names = (tender.sources as { name?: unknown }[]).map((x) => String(x.name ?? "")).filter((n) => known.has(n));
      const r = updateFromFolder(tender, { books: a.summary.used.map((k) => a.books.get(k)!).filter(Boolean), update: names, sig: a.summary.csig });
      const saved = await saveTender(deps.store, projectId, r.doc, deps.now?.());
      setTender(saved);
      setNotice(translate("حُدّث التوزيع: {c} بنداً بقراراته، و{a} جديداً، و{m} خرج.", { c: r.carried, a: r.added, m: r.missing }));
    } catch (e) {
      await inform(errorMessage(e));
    } finally {
      setBusy(null);
    }
  };

  const items = tender ? tender.rows.filter((r) => r.kind === "item").length : 0;
  const question = s ? questionText(s) : null;
  // The folder's bills are no longer those the distribution was built from.
  const changed = !!tender && items > 0 && !!s && !question && folderChanged(tender, s.csig, s.usedFiles);
  const line = s ? summaryLine(s) : null;
  return (
    <div className="linked-tender" data-testid="linked-tender">
      {busy && <p role="status">{busy}</p>}
      {line && <p>{line}</p>}
      {s && s.failed.length > 0 && <p className="warning">{s.failed.map((f) => `${f.name}: ${f.msg}`).join(translate("، "))}</p>}
      {question && s && (
        <div className="linked-question">
          <p>{question}</p>
          {bills.map((f) => {
            const key = (f.rel ?? f.path).replace(/\\/g, "/");
            return (
              <label key={key}>
                <input type="checkbox" checked={picked.has(key)} onChange={() => setPicked((p) => { const n = new Set(p); if (n.has(key)) n.delete(key); else n.add(key); return n; })} />
                {f.rel ?? f.name}
              </label>
            );
          })}
          <button type="button" disabled={picked.size === 0} onClick={() => setChoice([...picked])}>{translate("خذ المحدد")}</button>
        </div>
      )}
      {tender && items > 0 ? (
        <p>
          {translate("التوزيع جارٍ: {n} بنداً، آخر تعديل {d}", { n: items, d: new Date(tender.updatedAt).toLocaleDateString("ar-SA-u-nu-latn") })}{" "}
          <button type="button" onClick={() => go({ page: SPLIT_PAGE, projectId })}>{translate("تابع التوزيع")}</button>{" "}
          <button type="button" disabled={busy !== null || !s || !!question} onClick={() => void update()}>{translate("حدّث من المجلد")}</button>
          {changed && <span className="warning" data-testid="folder-changed"> {translate("تغيّرت جداول الكميات في المجلد منذ آخر تحديث للتوزيع. «حدّث من المجلد» ليأخذها.")}</span>}
        </p>
      ) : (
        s && !question && s.items > 0 && <button type="button" disabled={busy !== null} onClick={() => void start()}>{translate("وزّعه على المقاولين")}</button>
      )}
      {notice && <p role="status">{notice}</p>}
    </div>
  );
}
