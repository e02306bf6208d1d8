// The quotation step of a project: number and total, the checklist with its fixes, the language,
// issuing (PDF or print), the revision comparison and the live preview of the document.

import { useEffect, useMemo, useRef, useState } from "react";
import { useLanguage } from "../../i18n";
import type { CompanyDb, Project } from "../../pricing/model";
import { changeProject, findProject, useCompanyDb } from "../../pricing/boqStore";
import { projectTotals } from "../../pricing/totals";
import { formatMoney, todayText } from "../../pricing/money";
import { stageSteps, type StepId } from "../../pricing/boqStage";
import { Dialog } from "../../pricing/Dialog";
import { tr, type Translate } from "../../pricing/external";
import { ask } from "../../shell/dialogs";
import { listenPrint } from "../../shell/pages";
import { buildQuoteDocument } from "../document";
import { displayedNumber } from "../number";
import { exportMaterials, quoteLanguage } from "../exports";
import { ArrangePanel } from "../ArrangePanel";
import { MaterialsDialog } from "../MaterialsDialog";
import { issueFromStore } from "./run";
import { effectiveTemplate, paymentRows } from "../template";
import { compareSnapshots, revisionNumber, revisionTable, storedSnapshots, type LineDiff } from "./revisions";
import { DesignerDialog, PaymentRowsEditor, PrintedContentSection } from "./DesignerDialog";
import { ExcelDialog } from "./ExcelDialog";
import "./issue.css";

export interface QuotePanelProps {
  projectId: string;
  onStep: (step: StepId) => void;
  t?: Translate;
}

interface Check {
  id: string;
  ok: boolean;
  text: string;
  fix?: { label: string; run: () => void };
}

function checklist(db: CompanyDb, project: Project, onStep: (s: StepId) => void, t: Translate): Check[] {
  const totals = projectTotals(project, db.settings);
  const lines = project.lines.length;
  const client = (db.parties ?? []).find((p) => p.id === project.clientId);
  return [
    { id: "lines", ok: lines > 0, text: lines ? t("في العرض {n} بنداً", { n: lines }) : t("لا بنود في العرض"), fix: lines ? undefined : { label: t("أضف بنوداً"), run: () => onStep("qty") } },
    {
      id: "priced",
      ok: totals.unpricedLines === 0,
      text: totals.unpricedLines ? t("{n} بنداً دون سعر", { n: totals.unpricedLines }) : t("كل البنود مسعّرة"),
      fix: totals.unpricedLines ? { label: t("سعّرها"), run: () => onStep("price") } : undefined,
    },
    {
      id: "qty",
      ok: totals.pendingQtyLines === 0,
      text: totals.pendingQtyLines ? t("{n} بنداً كميته تُحدد لاحقاً", { n: totals.pendingQtyLines }) : t("كل الكميات محددة"),
      fix: totals.pendingQtyLines ? { label: t("أكمل الكميات"), run: () => onStep("qty") } : undefined,
    },
    { id: "client", ok: !!client, text: client ? t("العميل: {c}", { c: client.name }) : t("لم يُحدد العميل") },
  ];
}

/** A frame of the document whose height follows its content: at load and again 400 ms later. */
function Preview({ html, t }: { html: string; t: Translate }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const [height, setHeight] = useState(820);
  useEffect(() => {
    const el = frame.current;
    if (!el) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const measure = () => {
      const h = el.contentDocument?.documentElement?.scrollHeight;
      if (h) setHeight(h + 8);
    };
    const onLoad = () => {
      measure();
      timer = setTimeout(measure, 400);
    };
    el.addEventListener("load", onLoad);
    return () => (el.removeEventListener("load", onLoad), timer && clearTimeout(timer));
  }, [html]);
  return (
    <figure className="quote-preview">
      <figcaption>{t("كما يصل العميل. يتحدّث مع أي تعديل في البنود أو الأسعار أو شكل العرض.")}</figcaption>
      <iframe ref={frame} title={t("معاينة عرض السعر")} sandbox="allow-same-origin" srcDoc={html} style={{ height, width: "100%", border: 0 }} />
    </figure>
  );
}

function cell(d: LineDiff, pick: (l: NonNullable<LineDiff["old"]>) => string): string {
  if (d.kind === "changed") {
    const a = pick(d.old!), b = pick(d.new!);
    return a === b ? b : `${a} ← ${b}`;
  }
  return pick((d.new ?? d.old)!);
}

const DIFF_LABELS: Record<LineDiff["kind"], string> = { changed: "تغيّر", added: "أُضيف", removed: "حُذف" };

