// Contractors' replies: each filled request read back and saved as offers, the offers compared trade
// by trade, and the chosen ones applied to the project's priced lines.
import { useEffect, useMemo, useRef, useState } from "react";
import { translate } from "../../i18n";
import { useCompany } from "../../data/store";
import { saveParty, saveProject } from "../../data/actions";
import { newParty } from "../../parties/parties";
import type { Line, Project } from "../../pricing/model";
import { formatMoney } from "../../pricing/money";
import { api, errorMessage } from "../../shell/api";
import type { FileEntry } from "../../shell/api/types";
import { flushBeforeClose } from "../../shell/closeFlow";
import { ask, inform } from "../../shell/dialogs";
import { handedWasRead, takeHanded } from "../../shell/pages";
import { readBillFile } from "../../tender/bill";
import { loadTender, saveTender, type TenderDoc } from "../../tender/store";
import { tradeName } from "../../boq/trades";
import { isReplyFailure, readReply, replyFileCheck, type ReplyResult } from "../rfq/reply";
import { coverOf, offerKey, packagesOf, tenderRows, tradesOf } from "../rfq/tenderView";
import {
  MSG_APPLIED, MSG_KEPT_QTY, SKIP_TEXT, applyPicks, candidatesByRow, dearerPct, fits, isComplete, partyTotals, pickCheapest,
  pickContractor, picksTotal, type Choice, type Pick, type Picks,
} from "./compare";
import {
  MSG_DELETE, MSG_NEED_PKG, MSG_OTHER_TRADE, MSG_REPLACES, MSG_UNSAVED, canSave, contractorFromReply, deleteOffers, firstOf, replacedCount,
  replyParty, saveReply,
} from "./replies";

interface Imported {
  res: ReplyResult;
  partyId: string;
  pkg: string | null;
  overridden: boolean;
  acceptOther: boolean;
}

const ROWS_STEP = 200;
const PART_LABEL: Record<string, string> = { s: "توريد فقط", i: "تركيب فقط", all: "" };

/** The tender as the split screen holds it: its document and how a change is saved. */
export interface SharedTender {
  doc: TenderDoc;
  save(next: TenderDoc): Promise<void>;
}

/** The replies, their comparison and the application of the picks; inside the split screen it works on the
 *  screen's tender, and tells it how many imported replies are not saved yet, so leaving the step asks. */
