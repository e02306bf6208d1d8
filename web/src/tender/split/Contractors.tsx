// The contractors and export step: the reconciliation table, the contractors of each package, the
// drawings, the export options and the export itself with its retry.
import { useMemo, useRef, useState } from "react";
import { saveParty, useCompany, type Party } from "../../data";
import { translate } from "../../i18n";
import { errorMessage } from "../../shell/api";
import { ask, inform } from "../../shell/dialogs";
import { SAVED_EVENT, type SavedDetail } from "../../shell/save";
import { DrawingsPanel } from "../drawings/DrawingsPanel";
import type { FolderDrawings } from "../drawings/folder";
import { choicesOf, drawingSets, exportCopies, notCopiedText, readCopies, totalsText } from "../drawings/plan";
import { zoneList } from "../coverageMap";
import type { Distribution } from "../coverage";
import type { TenderDoc } from "../store";
import { noPartyText, packageStatusText, statusText } from "./checks";
import { addParty, chooserOptions, newContractor, removeParty, setSend } from "./contractors";
import type { SplitDeps } from "./deps";
import { retryRest, writeExport, writeFailureText, zipExport, type Written } from "./exportWrite";
import { markSent, setAsItem, type SplitModel } from "./model";
import { dayOf, reconciliationWorkbook, requestWorkbooks, rfqPlan, withSent, type RfqOptions } from "./rfqExport";
import { formatQty } from "./review";

export interface ContractorsProps {
  doc: TenderDoc;
  model: SplitModel;
  parties: readonly Party[];
  tradeName: (id: string) => string;
  partyName: (id: string) => string;
  change: (d: TenderDoc) => void;
  deps: SplitDeps;
  folder: FolderDrawings | null;
  learnDrawing: (key: string, packs: readonly { id: string; trades: string[] }[], auto: ReadonlyMap<string, string[]>, next: NonNullable<TenderDoc["dwg"]>) => void;
  projectName: string;
  projectId: string;
  toReplies: () => void;
}