export function RevisionsDialog({ project, onClose, t }: { project: Project; onClose: () => void; t: Translate }) {
  const snaps = storedSnapshots(project.quoteRevs);
  const no = typeof project.quoteNo === "string" ? project.quoteNo : "";
  const [a, setA] = useState(Math.max(0, snaps.length - 2));
  const [b, setB] = useState(snaps.length - 1);
  const rows = revisionTable(no, snaps);
  const diffs = snaps.length && a !== b ? compareSnapshots(snaps[Math.min(a, b)], snaps[Math.max(a, b)]) : [];
  const pick = (label: string, v: number, set: (n: number) => void) => (
    <select aria-label={label} value={v} onChange={(e) => set(Number(e.currentTarget.value))}>
      {snaps.map((s, i) => (
        <option key={i} value={i}>
          {revisionNumber(no, s.rev)}
        </option>
      ))}
    </select>
  );
  return (
    <Dialog title={t("مقارنة الإصدارات")} onClose={onClose} t={t} className="revisions">
      {!snaps.length ? (
        <p>{t("لم يُطبع عرض سعر لهذا المشروع بعد. أول طباعة تُصدر الإصدار الأول برقم ثابت.")}</p>
      ) : (
        <>
          <table className="revision-table">
            <thead>
              <tr>
                <th>{t("الرقم")}</th>
                <th>{t("التاريخ")}</th>
                <th>{t("البنود")}</th>
                <th>{t("الإجمالي")}</th>
                <th>{t("التغيّر")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => (
                <tr key={r.number}>
                  <td>{r.number}</td>
                  <td>{r.date}</td>
                  <td className="num">{r.lines}</td>
                  <td className="num">{formatMoney(r.total)}</td>
                  <td className="num">{r.change === null ? "—" : `${r.change > 0 ? "+" : ""}${formatMoney(r.change)}`}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <p>
            {pick(t("الإصدار الأقدم"), a, setA)} {pick(t("الإصدار الأحدث"), b, setB)}
          </p>
          {a === b ? (
            <p className="note">{t("اختر إصدارين مختلفين.")}</p>
          ) : diffs.length === 0 ? (
            <p className="note">{t("لا فرق في البنود بين الإصدارين.")}</p>
          ) : (
            <table className="diff-table">
              <tbody>
                {diffs.map((d, i) => (
                  <tr key={i} data-kind={d.kind}>
                    <td>{t(DIFF_LABELS[d.kind])}</td>
                    <td>
                      {(d.new ?? d.old)!.desc} ({(d.new ?? d.old)!.unit})
                    </td>
                    <td className="num">{cell(d, (l) => String(l.qty))}</td>
                    <td className="num">{cell(d, (l) => formatMoney(l.price))}</td>
                    <td className="num">{cell(d, (l) => formatMoney(l.total))}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </>
      )}
    </Dialog>
  );
}

/** The document with its cover page on, whatever the template says: the cover comes first. */
function coverHtml(db: CompanyDb, project: Project, lang: "ar" | "en"): string {
  const tpl = db.settings.quoteTemplate && typeof db.settings.quoteTemplate === "object" ? (db.settings.quoteTemplate as Record<string, unknown>) : {};
  const withCover = { ...db, settings: { ...db.settings, quoteTemplate: { ...tpl, cover: true } } };
  return buildQuoteDocument(withCover, project, { lang, number: displayedNumber(project), date: typeof project.quoteDate === "string" ? project.quoteDate : undefined }).html;
}

export function QuotePanel({ projectId, onStep, t = tr }: QuotePanelProps) {
  useLanguage();
  const db = useCompanyDb();
  const project = findProject(db, projectId);
  const [dialog, setDialog] = useState<"revisions" | "designer" | "excel" | "cover" | "materials" | null>(null);
  const [busy, setBusy] = useState(false);
  const lang = project ? quoteLanguage(project) : "ar";
  const html = useMemo(() => {
    if (!project || !project.lines.length) return "";
    return buildQuoteDocument(db, project, { lang, number: displayedNumber(project), date: typeof project.quoteDate === "string" ? project.quoteDate : undefined }).html;
  }, [db, project, lang]);
  // Ctrl+P prints the quotation as its print button does; without lines there is nothing to print.
  const printNow = useRef<() => boolean>(() => false);
  useEffect(() => listenPrint(() => printNow.current()), []);
  if (!project) return <p className="error">{t("المشروع غير موجود.")}</p>;

  const totals = projectTotals(project, db.settings);
  const number = displayedNumber(project);
  const revs = storedSnapshots(project.quoteRevs).length;
  const checks = checklist(db, project, onStep, t);
  const clients = (db.parties ?? []).filter((p) => p.kind === "client");

  const issue = async (kind: "pdf" | "print") => {
    setBusy(true);
    try {
      const outcome = await issueFromStore(projectId, kind, (s) => onStep(s), t);
      // Only a new number or revision that reached its file can have been sent.
      if (outcome === "issued" && (await ask(t("هل أرسلت العرض إلى العميل؟"), { ok: t("نعم، أُرسل"), cancel: t("ليس بعد") })))
        changeProject(projectId, (p) => ({ ...p, quoteSentAt: todayText() }));
    } finally {
      setBusy(false);
    }
  };

  printNow.current = () => {
    if (!project.lines.length) return false;
    if (!busy) void issue("print");
    return true;
  };

  return (
    <section className="boq-editor quote-panel" data-project={project.id}>
      <nav className="stage-steps">
        {stageSteps(project, t).map((s) => (
          <button key={s.id} type="button" disabled={s.disabled} aria-current={s.id === "quote" ? "step" : undefined} onClick={() => s.id !== "quote" && onStep(s.id)}>
            {s.title}
          </button>
        ))}
      </nav>
      <header className="quote-head">
        <strong data-field="number">{number || t("لم يُصدر بعد: يأخذ العرض رقمه عند أول طباعة")}</strong>
        {typeof project.quoteDate === "string" && <span>{project.quoteDate}</span>}
        <span className="num" data-field="total">
          {formatMoney(totals.total)}
        </span>
        {revs > 1 && <span>{t("{n} إصدارات", { n: revs })}</span>}
      </header>
      <ul className="quote-checks">
        {checks.map((c) => (
          <li key={c.id} data-check={c.id} className={c.ok ? "ok" : "todo"}>
            {c.ok ? "✓ " : "! "}
            {c.text}
            {c.fix && (
              <button type="button" onClick={c.fix.run}>
                {c.fix.label}
              </button>
            )}
            {c.id === "client" && !c.ok && clients.length > 0 && (
              <select aria-label={t("اختر العميل")} value="" onChange={(e) => e.currentTarget.value && changeProject(projectId, (p) => ({ ...p, clientId: e.currentTarget.value }))}>
                <option value="">{t("اختر العميل")}</option>
                {clients.map((c2) => (
                  <option key={c2.id} value={c2.id}>
                    {c2.name}
                  </option>
                ))}
              </select>
            )}
          </li>
        ))}
      </ul>
      <div className="boq-tools">
        <label>
          {t("لغة عرض السعر")}
          <select value={lang} onChange={(e) => changeProject(projectId, (p) => ({ ...p, quoteLang: e.currentTarget.value }))}>
            <option value="ar">{t("العربية")}</option>
            <option value="en">{t("الإنجليزية")}</option>
          </select>
        </label>
        <button type="button" disabled={busy || !project.lines.length} onClick={() => void issue("pdf")}>
          {t("احفظ عرض السعر PDF")}
        </button>
        <button type="button" disabled={busy || !project.lines.length} onClick={() => void issue("print")}>
          {t("طباعة")}
        </button>
        <label>
          <input
            type="checkbox"
            checked={Array.isArray(project.payments)}
            onChange={(e) => {
              const own = e.currentTarget.checked;
              changeProject(projectId, (p) => {
                const next = { ...p };
                // The project's own schedule starts as a copy of the template's.
                if (own) next.payments = paymentRows(effectiveTemplate(db.settings).payments);
                else delete next.payments;
                return next;
              });
            }}
          />
          {t("جدول دفعات خاص بهذا المشروع")}
        </label>
        <button type="button" onClick={() => setDialog("revisions")}>
          {t("مقارنة الإصدارات")}
        </button>
        <button type="button" disabled={!project.lines.length} onClick={() => setDialog("excel")}>
          {t("تصدير Excel")}
        </button>
        <button type="button" disabled={!project.lines.length} onClick={() => setDialog("cover")}>
          {t("معاينة الغلاف")}
        </button>
        <button type="button" onClick={() => setDialog("designer")}>
          {t("مصمم قالب عرض السعر")}
        </button>
        <button type="button" disabled={!project.lines.length} onClick={() => setDialog("materials")}>
          {t("قائمة المواد")}
        </button>
      </div>
      <details className="printed-box">
        <summary>{t("الأعمدة والمحتوى المطبوع")}</summary>
        <PrintedContentSection t={t} />
      </details>
      {project.lines.length > 0 && (
        <details className="arrange-box">
          <summary>{t("رتّب ما يظهر للعميل")}</summary>
          <ArrangePanel project={project} t={t} />
        </details>
      )}
      {Array.isArray(project.payments) && (
        <PaymentRowsEditor rows={paymentRows(project.payments)} onChange={(rows) => changeProject(projectId, (p) => ({ ...p, payments: rows }))} t={t} />
      )}
      {html && <Preview html={html} t={t} />}
      {dialog === "cover" && (
        <Dialog title={t("معاينة الغلاف")} onClose={() => setDialog(null)} t={t} className="cover-preview">
          <Preview html={coverHtml(db, project, lang)} t={t} />
        </Dialog>
      )}
      {dialog === "excel" && <ExcelDialog db={db} project={project} onClose={() => setDialog(null)} t={t} />}
      {dialog === "designer" && <DesignerDialog onClose={() => setDialog(null)} t={t} />}
      {dialog === "materials" && (
        <MaterialsDialog project={project} exportMaterials={() => exportMaterials(db, project, lang)} onClose={() => setDialog(null)} t={t} />
      )}
      {dialog === "revisions" && <RevisionsDialog project={project} onClose={() => setDialog(null)} t={t} />}
    </section>
  );
}