export function Replies({ projectId, files, onUnsaved, shared }: { projectId: string; files: readonly FileEntry[] | null; onUnsaved?: (n: number) => void; shared?: SharedTender }) {
  const db = useCompany();
  const project = db.projects.find((p) => p.id === projectId) as Project | undefined;
  const [ownDoc, setOwnDoc] = useState<TenderDoc | null>(null);
  const doc = shared ? shared.doc : ownDoc;
  // The tender as last changed here, so quick changes build on each other and none is lost.
  // A tender changed elsewhere (an undo on the split screen) is followed; one made here is not older.
  const latest = useRef<TenderDoc | null>(doc);
  const mine = useRef(new WeakSet<TenderDoc>());
  const saving = useRef<Promise<void>>(Promise.resolve());
  const seen = useRef(doc);
  if (doc !== seen.current) {
    seen.current = doc;
    if (doc && !mine.current.has(doc)) latest.current = doc;
  }
  const [busy, setBusy] = useState<string | null>(null);
  const [imported, setImported] = useState<Imported[]>([]);
  const [trade, setTrade] = useState<string>("");
  const [shown, setShown] = useState(ROWS_STEP);
  const [allowStale, setAllowStale] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const parties = db.parties ?? [];
  const nameOf = (id: string) => parties.find((p) => p.id === id)?.name ?? translate("طرف محذوف");
  // Trades and packages are shown by their names, never by their ids.
  const tradeOf = (id: string | null | undefined) => {
    const t = id && doc ? tradesOf(doc).find((x) => x.id === id) : undefined;
    return t ? tradeName(t, "ar", doc!.trades.label) : "—";
  };
  const packName = (id: string | null) => {
    if (!id || !doc) return "—";
    const p = packagesOf(doc).get(id);
    if (!p) return id;
    return id.startsWith("t:") ? p.name : `${p.code} ${p.name}`.trim();
  };

  useEffect(() => {
    if (!projectId || shared) return;
    loadTender(api.takeoffs, projectId).then((d) => { latest.current = d; setOwnDoc(d); }, (e) => void inform(errorMessage(e)));
  }, [projectId, shared]);

  // The window does not close on imported replies that were not saved unless the user says so.
  const unsaved = useRef(0);
  unsaved.current = imported.length;
  useEffect(() => onUnsaved?.(imported.length), [imported.length, onUnsaved]);
  useEffect(() => () => onUnsaved?.(0), [onUnsaved]);
  useEffect(() => flushBeforeClose(async () => {
    if (unsaved.current > 0 && !(await ask(translate(MSG_UNSAVED, { n: unsaved.current })))) throw { stay: true };
  }), []);

  // Files handed over by the distribution menu are read once the tender is loaded, and only once: the
  // screen shown again (its tab reopened, back, another step and back) keeps what was done with them.
  const handed = files && files.length && !handedWasRead(files) ? files : null;
  useEffect(() => {
    if (doc && handed && takeHanded(handed)) void importFiles(handed);
  });

  const store = async (next: TenderDoc) => {
    latest.current = next;
    mine.current.add(next);
    if (shared) await shared.save(next);
    else {
      // Shown at once; saved one after another, so the last change is the one on disk.
      setOwnDoc(next);
      const run = saving.current.then(() => saveTender(api.takeoffs, projectId, next));
      saving.current = run.then(() => undefined, () => undefined);
      const saved = await run;
      mine.current.add(saved);
      if (latest.current === next) {
        latest.current = saved;
        setOwnDoc(saved);
      }
    }
  };

  const importFiles = async (files: readonly FileEntry[]) => {
    if (!doc || !files.length) return;
    const failed: string[] = [];
    const out: Imported[] = [];
    for (const f of files) {
      setBusy(translate("يقرأ «{v}»…", { v: f.name }));
      try {
        const bytes = await api.readBytes(f);
        const refused = replyFileCheck(bytes, f.name);
        if (refused) throw refused;
        const wb = await readBillFile(bytes, f.name);
        const res = readReply({ file: f.name, sheets: wb.sheets }, doc, projectId);
        if (isReplyFailure(res)) throw res;
        out.push({ res, partyId: replyParty(res, parties, doc) ?? "", pkg: res.pkg, overridden: false, acceptOther: false });
      } catch (e) {
        // Each file that is not read says why.
        failed.push(`${f.name}: ${errorMessage(e)}`);
      }
    }
    setBusy(null);
    setImported((x) => [...x, ...out]);
    if (failed.length) setNotice(translate("لم تُقرأ كردود: {v}", { v: failed.join("\n") }));
  };

  const save = async (i: number) => {
    const doc = latest.current;
    if (!doc) return;
    const it = imported[i];
    let partyId = it.partyId;
    if (!partyId) {
      if (!it.res.party.trim()) return;
      const p = contractorFromReply(it.res, doc, { ...newParty("contractor", String(db.settings.city ?? "")) });
      saveParty(p as never);
      partyId = p.id;
    }
    const res = { ...it.res, pkg: it.pkg ?? it.res.pkg };
    const pkgs = [...new Set(res.rows.map((r) => r.pkg ?? res.pkg).filter((p): p is string => !!p))];
    const n = replacedCount(doc, partyId, pkgs);
    if (n > 0 && !(await ask(translate(MSG_REPLACES, { v: nameOf(partyId), n })))) return;
    try {
      const saved = saveReply(doc, res, { partyId, at: new Date().toISOString(), includeOther: it.acceptOther });
      await store(saved.doc);
      setImported((x) => x.filter((_, k) => k !== i));
      setNotice(translate("حُفظ {n} عرضاً.", { n: saved.saved }));
    } catch (e) {
      await inform(errorMessage(e));
    }
  };

  const removeParty = async (partyId: string) => {
    if (!doc || !(await ask(translate(MSG_DELETE, { v: nameOf(partyId) })))) return;
    await store(deleteOffers(latest.current ?? doc, partyId));
  };

  // ---- comparison ----
  const rows = useMemo(() => (doc ? tenderRows(doc).filter((r) => r.kind === "item") : []), [doc]);
  const cands = useMemo(() => (doc ? candidatesByRow(doc) : new Map()), [doc]);
  const trades = useMemo(() => (doc ? tradesOf(doc).filter((t) => rows.some((r) => r.trade === t.id && cands.has(r.id))) : []), [doc, rows, cands]);
  const current = trade || trades[0]?.id || "";
  const tradeRows = rows.filter((r) => r.trade === current);
  const columns = useMemo(() => {
    if (!doc) return [] as string[];
    const own = doc.parties[`t:${current}`] ?? [];
    const withOffers = new Set<string>();
    for (const r of tradeRows) for (const c of cands.get(r.id) ?? []) withOffers.add(c.party);
    const other = Object.keys(doc.offers).filter((p) => !own.includes(p) && tradeRows.some((r) => Object.keys(doc.offers[p]).some((k) => k.startsWith(`${r.id}@`))));
    return [...own.filter((p) => withOffers.has(p) || other.includes(p)), ...other.filter((p) => !own.includes(p))];
  }, [doc, current, tradeRows, cands]);
  const picks = (doc?.picks ?? {}) as Picks;
  const setPicks = (next: Picks) => latest.current && void store({ ...latest.current, picks: next as never });
  const auto = useMemo(() => (doc ? pickCheapest({ ...doc, picks: {} } as TenderDoc) : {}), [doc]);
  const needs = doc ? coverOf(doc).needs : new Map();
  const totals = doc ? picksTotal(doc, tradeRows, picks) : { total: 0, incomplete: 0, complete: 0, otherQty: 0 };
  const off = new Set((doc?.pk?.list ?? []).filter((p) => p.off === true).map((p) => String(p.id)));

  const choose = (rowId: string, part: "all" | "s" | "i", c: Choice) => {
    // From the picks as last changed, not as last drawn: a second quick click keeps the first.
    const now = (latest.current?.picks ?? {}) as Picks;
    const before = now[rowId] as Record<string, Choice> | undefined;
    const next: Pick = part === "all" ? { all: c } : { ...(before && !("all" in before) ? before : {}), [part]: c };
    setPicks({ ...now, [rowId]: next });
  };

  const apply = async () => {
    if (!doc || !project) return;
    const complete: Picks = {};
    for (const r of tradeRows) if (picks[r.id] && isComplete(picks[r.id], needs.get(r.id) ?? ["s", "i"])) complete[r.id] = picks[r.id];
    const result = applyPicks(project.lines as Line[], doc, complete, { allowStale, at: new Date().toISOString(), partyName: nameOf, newId: () => crypto.randomUUID() });
    const kept = result.qtyDiff.length ? `\n${translate(MSG_KEPT_QTY, { n: result.qtyDiff.length, v: result.qtyDiff.map((d) => d.mine).join("، ") })}` : "";
    if (!(await ask(translate("يُضاف {a} بنداً ويُحدَّث {u} في التسعير.", { a: result.added, u: result.updated }) + kept))) return;
    saveProject({ ...project, lines: result.lines } as never);
    await store({ ...(latest.current ?? doc), applied: result.applied as never });
    const skipped = result.skipped.map((s) => `${rows.find((r) => r.id === s.rowId)?.ref ?? s.rowId}: ${translate(SKIP_TEXT[s.reason])}`);
    setNotice([translate(MSG_APPLIED, { a: result.added, u: result.updated }), ...skipped].join("\n"));
  };

  const refList = (ids: readonly string[]) => {
    const { shown: list, more } = firstOf(ids);
    const text = list.map((id) => rows.find((x) => x.id === id)?.ref ?? id).join("، ");
    return more ? `${text} ${translate("و{n} غيرها", { n: more })}` : text;
  };

  // A mark beside the quantity when a picked offer was priced for another quantity.
  const otherQty = (rowId: string, qty: unknown): string | null => {
    const p = picks[rowId] as Record<string, Choice> | undefined;
    if (!doc || !p) return null;
    for (const c of Object.values(p)) {
      const o = doc.offers[c.party]?.[offerKey(rowId, c.pkg)] as { claimQty?: unknown; qty?: unknown } | undefined;
      const q = o?.claimQty ?? o?.qty;
      if (o && q !== undefined && q !== null && String(q) !== String(qty)) return String(q);
    }
    return null;
  };

  if (!projectId) return <p>{translate("افتح مشروعاً أولاً.")}</p>;
  return (
    <section className="tender-replies" data-testid="tender-replies">
      <h1>{translate("ردود المقاولين")}</h1>
      <button type="button" disabled={!doc || busy !== null} onClick={() => void api.pickFiles().then(importFiles)}>{translate("استورد ردود المقاولين…")}</button>
      {busy && <p role="status">{busy}</p>}
      {notice && <p role="status" data-testid="replies-notice" style={{ whiteSpace: "pre-line" }}>{notice}</p>}
      {doc && imported.map((it, i) => {
        const r = it.res;
        const pkgName = packName(it.pkg);
        const other = firstOf(r.otherTrade);
        return (
          <article key={`${r.file}-${i}`} className="reply-report" data-testid="reply-report">
            <h2>{r.file}</h2>
            <p>{translate("الحزمة")}: {pkgName} · {translate("الحرفة")}: {tradeOf(r.trade)}</p>
            <label>
              {translate("المقاول")}
              <select value={it.partyId} onChange={(e) => { const v = e.currentTarget.value; setImported((x) => x.map((y, k) => (k === i ? { ...y, partyId: v } : y))); }}>
                <option value="">{r.party ? translate("مقاول جديد: {v}", { v: r.party }) : "—"}</option>
                {parties.filter((p) => p.kind === "contractor" || p.kind === "supplier").map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
              </select>
            </label>
            <ul>
              <li>{translate("{n} سطراً لم يُعرف", { n: r.unknown.length })}</li>
              <li>{translate("{n} كمية عدّلها المقاول", { n: r.qtyChanged.length })}</li>
              <li>{translate("{n} بنداً تغيّرت كميته في الجدول بعد الطلب", { n: r.qtyStale.length })}</li>
              <li>{translate("{n} طوبق بالنص", { n: r.byText.length })}</li>
              <li>{translate("{n} سطراً من حزمة أخرى", { n: r.otherTrade.length })}</li>
            </ul>
            <details>
              <summary>{translate("التفاصيل")}</summary>
              {r.dupRefs.length > 0 && <p>{translate("مرجع مكرر")}: {refList(r.dupRefs)}</p>}
              {r.qtyChanged.length > 0 && <p>{translate("كمية معدّلة")}: {refList(r.qtyChanged)}</p>}
              {r.qtyStale.length > 0 && <p>{translate("تغيّرت كميته بعد الطلب")}: {refList(r.qtyStale)}</p>}
              {r.unknown.length > 0 && <p>{translate("لم يُعرف")}: {firstOf(r.unknown).shown.map((u) => u.ref || `${u.sheet}:${u.rowNo}`).join("، ")}{firstOf(r.unknown).more ? ` ${translate("و{n} غيرها", { n: firstOf(r.unknown).more })}` : ""}</p>}
              {other.shown.length > 0 && <p>{translate("من حرفة أخرى")}: {other.shown.map((o) => `${o.ref} (${tradeOf(o.trade)})`).join("، ")}{other.more ? ` ${translate("و{n} غيرها", { n: other.more })}` : ""}</p>}
            </details>
            {r.needPkg && r.needPkg.length > 0 && (
              <label>
                {translate(MSG_NEED_PKG)} {translate("هذا الرد لأي حزمة؟")}
                <select value={it.pkg ?? ""} onChange={(e) => { const v = e.currentTarget.value || null; setImported((x) => x.map((y, k) => (k === i ? { ...y, pkg: v } : y))); }}>
                  <option value="">—</option>
                  {r.needPkg.map((p) => <option key={p} value={p}>{packName(p)}</option>)}
                </select>
              </label>
            )}
            {r.otherTrade.length > 0 && (
              <label>
                <input type="checkbox" checked={it.acceptOther} onChange={(e) => { const v = e.currentTarget.checked; setImported((x) => x.map((y, k) => (k === i ? { ...y, acceptOther: v } : y))); }} />
                {translate(MSG_OTHER_TRADE, { n: r.otherTrade.length, v: [...new Set(r.otherTrade.map((o) => tradeOf(o.trade)))].join("، ") })}
              </label>
            )}
            {(r.tagCheck === "other_tender" || r.tagCheck === "other_project") && (
              <label className="warning">
                <input type="checkbox" checked={it.overridden} onChange={(e) => { const v = e.currentTarget.checked; setImported((x) => x.map((y, k) => (k === i ? { ...y, overridden: v } : y))); }} />
                {translate(r.tagCheck === "other_project" ? "هذا الرد لمشروع آخر. احفظه رغم ذلك" : "هذا الرد لمناقصة أخرى من المشروع. احفظه رغم ذلك")}
              </label>
            )}
            <button type="button" className="primary" disabled={!canSave({ ...r, needPkg: it.pkg ? undefined : r.needPkg }, { pkgChosen: !!it.pkg, overridden: it.overridden }) || (!it.partyId && !r.party.trim())} onClick={() => void save(i)}>
              {translate("احفظ العروض")}
            </button>
          </article>
        );
      })}
      {doc && trades.length > 0 && (
        <div className="offer-compare" data-testid="offer-compare">
          <h2>{translate("قارن العروض")}</h2>
          <select value={current} onChange={(e) => { setTrade(e.currentTarget.value); setShown(ROWS_STEP); }} aria-label={translate("الحرفة")}>
            {trades.map((t) => <option key={t.id} value={t.id}>{`${tradeName(t, "ar", doc.trades.label)} (${(doc.parties[`t:${t.id}`] ?? []).length})`}</option>)}
          </select>
          <button type="button" onClick={() => setPicks(pickCheapest(doc, picks))}>{translate("اختر الأرخص في كل الحرف")}</button>
          <select value="" onChange={(e) => { const v = e.currentTarget.value; if (v) setPicks(pickContractor(doc, current, v, picks)); }} aria-label={translate("اختر مقاولاً للحرفة كلها…")}>
            <option value="">{translate("اختر مقاولاً للحرفة كلها…")}</option>
            {columns.map((p) => <option key={p} value={p}>{nameOf(p)}</option>)}
          </select>
          <table>
            <thead>
              <tr>
                <th>{translate("المرجع")}</th><th>{translate("البند")}</th><th>{translate("الكمية")}</th>
                {columns.map((p) => (
                  <th key={p}>{nameOf(p)} <button type="button" className="link" onClick={() => void removeParty(p)}>{translate("احذف عروضه")}</button></th>
                ))}
              </tr>
            </thead>
            <tbody>
              {tradeRows.slice(0, shown).map((r) => {
                const n = needs.get(r.id) ?? ["s", "i"];
                const list = cands.get(r.id) ?? [];
                const low: Record<string, number> = {};
                for (const c of list) low[c.part] = Math.min(low[c.part] ?? Infinity, c.rate);
                const a = auto[r.id] as Record<string, Choice> | undefined;
                const pick = picks[r.id] as Record<string, Choice> | undefined;
                return (
                  <tr key={r.id} data-testid="compare-row">
                    <td>{r.ref}</td><td>{r.code} {r.text}</td><td>
                      {typeof r.qty === "number" ? r.qty : r.qty ?? ""} {r.unit}
                      {otherQty(r.id, r.qty) !== null && <span className="warning" title={translate("سُعّر لكمية {v}", { v: otherQty(r.id, r.qty)! })}> ⚠</span>}
                    </td>
                    {columns.map((p) => {
                      const mine = list.filter((c: { party: string }) => c.party === p);
                      const stored = Object.keys(doc.offers[p] ?? {}).some((k) => k.startsWith(`${r.id}@`));
                      const held = mine.some((c: Choice & { part: string }) => pick?.[c.part]?.party === p && pick?.[c.part]?.pkg === c.pkg);
                      return (
                        <td key={p} className={held ? "picked" : undefined} title={mine.map((c: { offer: { note?: string } }) => c.offer.note ?? "").filter(Boolean).join("\n")}>
                          {mine.length === 0 ? (stored ? translate("غير مسعّر") : "—") : mine.map((c: Choice & { part: "all" | "s" | "i"; rate: number }) => {
                            const isAuto = a?.[c.part]?.party === p && a?.[c.part]?.pkg === c.pkg;
                            const dear = dearerPct(c.rate, low[c.part]);
                            return (
                              <label key={offerKey(c.pkg, c.part)}>
                                <input type="radio" name={`${r.id}-${c.part}`} disabled={!fits(c.part, n) || off.has(c.pkg)} checked={pick?.[c.part]?.party === p && pick?.[c.part]?.pkg === c.pkg} onChange={() => choose(r.id, c.part, { party: p, pkg: c.pkg })} />
                                {formatMoney(c.rate)} {PART_LABEL[c.part] ? translate(PART_LABEL[c.part]) : ""}
                                {typeof r.qty === "number" ? ` = ${formatMoney(r.qty * c.rate)}` : ""}
                                {isAuto ? " ✓" : dear !== null ? ` +${dear}%` : ""}
                              </label>
                            );
                          })}
                        </td>
                      );
                    })}
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              <tr>
                <td colSpan={3}>{translate("الإجمالي")}</td>
                {columns.map((p) => {
                  const t = partyTotals(doc, tradeRows, p);
                  return <td key={p}>{formatMoney(t.total)}{t.partial ? ` · ${translate("{n} لجزء فقط", { n: t.partial })}` : ""}{t.unpriced ? ` · ${translate("لم يسعّر {n}", { n: t.unpriced })}` : ""}</td>;
                })}
              </tr>
            </tfoot>
          </table>
          {tradeRows.length > shown && <button type="button" onClick={() => setShown((s) => s + ROWS_STEP)}>{translate("المزيد ({n} بنداً باقية)", { n: tradeRows.length - shown })}</button>}
          <p>{translate("إجمالي الاختيار: {v}", { v: formatMoney(totals.total) })}</p>
          {totals.incomplete > 0 && <p className="warning">{translate("{n} اختياراً ناقصاً لا يُطبّق", { n: totals.incomplete })}</p>}
          {totals.otherQty > 0 && (
            <label>
              <input type="checkbox" checked={allowStale} onChange={(e) => setAllowStale(e.currentTarget.checked)} />
              {translate("{n} عرضاً لكمية غير كمية الجدول: طبّقها رغم ذلك", { n: totals.otherQty })}
            </label>
          )}
          <button type="button" className="primary" disabled={totals.complete === 0 || !project} onClick={() => void apply()}>{translate("طبّق الاختيار ({n})", { n: totals.complete })}</button>
          {doc.applied?.at && <p className="hint">{translate("آخر تطبيق: {v}", { v: new Date(doc.applied.at).toLocaleString("ar-SA-u-nu-latn") })}</p>}
        </div>
      )}
    </section>
  );
}