export function Contractors({ doc, model, parties, tradeName, partyName, change, deps, folder, learnDrawing, projectName, projectId, toReplies }: ContractorsProps) {
  const c = model.checks;
  const db = useCompany();
  const [lang, setLang] = useState<"ar" | "en">(document.documentElement.lang === "en" ? "en" : "ar");
  const [deadline, setDeadline] = useState("");
  const [protect, setProtect] = useState(true);
  const [cover, setCover] = useState(true);
  const [busy, setBusy] = useState<string | null>(null);
  const [result, setResult] = useState<Written | null>(null);
  const [notCopied, setNotCopied] = useState<string[]>([]);
  const [showDrawings, setShowDrawings] = useState(false);
  const choices = choicesOf(doc.dwg);
  // The folder tree the export writes: a folder per package, a workbook per contractor.
  const today = dayOf(deps.now());
  const plan = useMemo(() => rfqPlan(doc, { project: projectName, date: today, partyName }), [doc, projectName, today]); // eslint-disable-line react-hooks/exhaustive-deps
  const sending = model.packages.filter((p) => model.plan.files.some((f) => f.pkg === p.id));
  const tradeRefs = new Map(model.trades.map((t) => [t.id, { id: t.id, div: t.div }]));
  const sets = folder ? drawingSets(folder, sending, tradeRefs, choices) : null;
  const copies = folder && sets ? exportCopies(folder, plan.files, sets) : null;
  const picked = Object.keys(choices.pick).length > 0;
  const sendingTrades = Object.keys(c.byTrade).filter((t) => !model.packages.find((p) => p.id === `t:${t}`)?.self);
  // In package mode the packages that take rows are counted, not the trades.
  const pc = model.packChecks;
  const withoutParty = pc
    ? noPartyText(pc, Object.keys(pc.byPack).filter((p) => pc.byPack[p].all > 0 && !model.packages.find((x) => x.id === p)?.self).length)
    : noPartyText(c, sendingTrades.length);
  const rowName = (id: string) => model.rows.find((r) => r.id === id)?.code || id;
  const pkgName = (id: string) => {
    const p = model.packages.find((x) => x.id === id);
    return p && !id.startsWith("t:") ? `${p.code} ${p.name}` : tradeName(id.replace(/^t:/, ""));
  };

  const [zipped, setZipped] = useState<string | null>(null);
  // `before`: files an earlier run already wrote into the same export.
  const run = async (fn: () => Promise<Written | null>, before = 0) => {
    try {
      const w = await fn();
      if (!w) return;
      setResult(w);
      if (w.written.length > before) {
        change(withSent(markSent(doc, plan, w.written), plan, w.written, deps.now()));
        // The saved notice names the export folder and shows it.
        window.dispatchEvent(new CustomEvent<SavedDetail>(SAVED_EVENT, { detail: { name: w.name, path: w.path, exportId: w.id } }));
      }
    } catch (e) {
      await inform(errorMessage(e));
    } finally {
      setBusy(null);
    }
  };

  // Building names for the packages' information rows, by zone key or its aliases.
  const zoneName = (key: string) => zoneList(doc as unknown as Distribution).find((z) => z.key === key || z.alias.includes(key))?.label ?? key;

  const doExport = () => run(async () => {
    if (picked && !folder && !(await ask(translate("مجلد المناقصة غير متاح: لن تُنسخ المخططات مع ملفات الطلب. صدّر بلا مخططات؟")))) return null;
    const opts: RfqOptions = {
      lang, project: projectName, projectId, date: today, due: deadline || null, protect, cover, partyName, now: deps.now(), zoneName,
      settings: db.settings as unknown as Record<string, unknown>,
    };
    const files = await requestWorkbooks(doc, plan, opts, (n, m) => setBusy(translate("يجهّز {n} من {m}", { n, m })));
    // Per package, the drawings actually copied, for the reconciliation workbook's drawings sheet.
    const copied = new Map<string, { no: string; file: string }[]>();
    if (folder && copies) {
      const read = await readCopies(copies, folder, deps.readBytes);
      files.push(...read.files);
      setNotCopied(notCopiedText(copies, read.unreadable));
      // An empty drawing is not written, so the workbook does not list it as copied.
      const written = new Set(read.files.filter((f) => f.bytes.length > 0).map((f) => f.rel));
      for (const cp of copies.copies) {
        if (!written.has(cp.rel)) continue;
        const dw = folder.drawings.find((d) => d.key === cp.key);
        copied.set(cp.pkg, [...(copied.get(cp.pkg) ?? []), { no: dw?.cls.code ?? "", file: cp.rel.split("/").pop() ?? cp.rel }]);
      }
    }
    files.push(await reconciliationWorkbook(doc, opts, copied));
    if (!deps.desktop) {
      const z = await zipExport(plan.root, files);
      deps.download(z.blob, `${plan.root}.zip`);
      setZipped(translate("نُزّل ملف «{v}» وفيه {n} ملفاً.", { v: `${plan.root}.zip`, n: z.count }));
      return null;
    }
    return writeExport(deps.writer, plan.root, files, (n, m) => setBusy(translate("يحفظ {n} من {m}", { n, m })));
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
      {c.conflicts > 0 && <p>{translate("{n} بنداً فيها تعارض.", { n: c.conflicts })}</p>}
      <p role="status" data-testid="split-status">{model.packChecks ? packageStatusText(model.packChecks, rowName, pkgName) : statusText(c, rowName, pkgName)}</p>
      {withoutParty && <p>{withoutParty}</p>}
      {pc && pc.warnings.zoneAmbiguous.length > 0 && <p className="warning">{translate("{n} بنداً بلا مبنى وعلى حرفته حزم محددة بمبانٍ (بند واحد لعدة مبانٍ أو بلا مبنى).", { n: pc.warnings.zoneAmbiguous.length })}</p>}
      {pc && pc.warnings.emptyPkgs.length > 0 && <p className="warning">{translate("حزم لا تأخذ أي بند: {v}", { v: pc.warnings.emptyPkgs.map(pkgName).join(translate("، ")) })}</p>}
      {c.hints.length > 0 && <p className="warning">{translate("{n} بنداً طبيعتها مقترحة فقط (توريد أو تركيب). راجعها في الخيارات المتقدمة.", { n: c.hints.length })}</p>}
      {folder && sets && copies && (
        <div className="split-drawings">
          <button type="button" aria-expanded={showDrawings} onClick={() => setShowDrawings((v) => !v)}>{translate("المخططات ({n})", { n: folder.drawings.length })}</button>
          <span>{totalsText(copies)}</span>
          {/* Drawings too big to copy, or whose folder path is too long, are named before the export. */}
          {!result && notCopiedText(copies, []).map((t) => <p className="warning" data-testid="not-copied" key={t}>{t}</p>)}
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
        <label><input type="checkbox" checked={cover} onChange={(e) => setCover(e.target.checked)} />{translate("أضف ورقة الغلاف وورقتي الانحرافات والمستندات")}</label>
      </fieldset>
      {plan.failed.length > 0 && <p className="warning">{translate("لم يُصنع اسم ملف لهذه الحزم: {v}", { v: plan.failed.map((f) => `${f.pkg ? pkgName(f.pkg) : ""}${f.party ? ` - ${f.party}` : ""}`).join(translate("، ")) })}</p>}
      <button type="button" disabled={!(model.packChecks ?? c).canExport || busy !== null} onClick={() => void doExport()}>{translate("صدّر طلبات العروض")}</button>
      {busy && <p role="status">{busy}</p>}
      {zipped && <p role="status">{zipped}</p>}
      {result && (
        <div className="split-result" data-testid="split-result">
          <p>{translate("حُفظ {n} ملفاً في «{v}».", { n: result.written.length, v: result.name })}</p>
          {notCopied.map((t) => <p className="warning" key={t}>{t}</p>)}
          {result.skipped.length > 0 && <p className="warning">{translate("لم تُكتب هذه الملفات لأنها فارغة: {v}", { v: result.skipped.map((r) => r.split("/").pop()).join(translate("، ")) })}</p>}
          {result.left.length > 0 && (
            <>
              <p role="alert">{writeFailureText(result.error, result.left[0].rel)} {translate("{n} ملفاً لم يُحفظ بعد.", { n: result.left.length })}</p>
              <button type="button" onClick={() => void run(() => retryRest(deps.writer, result, (n, m) => setBusy(translate("يحفظ {n} من {m}", { n, m }))), result.written.length)}>{translate("أعد المحاولة للباقي")}</button>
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
  // A choice made with the mouse counts at once; moving through with the keyboard, only Enter does.
  const keyboard = useRef(false);
  const [pending, setPending] = useState("");
  const commit = (v: string) => {
    setPending("");
    keyboard.current = false;
    if (v === "+") setTyping("");
    else if (v) pick(v);
  };
  const choose = (v: string) => (keyboard.current ? setPending(v) : commit(v));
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
        <select aria-label={translate("أضف مقاولاً")} value={pending} onChange={(e) => choose(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "ArrowDown" || e.key === "ArrowUp" || e.key === "Home" || e.key === "End") keyboard.current = true;
            else if (e.key === "Enter" && pending) { e.preventDefault(); commit(pending); }
            else if (e.key === "Escape") { setPending(""); keyboard.current = false; }
          }}
          onMouseDown={() => { keyboard.current = false; }}>
          <option value="">{translate("أضف مقاولاً…")}</option>
          <PartyOptions groups={groups} />
          <option value="+">{translate("مقاول جديد…")}</option>
        </select>
      ) : (
        <input aria-label={translate("اسم المقاول")} placeholder={translate("اسم المقاول")} value={typing} autoFocus onChange={(e) => setTyping(e.target.value)}
          onKeyDown={(e) => { if (e.key === "Enter") create(); else if (e.key === "Escape") setTyping(null); }} />
      )}
    </span>
  );
}

/** The contractors not chosen yet: those of the trade's division in a group of their own, then the rest. */
export function PartyOptions({ groups }: { groups: ReturnType<typeof chooserOptions> }) {
  const list = (ps: readonly Party[]) => ps.map((p) => <option key={p.id} value={p.id}>{p.name}</option>);
  if (groups.division.length === 0) return <>{list(groups.others)}</>;
  return (
    <>
      <optgroup label={translate("مقاولو هذا القسم")}>{list(groups.division)}</optgroup>
      {groups.others.length > 0 && <optgroup label={translate("مقاولون آخرون")}>{list(groups.others)}</optgroup>}
    </>
  );
}
